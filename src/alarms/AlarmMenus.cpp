/*
 * Connects the pager and sound menu items to their settings. The entry items each open a dialog
 * that edits one settings string in place, while the two check items decide which entries can be
 * used. The three mask entries serve both pager and sounds, so they stay enabled while either is
 * checked; the addresses serve the pager alone.
 */
#include "alarms/AlarmMenus.h"

#include <QAction>
#include <optional>
#include <utility>

#include "app/Settings.h"
#include "platform/Dialogs.h"

namespace {

const QString kMaskTitle = QStringLiteral("Mask definition Entry");

}  // namespace

AlarmMenus::AlarmMenus(const Items &items, Settings &settings, Dialogs &dialogs,
                       std::function<void()> testPage, QObject *parent)
    : QObject(parent), m_(items), settings_(settings), dialogs_(dialogs) {
  // triggered comes from the user's click, not from setChecked(), so checking an item in code
  // neither opens a dialog nor enables the entries.
  connect(m_.EnablePager, &QAction::triggered, this, &AlarmMenus::EnablePagerClicked);
  connect(m_.PromptAddresses, &QAction::triggered, this, &AlarmMenus::PromptAddressesClicked);
  connect(m_.PageNumberMask, &QAction::triggered, this, &AlarmMenus::PageNumberMaskClicked);
  connect(m_.PageStringMask, &QAction::triggered, this, &AlarmMenus::PageStringMaskClicked);
  connect(m_.PageStrAllow, &QAction::triggered, this, &AlarmMenus::PageStrAllowClicked);
  connect(m_.AllowSounds, &QAction::triggered, this, &AlarmMenus::AllowSoundsClicked);
  // The callback is moved into the connection and may be empty, in which case the item does
  // nothing.
  connect(m_.TestPage, &QAction::triggered, this, [testPage = std::move(testPage)] {
    if (testPage) testPage();
  });
}

void AlarmMenus::prompt(const QString &text, const QString &title, QString &value) {
  // value is the settings string itself: it fills the dialog as the starting text and is
  // overwritten only when there is an answer. Without one it stays as it was.
  if (std::optional<QString> answer = dialogs_.input(text, title, value))
    value = std::move(*answer);
}

void AlarmMenus::setMaskItemsEnabled(bool on) {
  for (QAction *a : {m_.PageNumberMask, m_.PageStringMask, m_.PageStrAllow}) a->setEnabled(on);
}

void AlarmMenus::EnablePagerClicked() {
  // Qt flips a checkable action before it sends triggered, so this reads the new state.
  if (m_.EnablePager->isChecked()) {
    m_.PromptAddresses->setEnabled(true);
    setMaskItemsEnabled(true);
    // Turning the pager on asks for the recipients at once; leaving that dialog without an answer
    // does not turn the pager off again.
    PromptAddressesClicked();
  } else {
    m_.PromptAddresses->setEnabled(false);
    // With sounds still allowed the masks remain in use, so only the addresses are disabled.
    if (!m_.AllowSounds->isChecked()) setMaskItemsEnabled(false);
  }
}

void AlarmMenus::PromptAddressesClicked() {
  prompt(QStringLiteral("Enter or edit pagees email addresses separated by ';'"),
         QStringLiteral("Page Recipients Entry"), settings_.MailPagees);
}

void AlarmMenus::PageNumberMaskClicked() {
  prompt(QStringLiteral("Enter or edit the page numeric mask, a string formed by the type numbers "
                        "of the alarms you don't want to be paged for separated by '*'."),
         kMaskTitle, settings_.MailMask);
}

void AlarmMenus::PageStringMaskClicked() {
  prompt(QStringLiteral("Enter or edit a string of substrings separated by ';' that if found in an "
                        "alarm message will not make it as a page even if its type number is not "
                        "masked"),
         kMaskTitle, settings_.MailStrMask);
}

void AlarmMenus::PageStrAllowClicked() {
  prompt(QStringLiteral("Enter or edit a string of substrings separated by ';' that if found in an "
                        "alarm message will make it as a page even if its type number is masked"),
         kMaskTitle, settings_.MailStrAllow);
}

void AlarmMenus::AllowSoundsClicked() {
  if (m_.AllowSounds->isChecked()) {
    setMaskItemsEnabled(true);
  } else if (!m_.EnablePager->isChecked()) {
    // The mirror of the pager's rule: the masks are disabled only when the pager is off as well.
    setMaskItemsEnabled(false);
  }
}
