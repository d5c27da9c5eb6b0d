// The alarm list's filter at 10,000 lines under a storm of "A" (the list
// trims one line and adds one per alarm, the event loop runs every 64
// alarms): the cost of one alarm without a filter, with the box empty, with
// a filter that hides most lines and one that shows them all; and the cost
// of typing a new filter over the 10,000 lines.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "alarms/AlarmList.h"
#include "alarms/Sound.h"
#include "export/AlarmListFilter.h"
#include "platform/Clock.h"
#include "platform/RecordingTone.h"

namespace {

constexpr int kLines = 10000;

struct Rig {
  QWidget window;
  QListWidget *list = new QListWidget;
  QLabel *last = new QLabel(QStringLiteral("Last Alarm"));
  QLineEdit *max = new QLineEdit(QString::number(kLines));
  QPushButton *clear = new QPushButton(QStringLiteral("Clear"));
  QLineEdit *box = new QLineEdit;
  QLabel *count = new QLabel;
  RecordingTone tone;
  Sound sound{tone, [] { return false; }};
  ManualClock clock;
  AlarmLog log;
  AlarmIntake intake{log, sound, clock, {}};
  AlarmList alarms{{list, last, max, clear}, intake};
  std::unique_ptr<AlarmListFilter> filter;

  // text: the filter's, or nothing for a list without one.
  explicit Rig(std::optional<QString> text) {
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *w :
         {static_cast<QWidget *>(box), static_cast<QWidget *>(count), static_cast<QWidget *>(last),
          static_cast<QWidget *>(max), static_cast<QWidget *>(clear), static_cast<QWidget *>(list)})
      layout->addWidget(w);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformItemSizes(true);
    window.resize(1000, 700);
    window.show();
    if (text) filter = std::make_unique<AlarmListFilter>(list, box, count);
    for (int i = 0; i < kLines; ++i)
      alarms.AlarmMessage("#12 Span " + QByteArray::number(i % 16) + " loss of signal");
    if (text) box->setText(*text);
    QApplication::processEvents();
  }
};

void storm(benchmark::State &state, Rig &r) {
  int n = 0;
  for (auto _ : state) {
    r.alarms.AlarmMessage("#12 Span " + QByteArray::number(n % 16) + " loss of signal");
    if (++n % 64 == 0) QApplication::processEvents();
  }
  QApplication::processEvents();
  state.counters["lines"] = r.list->count();
  if (r.filter) state.counters["shown"] = r.filter->shown();
}

void BM_AlarmNoFilter(benchmark::State &state) {
  Rig r(std::nullopt);
  storm(state, r);
}
BENCHMARK(BM_AlarmNoFilter)->Unit(benchmark::kMicrosecond);

void BM_AlarmFilterEmpty(benchmark::State &state) {
  Rig r{QString()};
  storm(state, r);
}
BENCHMARK(BM_AlarmFilterEmpty)->Unit(benchmark::kMicrosecond);

void BM_AlarmFilterShowsOneIn16(benchmark::State &state) {
  Rig r(QStringLiteral("span 7 "));
  storm(state, r);
}
BENCHMARK(BM_AlarmFilterShowsOneIn16)->Unit(benchmark::kMicrosecond);

void BM_AlarmFilterShowsAll(benchmark::State &state) {
  Rig r(QStringLiteral("loss"));
  storm(state, r);
}
BENCHMARK(BM_AlarmFilterShowsAll)->Unit(benchmark::kMicrosecond);

void BM_TypeFilterOverTenThousand(benchmark::State &state) {
  Rig r{QString()};
  bool seven = false;
  for (auto _ : state) {
    seven = !seven;
    r.box->setText(seven ? QStringLiteral("span 7 ") : QStringLiteral("span 3 "));
    QApplication::processEvents();
  }
}
BENCHMARK(BM_TypeFilterOverTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace
