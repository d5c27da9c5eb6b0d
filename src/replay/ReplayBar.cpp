#include "replay/ReplayBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "replay/ReplayEngine.h"

namespace replay {

namespace {
constexpr int kFrameMs = 100;
constexpr int kSliderSteps = 10000;
const QString kTitle = QStringLiteral("Replay");

QString speedText(double s) {
  if (s == ReplayEngine::kAsFastAsPossible) return QStringLiteral("As fast as possible");
  return QString::number(s) + QStringLiteral("x");
}
}  // namespace

const std::vector<double> &ReplayBar::speeds() {
  static const std::vector<double> s{0.25, 0.5, 1,  2,  4,
                                     8,    16,  32, 64, ReplayEngine::kAsFastAsPossible};
  return s;
}

ReplayBar::ReplayBar(ReplayEngine &engine, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Tool), engine_(engine), dialogs_(dialogs) {
  setObjectName(QStringLiteral("ReplayBar"));
  setWindowTitle(kTitle);

  indexProgress_ = new QProgressBar(this);
  indexProgress_->setRange(0, 1000);
  indexProgress_->setFormat(QStringLiteral("Indexing the log… %p%"));
  cancelIndex_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelIndex_->setToolTip(QStringLiteral("Play on without the index"));
  workProgress_ = new QProgressBar(this);
  workProgress_->setRange(0, 1000);
  workProgress_->setVisible(false);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setVisible(false);
  position_ = new QSlider(Qt::Horizontal, this);
  position_->setRange(0, kSliderSteps);
  position_->setEnabled(false);
  time_ = new QLabel(this);
  count_ = new QLabel(this);
  for (QLabel *l : {time_, count_}) l->setTextFormat(Qt::PlainText);
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  previousAlarm_ = new QPushButton(QStringLiteral("◀ Alarm"), this);
  previousAlarm_->setToolTip(QStringLiteral("Previous alarm"));
  pause_ = new QPushButton(QStringLiteral("Pause"), this);
  step_ = new QPushButton(QStringLiteral("Step"), this);
  step_->setToolTip(QStringLiteral("One message"));
  nextAlarm_ = new QPushButton(QStringLiteral("Alarm ▶"), this);
  nextAlarm_->setToolTip(QStringLiteral("Next alarm"));
  speed_ = new QComboBox(this);
  for (double s : speeds()) speed_->addItem(speedText(s), s);
  speed_->setCurrentIndex(2);  // 1x
  loop_ = new QCheckBox(QStringLiteral("Loop"), this);
  goTo_ = new QLineEdit(this);
  goTo_->setPlaceholderText(QStringLiteral("h:mm:ss"));
  go_ = new QPushButton(QStringLiteral("Go"), this);
  from_ = new QLineEdit(this);
  from_->setPlaceholderText(QStringLiteral("from h:mm:ss"));
  to_ = new QLineEdit(this);
  to_->setPlaceholderText(QStringLiteral("to h:mm:ss"));
  export_ = new QPushButton(QStringLiteral("Export incident…"), this);

  auto *top = new QHBoxLayout;
  top->addWidget(time_, 1);
  top->addWidget(count_, 1);
  auto *buttons = new QHBoxLayout;
  for (QWidget *w : {static_cast<QWidget *>(previousAlarm_), static_cast<QWidget *>(pause_),
                     static_cast<QWidget *>(step_), static_cast<QWidget *>(nextAlarm_)})
    buttons->addWidget(w);
  buttons->addSpacing(8);
  buttons->addWidget(new QLabel(QStringLiteral("Speed"), this));
  buttons->addWidget(speed_);
  buttons->addWidget(loop_);
  buttons->addStretch(1);
  buttons->addWidget(new QLabel(QStringLiteral("Go to"), this));
  buttons->addWidget(goTo_);
  buttons->addWidget(go_);
  auto *exporting = new QHBoxLayout;
  exporting->addWidget(new QLabel(QStringLiteral("Incident"), this));
  exporting->addWidget(from_);
  exporting->addWidget(to_);
  exporting->addWidget(export_);
  exporting->addStretch(1);
  auto *indexing = new QHBoxLayout;
  indexing->addWidget(indexProgress_, 1);
  indexing->addWidget(cancelIndex_);
  auto *working = new QHBoxLayout;
  working->addWidget(workProgress_, 1);
  working->addWidget(cancel_);
  auto *all = new QVBoxLayout(this);
  all->addLayout(indexing);
  all->addLayout(working);
  all->addWidget(position_);
  all->addLayout(top);
  all->addLayout(buttons);
  all->addLayout(exporting);

  connect(pause_, &QPushButton::clicked, this, [this] {
    if (engine_.paused())
      engine_.resume();
    else
      engine_.pause();
    refresh();
  });
  connect(step_, &QPushButton::clicked, this, [this] {
    engine_.step();
    refresh();
  });
  connect(previousAlarm_, &QPushButton::clicked, this, [this] {
    engine_.beginPreviousAlarm();
    refresh();
  });
  connect(nextAlarm_, &QPushButton::clicked, this, [this] {
    engine_.beginNextAlarm();
    refresh();
  });
  connect(speed_, &QComboBox::currentIndexChanged, this,
          [this](int i) { engine_.setSpeed(speed_->itemData(i).toDouble()); });
  connect(loop_, &QCheckBox::toggled, this, [this](bool on) { engine_.setLoop(on); });
  connect(position_, &QSlider::sliderMoved, this,
          [this](int v) { time_->setText(offsetText(sliderTime(v))); });
  connect(position_, &QSlider::sliderReleased, this, [this] {
    engine_.beginSeekTo(sliderTime(position_->value()));
    refresh();
  });
  // A click beside the handle (a page step) seeks as a drag does.
  connect(position_, &QSlider::actionTriggered, this, [this](int action) {
    if (action != QAbstractSlider::SliderPageStepAdd &&
        action != QAbstractSlider::SliderPageStepSub)
      return;
    engine_.beginSeekTo(sliderTime(position_->sliderPosition()));
    refresh();
  });
  connect(cancel_, &QPushButton::clicked, this, &ReplayBar::cancel);
  connect(cancelIndex_, &QPushButton::clicked, this, [this] {
    engine_.cancelIndexing();
    refresh();
  });
  connect(go_, &QPushButton::clicked, this, &ReplayBar::goToTyped);
  connect(goTo_, &QLineEdit::returnPressed, this, &ReplayBar::goToTyped);
  connect(export_, &QPushButton::clicked, this, &ReplayBar::exportIncident);
  connect(&engine_, &ReplayEngine::stateChanged, this, &ReplayBar::refresh);

  frame_.setInterval(kFrameMs);
  connect(&frame_, &QTimer::timeout, this, &ReplayBar::refresh);
  refresh();
}

void ReplayBar::showEvent(QShowEvent *event) {
  frame_.start();
  refresh();
  QWidget::showEvent(event);
}

void ReplayBar::hideEvent(QHideEvent *event) {
  frame_.stop();
  QWidget::hideEvent(event);
}

qint32 ReplayBar::sliderTime(int value) const {
  const LogIndex *index = engine_.index();
  if (!index) return engine_.positionMs();
  const qint64 first = index->firstOffsetMs();
  const qint64 span = qint64(index->highestOffsetMs()) - first;
  return static_cast<qint32>(first + span * value / kSliderSteps);
}

int ReplayBar::sliderValue(qint32 offsetMs) const {
  const LogIndex *index = engine_.index();
  if (!index) return 0;
  const qint64 first = index->firstOffsetMs();
  const qint64 span = qint64(index->highestOffsetMs()) - first;
  if (span <= 0) return kSliderSteps;
  return static_cast<int>(
      std::clamp<qint64>((offsetMs - first) * kSliderSteps / span, 0, kSliderSteps));
}

void ReplayBar::refresh() {
  const LogIndex *index = engine_.index();
  QLocale c = QLocale::c();
  c.setNumberOptions({});  // with group separators: 12,345
  if (!index) {
    const qint64 total = engine_.indexTotal();
    indexProgress_->setValue(total > 0 ? static_cast<int>(engine_.indexDone() * 1000 / total) : 0);
  }
  indexProgress_->setVisible(!index && engine_.indexing());
  cancelIndex_->setVisible(indexProgress_->isVisibleTo(this));
  const bool seeking = engine_.seekRunning();
  if (seeking) {
    workProgress_->setFormat(QStringLiteral("Seeking… %p%"));
    workProgress_->setValue(static_cast<int>(engine_.seekProgress() * 1000));
  } else if (exporting()) {
    const qint64 total = exportTotal_.load(std::memory_order_relaxed);
    workProgress_->setFormat(QStringLiteral("Exporting the incident… %p%"));
    workProgress_->setValue(
        total > 0 ? static_cast<int>(exportDone_.load(std::memory_order_relaxed) * 1000 / total)
                  : 0);
  }
  workProgress_->setVisible(seeking || exporting());
  cancel_->setVisible(workProgress_->isVisibleTo(this));
  position_->setEnabled(index != nullptr);
  previousAlarm_->setEnabled(!seeking && index && index->alarmCount() > 0);
  nextAlarm_->setEnabled(!seeking && index && index->alarmCount() > 0);
  export_->setEnabled(!exporting());
  if (!position_->isSliderDown()) {
    position_->setValue(sliderValue(engine_.positionMs()));
    QString t = offsetText(engine_.positionMs());
    if (index) t += QStringLiteral(" of ") + offsetText(index->highestOffsetMs());
    time_->setText(t);
  }
  QString n = c.toString(engine_.fed());
  if (index) n += QStringLiteral(" of ") + c.toString(index->recordCount());
  count_->setText(n + QStringLiteral(" messages"));
  pause_->setText(engine_.paused() ? QStringLiteral("Resume") : QStringLiteral("Pause"));
  step_->setEnabled(!seeking && !engine_.atEnd());
  setWindowTitle(kTitle + QStringLiteral(" - ") + QFileInfo(engine_.path()).fileName());
}

void ReplayBar::goToTyped() {
  const auto t = parseOffset(goTo_->text());
  if (!t) {
    dialogs_.message(QStringLiteral("Type a time as h:mm:ss, mm:ss or seconds."), kTitle);
    return;
  }
  engine_.beginSeekTo(*t);
  refresh();
}

ReplayBar::~ReplayBar() {
  exportCancel_ = true;
  if (exporter_.joinable()) exporter_.join();
}

void ReplayBar::cancel() {
  if (engine_.seekRunning()) engine_.cancelSeek();
  if (exporting()) exportCancel_ = true;
  refresh();
}

void ReplayBar::exportIncident() {
  const auto from = parseOffset(from_->text());
  const auto to = parseOffset(to_->text());
  if (!from || !to) {
    dialogs_.message(QStringLiteral("Type the incident's start and end as h:mm:ss."), kTitle);
    return;
  }
  const auto dest = dialogs_.saveFile(QStringLiteral("Export incident"),
                                      QStringLiteral("Log files (*.Log *.log);;All files (*)"));
  if (!dest) return;
  if (QFileInfo(*dest).absoluteFilePath() == QFileInfo(engine_.path()).absoluteFilePath()) {
    dialogs_.message(QStringLiteral("The incident cannot replace the log being played."), kTitle);
    return;
  }
  if (exporting()) return;
  // The bytes of the log the export reads, as the index shows them.
  const LogIndex *index = engine_.index();
  qint64 bytes = QFileInfo(engine_.path()).size();
  if (index && !index->strides().empty()) {
    const auto end = index->strideAfterTime(*to);
    bytes = (end ? end->filePos : index->fileSize()) - index->strideBeforeTime(*from).filePos;
  }
  if (bytes < threadedExportBytes_) {
    QString error;
    const auto n = replay::exportIncident(engine_.path(), index, *from, *to, *dest, &error);
    exportEnded(n, error, *dest);
    return;
  }
  // The worker has a copy of the index: the log may be closed meanwhile.
  exportCancel_ = false;
  exportDone_ = 0;
  exportTotal_ = bytes;
  std::optional<LogIndex> copy;
  if (index) copy = *index;
  exporter_ = std::thread([this, source = engine_.path(), copy = std::move(copy), from = *from,
                           to = *to, dest = *dest] {
    QString error;
    const auto n = replay::exportIncident(
        source, copy ? &*copy : nullptr, from, to, dest, &error,
        [this](qint64 done, qint64 total) {
          exportDone_.store(done, std::memory_order_relaxed);
          exportTotal_.store(total, std::memory_order_relaxed);
        },
        &exportCancel_);
    // Told on the bar's thread; dropped with the bar.
    QMetaObject::invokeMethod(
        this, [this, n, error, dest] { exportEnded(n, error, dest); }, Qt::QueuedConnection);
  });
  refresh();
}

void ReplayBar::exportEnded(const std::optional<qint64> &written, const QString &error,
                            const QString &dest) {
  if (exporter_.joinable()) exporter_.join();
  const bool cancelled = exportCancel_.exchange(false);
  refresh();
  if (cancelled && !written) return;  // the operator knows
  if (!written)
    dialogs_.message(error, kTitle);
  else
    dialogs_.message(QString::number(*written) + QStringLiteral(" messages written to ") + dest,
                     kTitle);
}

}  // namespace replay
