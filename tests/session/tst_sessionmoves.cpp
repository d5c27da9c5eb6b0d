// A relay session goes to another thread whole: every object it makes (its
// timers, its link's sockets, the parts it makes on first use) moves with
// it, so that nothing of it is left to run on the thread it came from. The
// test sees every QObject made on the session's thread through Qt's object
// hooks (the ones debugging tools use) and, after the move, names each one
// that stayed behind.

#include <QFileDevice>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <QThread>
#include <memory>

#include "alarm_handling/AlarmHandling.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/RecordingProcessControl.h"
#include "preferences/Preferences.h"
#include "session/RelaySession.h"
#include "session/SessionServices.h"

// Qt's hook table for debugging tools (QtCore's private qhooks_p.h): slot 3
// is called with every QObject made, slot 4 with every QObject going.
extern "C" Q_DECL_IMPORT quintptr qtHookData[];

namespace {

constexpr int kAddQObject = 3;
constexpr int kRemoveQObject = 4;
using ObjectHook = void (*)(QObject *);

// The objects made on one thread while the recorder watches.
struct Recorder {
  QMutex mutex;
  QThread *watched = nullptr;
  QSet<QObject *> made;
};
Recorder recorder;

void added(QObject *o) {
  QMutexLocker lock(&recorder.mutex);
  if (QThread::currentThread() == recorder.watched) recorder.made.insert(o);
}
void removed(QObject *o) {
  QMutexLocker lock(&recorder.mutex);
  recorder.made.remove(o);
}

struct Services {
  SystemClock clock;
  RecordingProcessControl processControl;
  Preferences preferences;
  SessionServices session{clock, [](int) {}, processControl, preferences, QStringLiteral("DESK-7")};
};

}  // namespace

class TestSessionMoves : public QObject {
  Q_OBJECT

 private slots:
  void everyObjectMovesWithTheSession();
};

void TestSessionMoves::everyObjectMovesWithTheSession() {
  QVERIFY(qtHookData[kAddQObject] == 0 && qtHookData[kRemoveQObject] == 0);
  Services services;
  Settings settings;
  settings.WindowTitle = QStringLiteral("North");
  QThread worker;
  worker.start();
  QObject onWorker;  // a context on the worker's thread
  onWorker.moveToThread(&worker);
  qtHookData[kAddQObject] = reinterpret_cast<quintptr>(static_cast<ObjectHook>(&added));
  qtHookData[kRemoveQObject] = reinterpret_cast<quintptr>(static_cast<ObjectHook>(&removed));

  // Made on the worker, with the parts it makes on first use, then sent to
  // this thread from there.
  std::unique_ptr<RelaySession> session;
  QThread *const here = QThread::currentThread();
  QMetaObject::invokeMethod(
      &onWorker,
      [&] {
        {
          QMutexLocker lock(&recorder.mutex);
          recorder.watched = QThread::currentThread();
        }
        session = std::make_unique<RelaySession>(settings, services.session);
        session->alarmHandling();
        {
          QMutexLocker lock(&recorder.mutex);
          recorder.watched = nullptr;
        }
        session->moveToThread(here);
      },
      Qt::BlockingQueuedConnection);

  QStringList left;
  {
    QMutexLocker lock(&recorder.mutex);
    for (QObject *o : std::as_const(recorder.made))
      // A plain file reads and writes on the thread that calls it: where
      // it belongs does not matter.
      if (o->thread() != here && qobject_cast<QFileDevice *>(o) == nullptr)
        left << QString::fromLatin1(o->metaObject()->className()) +
                    (o->parent() == nullptr
                         ? QString()
                         : QStringLiteral(" in ") +
                               QString::fromLatin1(o->parent()->metaObject()->className()));
  }
  std::sort(left.begin(), left.end());
  QVERIFY2(recorder.made.size() > 10, "the hooks saw the session's objects being made");
  QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left on the old thread: ") +
                                      left.join(QStringLiteral(", "))));

  session.reset();
  qtHookData[kAddQObject] = 0;
  qtHookData[kRemoveQObject] = 0;
  QMetaObject::invokeMethod(
      &onWorker, [&onWorker, here] { onWorker.moveToThread(here); }, Qt::BlockingQueuedConnection);
  worker.quit();
  worker.wait();
}

QTEST_GUILESS_MAIN(TestSessionMoves)
#include "tst_sessionmoves.moc"
