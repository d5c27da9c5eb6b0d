#pragma once
// The request dialog of a live summary, "Get 24h Summary": the sorted,
// editable list DetectedPeers of the peers and DS0 groups the relay reported,
// OK and Cancel. It writes the chosen text into the peer variable it is
// given: OK keeps it, Cancel (or Escape) empties it.

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QPushButton;

class SummaryRequest final : public QDialog {
  Q_OBJECT
 public:
  // peer: the main window's ActivitySummaryPeer. mainWindow: the window the
  // dialog is placed against.
  SummaryRequest(QWidget *mainWindow, QString &peer);

  // The collector's sorted peers replace the whole list; the text typed or
  // chosen stays as it is.
  void SetPeers(const QStringList &sorted);

  QComboBox *DetectedPeers = nullptr;
  QPushButton *OK_Button = nullptr;
  QPushButton *CancelButton = nullptr;

 public slots:
  void reject() override;  // Cancel

 protected:
  bool event(QEvent *event) override;

 private:
  QPointer<QWidget> mainWindow_;
  QString &peer_;
};
