// The menu items of paging and sounds: the mask items enabled while paging
// or sounds are on, the recipients and mask prompts with their texts and
// titles (an answer replaces the value, even an empty one; Cancel keeps it),
// and the test page command.

#include <QAction>
#include <QApplication>
#include <QTest>

#include "alarms/AlarmMenus.h"
#include "app/Settings.h"
#include "platform/ScriptedDialogs.h"

namespace {

const QString kMaskTitle = QStringLiteral("Mask definition Entry");

// The menu items, settings and scripted answers around one AlarmMenus. menus comes last because it
// is given pointers and references to the members before it, which must be built first and outlive
// it.
struct Rig {
  QAction EnablePager, PromptAddresses, PageNumberMask, PageStringMask, PageStrAllow, AllowSounds,
      TestPage;
  Settings settings;
  ScriptedDialogs dialogs;
  int testPages = 0;
  AlarmMenus menus;

  Rig()
      : menus({&EnablePager, &PromptAddresses, &PageNumberMask, &PageStringMask, &PageStrAllow,
               &AllowSounds, &TestPage},
              settings, dialogs, [this] { ++testPages; }) {
    // trigger() flips the checked state only of a checkable action; without this the two switches
    // could never turn on.
    EnablePager.setCheckable(true);
    AllowSounds.setCheckable(true);
    // Starts disabled, so the test can see paging enable it.
    PromptAddresses.setEnabled(false);
  }
  // The three items are read together because they are switched together: on while paging or
  // sounds are on.
  QList<bool> maskItems() const {
    return {PageNumberMask.isEnabled(), PageStringMask.isEnabled(), PageStrAllow.isEnabled()};
  }
};

const QList<bool> kOn{true, true, true};
const QList<bool> kOff{false, false, false};

}  // namespace

class TestAlarmMenus : public QObject {
  Q_OBJECT

 private slots:
  void switches();
  void prompts_data();
  void prompts();
  void testPageSendsTheCommand();
};

void TestAlarmMenus::switches() {
  Rig r;
  // Paging on: recipients asked at once.
  r.settings.MailPagees = QStringLiteral("old@x");
  r.dialogs.answerInput(QStringLiteral("a@x;b@y"));
  r.EnablePager.trigger();
  QVERIFY(r.PromptAddresses.isEnabled());
  QCOMPARE(r.maskItems(), kOn);
  QCOMPARE(r.dialogs.asked().last().text,
           QStringLiteral("Enter or edit pagees email addresses separated by ';'"));
  QCOMPARE(r.dialogs.asked().last().title, QStringLiteral("Page Recipients Entry"));
  QCOMPARE(r.dialogs.asked().last().extra, QStringLiteral("old@x"));
  QCOMPARE(r.settings.MailPagees, QStringLiteral("a@x;b@y"));

  // Sounds on, then paging off: the mask items stay.
  r.AllowSounds.trigger();
  r.EnablePager.trigger();
  QVERIFY(!r.PromptAddresses.isEnabled());
  QCOMPARE(r.maskItems(), kOn);
  // Sounds off with paging off: they go.
  r.AllowSounds.trigger();
  QCOMPARE(r.maskItems(), kOff);
  // Sounds on brings them back; off again while paging is on leaves them.
  r.AllowSounds.trigger();
  QCOMPARE(r.maskItems(), kOn);
  r.dialogs.answerInput(std::nullopt);
  r.EnablePager.trigger();
  QCOMPARE(r.settings.MailPagees, QStringLiteral("a@x;b@y"));  // Cancel keeps the recipients
  r.AllowSounds.trigger();
  QCOMPARE(r.maskItems(), kOn);
  QCOMPARE(r.dialogs.remaining(), 0);
}

void TestAlarmMenus::prompts_data() {
  // The item travels by name, since the actions belong to a Rig that is only built when the row
  // runs.
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("prompt");
  QTest::addColumn<QString>("title");
  QTest::newRow("PageNumberMask")
      << "PageNumberMask"
      << "Enter or edit the page numeric mask, a string formed by the type numbers of the alarms "
         "you don't want to be paged for separated by '*'."
      << kMaskTitle;
  QTest::newRow("PageStringMask")
      << "PageStringMask"
      << "Enter or edit a string of substrings separated by ';' that if found in an alarm message "
         "will not make it as a page even if its type number is not masked"
      << kMaskTitle;
  QTest::newRow("PageStrAllow")
      << "PageStrAllow"
      << "Enter or edit a string of substrings separated by ';' that if found in an alarm message "
         "will make it as a page even if its type number is masked"
      << kMaskTitle;
  QTest::newRow("PromptAddresses") << "PromptAddresses"
                                   << "Enter or edit pagees email addresses separated by ';'"
                                   << "Page Recipients Entry";
}

void TestAlarmMenus::prompts() {
  QFETCH(QString, item);
  QFETCH(QString, prompt);
  QFETCH(QString, title);
  Rig r;
  const std::map<QString, std::pair<QAction *, QString *>> items = {
      {QStringLiteral("PageNumberMask"), {&r.PageNumberMask, &r.settings.MailMask}},
      {QStringLiteral("PageStringMask"), {&r.PageStringMask, &r.settings.MailStrMask}},
      {QStringLiteral("PageStrAllow"), {&r.PageStrAllow, &r.settings.MailStrAllow}},
      {QStringLiteral("PromptAddresses"), {&r.PromptAddresses, &r.settings.MailPagees}}};
  auto [action, value] = items.at(item);
  action->setEnabled(true);
  *value = QStringLiteral("*4*");

  r.dialogs.answerInput(QStringLiteral("*4*14*"));
  action->trigger();
  QCOMPARE(r.dialogs.asked().last().text, prompt);
  QCOMPARE(r.dialogs.asked().last().title, title);
  QCOMPARE(r.dialogs.asked().last().extra, QStringLiteral("*4*"));
  QCOMPARE(*value, QStringLiteral("*4*14*"));

  // Esc: the value stays, and a later "Make ini file" writes it unchanged.
  r.dialogs.answerInput(std::nullopt);
  action->trigger();
  QCOMPARE(r.dialogs.asked().last().extra, QStringLiteral("*4*14*"));
  QCOMPARE(*value, QStringLiteral("*4*14*"));

  // OK on an emptied field is an answer like any other.
  r.dialogs.answerInput(QString());
  action->trigger();
  QCOMPARE(*value, QString());
  QCOMPARE(r.dialogs.remaining(), 0);
}

void TestAlarmMenus::testPageSendsTheCommand() {
  Rig r;
  // Here the command is just the callback given to AlarmMenus, which counts its calls; it must run
  // once per trigger.
  r.TestPage.trigger();
  QCOMPARE(r.testPages, 1);
}

QTEST_MAIN(TestAlarmMenus)
#include "tst_alarmmenus.moc"
