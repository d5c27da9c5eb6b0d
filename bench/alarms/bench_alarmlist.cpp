// The alarm list at 10,000 lines under a storm of "A": the cost of one alarm
// (trim one, append one, banner) with the event loop running every 64
// alarms as the dispatcher's batches let it, the same with a scroll to the
// end after every line as a naive list would do, one paint of the list, and
// one paint of the banner holding a 100 KB line.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "alarms/AlarmList.h"
#include "alarms/Sound.h"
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
  RecordingTone tone;
  Sound sound{tone, [] { return false; }};
  ManualClock clock;
  AlarmLog log;
  AlarmIntake intake{log, sound, clock, {}};
  AlarmList alarms{{list, last, max, clear}, intake};

  Rig() {
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *w : {static_cast<QWidget *>(last), static_cast<QWidget *>(max),
                       static_cast<QWidget *>(clear), static_cast<QWidget *>(list)})
      layout->addWidget(w);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    last->setTextFormat(Qt::PlainText);
    last->setWordWrap(true);
    last->setFixedHeight(40);
    window.resize(1000, 700);
    window.show();
    // Feeds as many alarms as the number in the max box, so the timed loops start from a full list
    // instead of a growing one.
    for (int i = 0; i < kLines; ++i)
      alarms.AlarmMessage("#12 Span " + QByteArray::number(i % 16) + " loss of signal");
    // Drains what the fill and the first show left queued; otherwise the first timed iterations
    // would pay for it.
    QApplication::processEvents();
  }
};

void BM_AlarmAtTenThousandLines(benchmark::State &state) {
  Rig r;
  int n = 0;
  for (auto _ : state) {
    r.alarms.AlarmMessage("#5 Span 2 loss of signal " + QByteArray::number(n));
    // The increment comes first, so events run after alarms 64, 128 and so on. That pass is inside
    // the timed loop, so its cost is spread over 64 alarms.
    if (++n % 64 == 0) QApplication::processEvents();
  }
  // Up to 63 alarms can still have work queued here; it is drained after timing has stopped.
  QApplication::processEvents();
  state.counters["lines"] = r.list->count();
}
BENCHMARK(BM_AlarmAtTenThousandLines)->Unit(benchmark::kMicrosecond);

void BM_AlarmWithScrollPerLine(benchmark::State &state) {
  Rig r;
  int n = 0;
  for (auto _ : state) {
    r.alarms.AlarmMessage("#5 Span 2 loss of signal " + QByteArray::number(n));
    // Scrolling needs an up-to-date item layout, so the view can't leave that work to the next
    // event pass and share it among 64 alarms.
    r.list->scrollToBottom();
    if (++n % 64 == 0) QApplication::processEvents();
  }
}
BENCHMARK(BM_AlarmWithScrollPerLine)->Unit(benchmark::kMicrosecond);

void BM_PaintList(benchmark::State &state) {
  Rig r;
  QImage image(r.list->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    r.list->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PaintList)->Unit(benchmark::kMicrosecond);

void BM_PaintBanner100KB(benchmark::State &state) {
  Rig r;
  // 102,400 characters without a space, so word wrap finds no word boundary to break at.
  r.alarms.AlarmMessage(QByteArray(100 * 1024, 'x'));
  QImage image(r.last->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    r.last->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PaintBanner100KB)->Unit(benchmark::kMicrosecond);

void BM_PaintList100KBLines(benchmark::State &state) {
  Rig r;
  for (int i = 0; i < 40; ++i) r.alarms.AlarmMessage(QByteArray(100 * 1024, 'x'));
  QApplication::processEvents();
  QImage image(r.list->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    r.list->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PaintList100KBLines)->Unit(benchmark::kMicrosecond);

}  // namespace
