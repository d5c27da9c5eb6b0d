#pragma once
// Wires data export to the running monitor: the "Data export" switch of the
// Options menu, "Export CSV..." in the alarm list's context menu, the Stats
// button's context menu, each summary window's Files menu and each call
// detail window's context menu, and the filter box over the alarm list.
//
// The switch is read from the window's preferences when wired and again on
// every change. While it is off nothing of export's is in any menu or on
// the window: the classic console is untouched.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <memory>

class ActivitySummary;
class AlarmListFilter;
class CallDetail;
class CsvExporter;
class Dialogs;
class MonitorMain;
class MonitorSession;
class QWidget;

class ExportWiring final : public QObject {
  Q_OBJECT

 public:
  static inline const QString kCaption = QStringLiteral("Export CSV...");

  ExportWiring(MonitorMain &window, MonitorSession &session, Dialogs &dialogs);
  ~ExportWiring() override;

  bool isOn() const { return on_; }
  // "Data e&xport" in Options, checked while on.
  QAction *menuItem() const { return menuItem_; }
  // The items; nullptr while off.
  QAction *alarmListItem() const { return alarmItem_; }
  QAction *statsItem() const { return statsItem_; }
  static QAction *summaryItem(const ActivitySummary &window);
  static QAction *callDetailItem(const CallDetail &window);
  QLineEdit *filterBox() const { return box_; }
  QLabel *filterCount() const { return count_; }
  AlarmListFilter *filter() const { return filter_.get(); }

  // What the items do.
  void exportAlarms();
  void exportStats();
  void exportSummary(ActivitySummary &window);
  void exportCallDetail(CallDetail &window);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void apply();
  void placeFilter();
  void attach(ActivitySummary *window);
  void attach(CallDetail *window);
  void detach(ActivitySummary *window);
  void detach(CallDetail *window);
  static void addToContextMenu(QWidget *widget, QAction *item);
  static void removeFromContextMenu(QWidget *widget, QAction *item);

  MonitorMain &w_;
  MonitorSession &session_;
  std::unique_ptr<CsvExporter> exporter_;
  bool on_ = false;
  QAction *menuItem_ = nullptr;
  QPointer<QAction> alarmItem_;
  QPointer<QAction> statsItem_;
  QPointer<QLineEdit> box_;
  QPointer<QLabel> count_;
  std::unique_ptr<AlarmListFilter> filter_;
};
