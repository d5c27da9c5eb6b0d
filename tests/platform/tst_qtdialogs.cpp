// The real dialogs: texts from outside stay plain text, answers come back.
// Every dialog opened here is answered by the test itself.

#include <QAbstractButton>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>
#include <functional>

#include "platform/QtDialogs.h"

// Drives QtDialogs through real modal dialogs and checks both what they show and what they return.
// Each test first arms whenModal with an answer, then makes the dialog call, which blocks until
// that answer closes the dialog. The order matters: armed after the call, nothing would answer it.
// The answers run inside the blocked call, so they can use the test's locals by reference.
class TstQtDialogs : public QObject {
  Q_OBJECT

 private slots:
  void messageShowsMarkupAsPlainText();
  void yesNo_data();
  void yesNo();
  void input_data();
  void input();
  void passwordIsHidden();

 private:
  // Runs answer on the next modal dialog as soon as it is up, then makes
  // sure the dialog is gone.
  void whenModal(std::function<void(QWidget *)> answer);
};

void TstQtDialogs::whenModal(std::function<void(QWidget *)> answer) {
  // Polling is needed because the dialog does not exist yet. The timer fires from the event loop
  // the modal dialog runs.
  auto *poll = new QTimer(this);
  poll->setInterval(10);
  connect(poll, &QTimer::timeout, this, [poll, answer] {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    // Stopped before answer runs, so one arming gives one answer. Deletion is deferred because
    // this code runs inside the timer's own signal.
    poll->stop();
    poll->deleteLater();
    answer(modal);
    // A failed check returns early from answer: close the dialog anyway.
    if (auto *dialog = qobject_cast<QDialog *>(modal); dialog != nullptr && dialog->isVisible())
      dialog->reject();
  });
  poll->start();
}

void TstQtDialogs::messageShowsMarkupAsPlainText() {
  QtDialogs dialogs;
  const QString text = QStringLiteral("INI file not found at /opt/<b>x</b>/overseer.ini");
  bool seen = false;
  whenModal([&](QWidget *w) {
    auto *box = qobject_cast<QMessageBox *>(w);
    QVERIFY(box != nullptr);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), text);
    seen = true;
    box->accept();
  });
  dialogs.message(text, QStringLiteral("Lookout"));
  // A failed check inside the answer leaves only the lambda. The flag shows that the dialog came
  // up and every check in it was reached.
  QVERIFY(seen);
}

void TstQtDialogs::yesNo_data() {
  QTest::addColumn<bool>("pressYes");
  QTest::newRow("yes") << true;
  QTest::newRow("no") << false;
}

void TstQtDialogs::yesNo() {
  QFETCH(bool, pressYes);
  QtDialogs dialogs;
  whenModal([&](QWidget *w) {
    auto *box = qobject_cast<QMessageBox *>(w);
    QVERIFY(box != nullptr);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    box->button(pressYes ? QMessageBox::Yes : QMessageBox::No)->click();
  });
  QCOMPARE(dialogs.yesNo(QStringLiteral("Busy out <i>span 2</i>?")), pressYes);
}

void TstQtDialogs::input_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("accept");
  QTest::addColumn<std::optional<QString>>("answer");
  const QString ops = QStringLiteral("ops@example.net");
  QTest::newRow("accepted") << ops << true << std::optional<QString>(ops);
  // An emptied field is an answer, told apart from Cancel.
  QTest::newRow("accepted empty") << QString() << true << std::optional<QString>(QString());
  // Text is typed before the reject, so returning it instead of an empty optional fails the row.
  QTest::newRow("cancelled") << ops << false << std::optional<QString>();
}

void TstQtDialogs::input() {
  QFETCH(QString, typed);
  QFETCH(bool, accept);
  QFETCH(std::optional<QString>, answer);
  QtDialogs dialogs;
  whenModal([&](QWidget *w) {
    auto *dialog = qobject_cast<QInputDialog *>(w);
    QVERIFY(dialog != nullptr);
    const auto labels = dialog->findChildren<QLabel *>();
    // Without this, an empty list would let the loop below pass with nothing checked.
    QVERIFY(!labels.isEmpty());
    for (const QLabel *label : labels) QCOMPARE(label->textFormat(), Qt::PlainText);
    // Checks the prefilled value before it is overwritten.
    QCOMPARE(dialog->textValue(), QStringLiteral("old@example.net"));
    dialog->setTextValue(typed);
    if (accept) {
      dialog->accept();
    } else {
      dialog->reject();
    }
  });
  // Null and empty QStrings compare equal, so "accepted empty" accepts either, but not an empty
  // optional.
  QCOMPARE(dialogs.input(QStringLiteral("<b>Addresses</b>"), QStringLiteral("Pager"),
                         QStringLiteral("old@example.net")),
           answer);
}

void TstQtDialogs::passwordIsHidden() {
  QtDialogs dialogs;
  whenModal([&](QWidget *w) {
    auto *dialog = qobject_cast<QInputDialog *>(w);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->textEchoMode(), QLineEdit::Password);
    dialog->setTextValue(QStringLiteral("s3cret"));
    dialog->accept();
  });
  // Only the display is masked; the typed text comes back unchanged.
  QCOMPARE(dialogs.password(QStringLiteral("Password")),
           std::optional<QString>(QStringLiteral("s3cret")));
}

QTEST_MAIN(TstQtDialogs)
#include "tst_qtdialogs.moc"
