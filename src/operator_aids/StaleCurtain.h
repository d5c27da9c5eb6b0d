#pragma once
// A curtain over a widget whose data has gone stale: it dims what lies
// below and shows a banner saying since when nothing has arrived. It lets
// the pointer through, so hovering and marking still work. Hidden (and so
// costing nothing) while the data is fresh. Other widgets that show the same
// data (the call text, the last alarm) can be dimmed with it: each gets a
// veil of its own over it, so whatever colours they take underneath show
// through, dimmed, and are theirs again when the veil goes.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class StaleCurtain : public QWidget {
  Q_OBJECT

 public:
  // Covers `covered`, as its child, and follows its size.
  explicit StaleCurtain(QWidget &covered);

  // Shows the curtain with this banner; an empty text hides it.
  void setBanner(const QString &text);
  QString banner() const { return banner_; }

  // Dims `other` too while the curtain is up.
  void alsoDim(QWidget &other);

  // The banner's box, in the curtain's pixels (for tests and screenshots).
  QRect bannerRect() const;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  void showVeils(bool on);

  QString banner_;
  QList<QPointer<QWidget>> veils_;
};
