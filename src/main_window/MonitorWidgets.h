#pragma once
// Small widgets of the main window: the two-tab control, filled boxes, the
// time-registry strips and the client area that paints the sunken frame of
// the top strip. Geometry is kept in twips and converted at this edge.

#include <QColor>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "platform/Colour.h"

class QTabBar;

inline QColor ToQColor(Colour c) { return QColor(c.red(), c.green(), c.blue()); }

// Places w at a rectangle given in twips.
void PlaceTwips(QWidget *w, const QRect &twips);
// The geometry of w in twips.
QRect GeometryTwips(const QWidget *w);

// Background (and optionally text) colour of a widget that fills its background.
void SetBackColour(QWidget *w, Colour back);
void SetForeColour(QWidget *w, Colour fore);

// A tab control whose pages cover the whole control, tab strip included, so
// that positions on a page are relative to the control itself; the strip is
// drawn on top of the pages.
class TabControl : public QWidget {
  Q_OBJECT
 public:
  explicit TabControl(QWidget *parent = nullptr);

  QWidget *addTab(const QString &caption);
  int count() const;
  int currentIndex() const;
  void setCurrentIndex(int index);
  QString tabText(int index) const;
  QWidget *page(int index) const;
  QTabBar *tabBar() const { return bar_; }
  // Height of the tab strip in pixels.
  int stripHeight() const;

 signals:
  void currentChanged(int index);

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  void showCurrent();

  QTabBar *bar_;
  std::vector<QWidget *> pages_;
};

// An opaque filled rectangle (a shape of the top strip) whose geometry is
// kept in twips.
class FilledBox : public QWidget {
  Q_OBJECT
 public:
  FilledBox(Colour colour, const QRect &twips, QWidget *parent);

  Colour colour() const { return colour_; }
  void setColour(Colour colour);
  QRect geometryTwips() const { return twips_; }
  void setGeometryTwips(const QRect &twips);
  int widthTwips() const { return twips_.width(); }
  void setWidthTwips(int width);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  Colour colour_;
  QRect twips_;
};

// One drop-down strip of the time registry: a white picture box holding 50
// horizontal lines, line i at y = rowStep * i, running from x 0 to its length
// (all in twips), 3 pixels wide.
class TimeRegBox : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLines = 50;

  TimeRegBox(const QRect &twips, QWidget *parent);

  QRect geometryTwips() const { return twips_; }
  void setGeometryTwips(const QRect &twips);
  Colour lineColour() const { return lineColour_; }
  void setLineColour(Colour colour);
  // Vertical distance of two lines, in twips.
  int rowStep() const { return rowStep_; }
  void setRowStep(int twips);
  int element(int i) const;
  void setElement(int i, int lengthTwips);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QRect twips_;
  Colour lineColour_ = colours::Black;
  int rowStep_ = 40;
  std::array<int, kLines> elements_{};
};

// The main window's client area: paints the sunken frame lines of the top
// strip and reports its resizes.
class MainClient : public QWidget {
  Q_OBJECT
 public:
  explicit MainClient(QWidget *parent = nullptr);

  std::function<void()> onResize;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
};
