#pragma once
// The status bar the operator aids add to the main window: the relay's
// address and transport, the link's condition, the age of the last message
// and the message rate; a red banner with a leave button while privileged
// mode is on; and the button that opens the colour legend.

#include <QStatusBar>

class QLabel;
class QPushButton;

class AidsStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit AidsStatusBar(QWidget *parent = nullptr);

  void setLinkText(const QString &text, bool stale);
  QString linkText() const;

  void setPrivileged(bool on);
  bool privilegedShown() const;
  void setLegendOffered(bool on);
  void setLinkShown(bool on);

  QLabel *link() const { return link_; }
  QWidget *privilegedBanner() const { return privileged_; }
  QPushButton *leaveButton() const { return leave_; }
  QPushButton *legendButton() const { return legend_; }

 signals:
  void leavePrivilegedClicked();
  void legendClicked();

 private:
  QLabel *link_;
  QWidget *privileged_;
  QPushButton *leave_;
  QPushButton *legend_;
};
