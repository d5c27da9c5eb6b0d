// The alarm console's model: lines of every gateway in arrival order, each
// led by its gateway's title; the filter by text and by gateway; the
// acknowledgement asked for and its mark coming back from the gateway; new
// until seen; the bound with the oldest dropped; inserts batched per flush.

#include <QSignalSpy>
#include <QTest>

#include "fleet/AlarmConsoleFilter.h"
#include "fleet/AlarmConsoleModel.h"

namespace {

GatewayAlarmLine line(int gateway, quint64 id, const QString &text, bool acked = false) {
  GatewayAlarmLine l;
  l.gateway = gateway;
  l.lineId = id;
  l.arrivedMs = static_cast<qint64>(id);
  l.text = text;
  l.acknowledged = acked;
  return l;
}

QStringList shown(const QAbstractItemModel &m) {
  QStringList out;
  for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, 0).data().toString();
  return out;
}

// Three gateways, lines interleaved as they arrive.
void fill(AlarmConsoleModel &m) {
  m.setTitle(0, QStringLiteral("North"));
  m.setTitle(1, QStringLiteral("South"));
  m.setTitle(2, QStringLiteral("Harbour"));
  m.take(line(1, 7, QStringLiteral("02:00:01 Span 3 red alarm")));
  m.take(line(0, 7, QStringLiteral("02:00:02 Span 1 red alarm")));
  m.take(line(2, 1, QStringLiteral("02:00:02 Fan failure")));
  m.take(line(1, 8, QStringLiteral("02:00:03 Span 3 cleared")));
  m.take(line(0, 3, QStringLiteral("02:00:04 Power supply B")));
  m.flush();
}

}  // namespace

class TestAlarmConsoleModel : public QObject {
  Q_OBJECT

 private slots:
  void arrivalOrderLedByTitles();
  void filter_data();
  void filter();
  void acknowledgementGoesOutAndComesBack();
  void newUntilSeen();
  void bound_data();
  void bound();
  void batchedInserts();
};

void TestAlarmConsoleModel::arrivalOrderLedByTitles() {
  AlarmConsoleModel m;
  fill(m);
  QCOMPARE(shown(m), QStringList({
                         QStringLiteral("[South] 02:00:01 Span 3 red alarm"),
                         QStringLiteral("[North] 02:00:02 Span 1 red alarm"),
                         QStringLiteral("[Harbour] 02:00:02 Fan failure"),
                         QStringLiteral("[South] 02:00:03 Span 3 cleared"),
                         QStringLiteral("[North] 02:00:04 Power supply B"),
                     }));
  // Same id at two gateways: two lines; a line of no gateway is dropped.
  QCOMPARE(m.total(), 5);
  m.take(line(-1, 9, QStringLiteral("stray")));
  QCOMPARE(m.total(), 5);
  // A gateway without a title yet is named by its place in the file; text
  // that looks like a placeholder stays as it is.
  m.take(line(5, 1, QStringLiteral("%1 %2 <b>x</b>")));
  m.flush();
  QCOMPARE(m.shownText(5), QStringLiteral("[gateway 6] %1 %2 <b>x</b>"));
  // A title that changes changes its lines.
  QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
  m.setTitle(2, QStringLiteral("Harbour East"));
  QCOMPARE(changed.size(), 1);
  QCOMPARE(m.shownText(2), QStringLiteral("[Harbour East] 02:00:02 Fan failure"));
  QCOMPARE(m.gateways(), QVector<int>({0, 1, 2}));
}

void TestAlarmConsoleModel::filter_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("gateway");
  QTest::addColumn<QList<int>>("rows");  // of the model, in order
  const int all = AlarmConsoleFilter::kAllGateways;
  QTest::newRow("nothing: all") << QString() << all << QList<int>{0, 1, 2, 3, 4};
  QTest::newRow("substring") << QStringLiteral("span 3") << all << QList<int>{0, 3};
  QTest::newRow("case ignored") << QStringLiteral("RED ALARM") << all << QList<int>{0, 1};
  QTest::newRow("the title matches") << QStringLiteral("[north]") << all << QList<int>{1, 4};
  QTest::newRow("no match") << QStringLiteral("smoke") << all << QList<int>{};
  QTest::newRow("one gateway") << QString() << 1 << QList<int>{0, 3};
  QTest::newRow("gateway and text") << QStringLiteral("power") << 0 << QList<int>{4};
  QTest::newRow("gateway, text elsewhere") << QStringLiteral("fan") << 0 << QList<int>{};
  QTest::newRow("gateway without lines") << QString() << 9 << QList<int>{};
  QTest::newRow("negative is all") << QStringLiteral("fan") << -7 << QList<int>{2};
}

void TestAlarmConsoleModel::filter() {
  QFETCH(QString, text);
  QFETCH(int, gateway);
  QFETCH(QList<int>, rows);
  AlarmConsoleModel m;
  fill(m);
  AlarmConsoleFilter f;
  f.setSourceModel(&m);
  f.setText(text);
  f.setGateway(gateway);
  QList<int> got;
  for (int r = 0; r < f.rowCount(); ++r) got << f.mapToSource(f.index(r, 0)).row();
  QCOMPARE(got, rows);

  // Lines arriving later pass the same filter.
  m.take(line(0, 99, QStringLiteral("02:01:00 Span 3 power fan red alarm")));
  m.flush();
  const bool passes =
      (gateway < 0 || gateway == 0) && m.shownText(5).contains(text, Qt::CaseInsensitive);
  QCOMPARE(f.rowCount(), int(rows.size()) + (passes ? 1 : 0));
}

void TestAlarmConsoleModel::acknowledgementGoesOutAndComesBack() {
  AlarmConsoleModel m;
  fill(m);
  QSignalSpy wanted(&m, &AlarmConsoleModel::acknowledgeWanted);
  // Without tracking nothing is asked for.
  m.acknowledge(1);
  QCOMPARE(wanted.size(), 0);

  m.setTracking(true);
  QCOMPARE(m.unacknowledged(), 5);
  m.acknowledge(1);
  m.acknowledge(17);  // no such row
  QCOMPARE(wanted.size(), 1);
  QCOMPARE(wanted.at(0).at(0).toInt(), 0);
  QCOMPARE(wanted.at(0).at(1).toULongLong(), 7ull);
  // Asked, not done: the console waits for the gateway.
  QVERIFY(!m.lineAt(1).acknowledged);

  // The gateway's answer: the same line, acknowledged. Only that line (not
  // South's line 7) is marked, and no line is added.
  QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
  m.take(line(0, 7, QStringLiteral("02:00:02 Span 1 red alarm"), true));
  QCOMPARE(m.flush(), 0);
  QCOMPARE(m.total(), 5);
  QVERIFY(m.lineAt(1).acknowledged);
  QVERIFY(!m.lineAt(0).acknowledged);
  QCOMPARE(m.index(1).data(AlarmConsoleModel::AcknowledgedRole).toBool(), true);
  QCOMPARE(changed.size(), 1);
  QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
  QCOMPARE(m.unacknowledged(), 4);
  // Acknowledged lines ask no more; a repeated mark changes nothing.
  m.acknowledge(1);
  QCOMPARE(wanted.size(), 1);
  m.take(line(0, 7, QString(), true));
  QCOMPARE(m.unacknowledged(), 4);

  // A mark for a line still queued (not yet inserted) is kept too.
  m.take(line(2, 50, QStringLiteral("queued")));
  m.take(line(2, 50, QStringLiteral("queued"), true));
  m.flush();
  QVERIFY(m.lineAt(5).acknowledged);
  QCOMPARE(m.unacknowledged(), 4);
  // A line that arrives acknowledged (acknowledged before it reached us).
  m.take(line(1, 60, QStringLiteral("done"), true));
  m.flush();
  QCOMPARE(m.unacknowledged(), 4);
}

void TestAlarmConsoleModel::newUntilSeen() {
  AlarmConsoleModel m;
  fill(m);
  QCOMPARE(m.unseen(), 5);
  QVERIFY(m.index(0).data(AlarmConsoleModel::NewRole).toBool());
  m.markSeen(1, 2);
  QCOMPARE(m.unseen(), 3);
  QVERIFY(m.index(0).data(AlarmConsoleModel::NewRole).toBool());
  QVERIFY(!m.index(1).data(AlarmConsoleModel::NewRole).toBool());
  QVERIFY(!m.index(2).data(AlarmConsoleModel::NewRole).toBool());
  m.markSeen(-5, 1);  // out of range ends are clipped
  QCOMPARE(m.unseen(), 2);
  m.markSeen(3, 99);
  QCOMPARE(m.unseen(), 0);
  // The acknowledgement mark coming back leaves a seen line seen, and a new
  // line is new; "Mark all seen" takes queued lines too.
  m.take(line(1, 7, QString(), true));
  QCOMPARE(m.unseen(), 0);
  m.take(line(2, 30, QStringLiteral("new one")));
  QCOMPARE(m.unseen(), 1);
  m.markAllSeen();
  QCOMPARE(m.unseen(), 0);
  QCOMPARE(m.rowCount(), 6);
}

void TestAlarmConsoleModel::bound_data() {
  QTest::addColumn<int>("max");
  QTest::addColumn<int>("batches");
  QTest::addColumn<int>("perBatch");
  QTest::newRow("within") << 10 << 2 << 5;
  QTest::newRow("over by one") << 10 << 1 << 11;
  QTest::newRow("batches over") << 10 << 4 << 4;
  QTest::newRow("one batch far over") << 10 << 1 << 35;
  QTest::newRow("default bound") << AlarmConsoleModel::kDefaultMaxLines << 3 << 4000;
}

void TestAlarmConsoleModel::bound() {
  QFETCH(int, max);
  QFETCH(int, batches);
  QFETCH(int, perBatch);
  AlarmConsoleModel m;
  m.setMaxLines(max);
  m.setTracking(true);
  quint64 id = 0;
  for (int b = 0; b < batches; ++b) {
    for (int i = 0; i < perBatch; ++i) {
      ++id;
      m.take(line(static_cast<int>(id % 64), id, QStringLiteral("line %1").arg(id)));
    }
    m.flush();
  }
  const int all = batches * perBatch;
  const int kept = std::min(all, max);
  QCOMPARE(m.rowCount(), kept);
  QCOMPARE(m.total(), kept);
  QCOMPARE(m.dropped(), qint64(all - kept));
  QCOMPARE(m.unacknowledged(), kept);
  QCOMPARE(m.unseen(), kept);
  // The newest are kept, in order.
  QCOMPARE(m.lineAt(kept - 1).text, QStringLiteral("line %1").arg(all));
  QCOMPARE(m.lineAt(0).text, QStringLiteral("line %1").arg(all - kept + 1));
  // Marks still find their lines after the drops; a dropped line's mark is
  // ignored.
  m.take(line(static_cast<int>(id % 64), id, QString(), true));
  QVERIFY(m.lineAt(kept - 1).acknowledged);
  if (all > kept) {
    m.take(line(1, 1, QString(), true));
    QCOMPARE(m.flush(), 0);
    QCOMPARE(m.rowCount(), kept);
  }
  QCOMPARE(m.unacknowledged(), kept - 1);
}

void TestAlarmConsoleModel::batchedInserts() {
  AlarmConsoleModel m;
  QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
  for (quint64 i = 1; i <= 500; ++i) m.take(line(int(i % 64), i, QStringLiteral("x")));
  QCOMPARE(m.rowCount(), 0);
  QCOMPARE(m.pending(), 500);
  QCOMPARE(m.total(), 500);
  QCOMPARE(m.flush(), 500);
  QCOMPARE(inserted.size(), 1);
  QCOMPARE(m.rowCount(), 500);
  QCOMPARE(m.flush(), 0);
  QCOMPARE(inserted.size(), 1);
}

QTEST_GUILESS_MAIN(TestAlarmConsoleModel)
#include "tst_alarmconsolemodel.moc"
