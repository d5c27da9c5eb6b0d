/*
 * Asks before certain channel commands and before the main window closes. The constructor hands
 * confirmCommand2() and confirmClose() to the session and the window as callbacks, and both treat
 * an empty question as leave to go ahead. questionFor() words the command questions from the
 * marked channels, the Truncate box and the phone number.
 */
#include "main_window/aids/ConfirmationsAid.h"

#include <QCheckBox>
#include <QLineEdit>

#include "gateway_view/ChannelActions.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "operator_aids/Confirmation.h"
#include "platform/Dialogs.h"

namespace {
// Both "X" and "x" count as a mark; a caption with anything more in it does not.
bool isMarked(const QString &caption) { return caption.compare(u"X", Qt::CaseInsensitive) == 0; }
}  // namespace

ConfirmationsAid::ConfirmationsAid(MonitorMain &window, MonitorSession &session, Dialogs &dialogs,
                                   const AidsChoices &choices)
    : w_(window), session_(session), dialogs_(dialogs), choices_(choices) {
  // A refused password is said in words, not only by the red "E".
  connect(
      &session_.ack(), &AckIndicator::changed, this, [this](const QString &caption, Colour back) {
        // Caption and colour must both match, so an "E" in another colour brings no message.
        if (choices_.confirm && caption == QLatin1String("E") && back == colours::Red)
          dialogs_.message(
              QStringLiteral("The relay refused the password: privileged commands stay locked."));
      });
  session_.ConfirmCommand2 = [this](int i) { return confirmCommand2(i); };
  w_.CloseAllowed = [this] { return confirmClose(); };
}

ConfirmationsAid::~ConfirmationsAid() {
  // Both callbacks hold this object's address and must not be called once it is gone.
  session_.ConfirmCommand2 = nullptr;
  w_.CloseAllowed = nullptr;
}

std::vector<int> ConfirmationsAid::markedChannels() const {
  std::vector<int> marked;
  for (const auto &[ch, cell] : session_.table().cells())
    if (isMarked(cell.Sh_State.caption)) marked.push_back(ch);
  return marked;
}

QString ConfirmationsAid::questionFor(int i) const {
  if (!choices_.confirm) return {};
  switch (i) {
    case ChannelActions::kBusyout:
    case ChannelActions::kUnbusy: {
      const std::vector<int> marked = markedChannels();
      if (marked.empty()) return {};  // the classic beep says so
      // Decided before the Truncate box is read, since hard or soft matters only to a busy-out.
      if (i == ChannelActions::kUnbusy) return confirmation::returnToService(marked);
      switch (w_.Truncate->checkState()) {
        case Qt::Unchecked:
          return confirmation::busyOut(marked, confirmation::HardSoft::Soft);
        case Qt::Checked:
          return confirmation::busyOut(marked, confirmation::HardSoft::Hard);
        // What remains is the partly checked state, which gets a wording of its own.
        default:
          return confirmation::busyOut(marked, confirmation::HardSoft::HalfChecked);
      }
    }
    case ChannelActions::kStart: {
      const QString number = w_.PhNumber->text().trimmed();
      // A field holding only blanks counts as no number, so nothing is asked.
      return number.isEmpty() ? QString() : confirmation::testCall(number);
    }
    default:
      return {};
  }
}

bool ConfirmationsAid::confirmCommand2(int i) {
  const QString question = questionFor(i);
  // The dialog opens only when there is a question; answering no gives false, which refuses the
  // command.
  return question.isEmpty() || dialogs_.yesNo(question, QStringLiteral("Confirm"));
}

bool ConfirmationsAid::confirmClose() {
  if (!choices_.confirm) return true;
  // The privileged and recording states alone decide whether closing needs a question.
  const QString question =
      confirmation::close(session_.switches().privileged(), session_.switches().recording());
  return question.isEmpty() || dialogs_.yesNo(question, QStringLiteral("Close"));
}
