#pragma once
// Wires the operator aids to the running monitor: the "Operator aids" item
// of the View menu and its preferences dialog, the status bar, the curtain
// over the channel panel when the relay's data is stale, "—" for values
// never received, the questions before traffic-changing actions, and
// windows that grow: the main window's first size fitted to its screen, the
// channel grid scaled with its panel, and child windows cascaded, kept on
// their screen and opened again where the operator left them.
//
// The aids read their choices from the window's preferences when wired and
// again on every change. While they are off nothing of theirs is shown, no
// question is asked and no timer runs: the classic console is untouched.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

#include "operator_aids/AidsChoices.h"

class AidsPreferencesDialog;
class AidsStatusBar;
class CallDetail;
class Clock;
class Dialogs;
class Freshness;
class LegendWindow;
class MonitorMain;
class MonitorSession;
class QAction;
class QLabel;
class QMenu;
class StaleCurtain;
class StateFirstPainter;

class OperatorAidsWiring : public QObject {
  Q_OBJECT

 public:
  OperatorAidsWiring(MonitorMain &window, MonitorSession &session, Dialogs &dialogs);
  ~OperatorAidsWiring() override;

  // The freshness timer's clock (tests give a manual one); the system's
  // clock by default. Starts the freshness count again.
  void setClock(const Clock &clock);

  // Once a second while the freshness aid is on.
  void onTick();
  QTimer &tickTimer() { return tick_; }

  const AidsChoices &choices() const { return choices_; }
  Freshness &freshness() { return *freshness_; }
  QAction *menuItem() const { return menuItem_; }
  QAction *preferencesItem() const { return preferencesItem_; }
  AidsStatusBar *statusBar() const { return statusBar_; }
  StaleCurtain *curtain() const;
  AidsPreferencesDialog *preferencesDialog() const;
  LegendWindow *legendWindow() const;
  // Opens the colour legend, filled from the cells as they are now.
  void showLegend();

  // The question a busy-out, return to service or test call would ask now;
  // empty when none is asked (aid off, nothing marked, no number).
  QString questionFor(int command2) const;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void apply();
  void noteLink();
  void showFreshness();
  void placeholders(bool on);
  // Span labels' text in their span's condition colour; the classic colour
  // when off.
  void colourSpanLabels(bool on);
  // Unique access keys in every menu and among the window's menu titles
  // and buttons; the classic captions back when off.
  void uniqueAccessKeys(bool on);
  void uniqueKeysIn(QMenu *menu);
  void setCaption(QObject *item, const QString &caption);
  void stampAlarmLines(int first, int last);
  // Shown call detail windows tall enough for their 31 lines (as far as the
  // screen allows) and within the screen.
  void fitCallDetails();
  void fitCallDetail(CallDetail *d);
  // The channel grid at the scale its panel's size allows; 1 when off.
  void scaleGrid();
  // The main window's first size on its screen, once, before it is shown.
  void sizeFirst();
  void keepMainWindowOnScreen();
  // Child windows: placed when first shown, their place saved when moved.
  bool isChildWindow(const QObject *o) const;
  void placeChild(QWidget *child);
  void savePlaces();
  QString placeKeyFor(const QWidget *child) const;
  std::vector<int> markedChannels() const;
  bool confirmCommand2(int i);
  bool confirmClose();

  MonitorMain &w_;
  MonitorSession &session_;
  Dialogs &dialogs_;
  std::unique_ptr<Clock> ownClock_;
  std::unique_ptr<Freshness> freshness_;
  AidsChoices choices_;
  QTimer tick_;
  QAction *menuItem_ = nullptr;
  QAction *preferencesItem_ = nullptr;
  AidsStatusBar *statusBar_ = nullptr;  // owned by the window once made
  QPointer<StaleCurtain> curtain_;
  QPointer<AidsPreferencesDialog> dialog_;
  QPointer<LegendWindow> legend_;
  std::unique_ptr<StateFirstPainter> stateFirst_;  // while the palette is chosen
  // Labels whose design text stands in for a value never received.
  struct Placeholder {
    QLabel *label;
    QString design;
  };
  std::vector<Placeholder> placeholders_;
  bool firstSized_ = false;
  // Child windows the aids placed, and those whose place is to be saved.
  QList<QPointer<QWidget>> placed_;
  QList<QPointer<QWidget>> moved_;
  QTimer saveTimer_;
  // Captions the aids changed: the classic one and the one set.
  QHash<QObject *, std::pair<QString, QString>> captions_;
};
