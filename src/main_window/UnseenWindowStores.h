#pragma once
// Gives back the backing store of a top-level window nobody can see: one
// that is hidden (a closed call detail or summary window is kept hidden,
// not deleted) or, on X11 without a compositing manager, fully covered by
// other windows. A window's backing store is the size of the window at four
// bytes a pixel (1.4 to 2.5 MB for the monitor's windows) and Qt keeps it
// for as long as the window exists.
//
// Such a window's store is shrunk to one pixel and its updates are held;
// once it is shown again or the X server reports any part of it uncovered
// (VisibilityNotify, and at the latest its Expose), its updates come back
// and the whole window is painted afresh before anything of it reaches the
// screen. Every widget of the monitor paints from what it holds (a summary
// graph from its own picture), so a window shown again looks exactly as it
// did.

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

class UnseenWindowStores final : public QObject, public QAbstractNativeEventFilter {
 public:
  // One for the application, made on the first call; later calls do nothing.
  static void install();

  // Whether w's store is given back now (for tests).
  static bool released(const QWidget *w);

  bool eventFilter(QObject *watched, QEvent *event) override;
  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

 private:
  UnseenWindowStores();
  void watchVisibility(QWidget *w);
  static void release(QWidget *w);
  static void restore(QWidget *w);

  void *xcb_ = nullptr;  // xcb_connection_t on X11, else null
};
