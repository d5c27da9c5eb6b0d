/*
 * Asks for a password in a modal dialog and hands back the typed text, or nothing when it was not
 * confirmed. Ask() empties the text box, waits in exec() until the dialog ends, and then relies on
 * LoginSucceeded, which the button handlers set. The box is emptied again before the answer is
 * returned, so the reused dialog does not carry a text over to the next call.
 */
#include "tools/frmLogin.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

#include "platform/Twips.h"

namespace {

// Password characters show as "*" whatever the desktop style prefers.
class StarPasswordStyle : public QProxyStyle {
 public:
  // Qt expects the character's code as the int result. Other hints go on to the underlying style.
  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *returnData) const override {
    if (hint == QStyle::SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

constexpr QSize kSize(3840, 1530);

}  // namespace

frmLogin::frmLogin(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QStringLiteral("Password"));
  setModal(true);
  setFixedSize(Twips::toPx(kSize));

  lblLabels[0] = new QLabel(QStringLiteral("Enter the  \"Enable\""), this);
  lblLabels[0]->setObjectName(QStringLiteral("lblLabels(0)"));
  lblLabels[0]->setTextFormat(Qt::PlainText);
  lblLabels[0]->setGeometry(Twips::toPx(QRect(105, 120, 3600, 270)));

  lblLabels[1] = new QLabel(QStringLiteral("&Password:"), this);
  lblLabels[1]->setObjectName(QStringLiteral("lblLabels(1)"));
  lblLabels[1]->setGeometry(Twips::toPx(QRect(105, 555, 1080, 270)));

  txtUserName = new QLineEdit(this);
  txtUserName->setObjectName(QStringLiteral("txtUserName"));
  txtUserName->hide();

  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  auto *star = new StarPasswordStyle;
  // setStyle() does not take ownership, so the dialog has to. As a later child than txtPassword,
  // the style is also deleted after the box that uses it.
  star->setParent(this);
  txtPassword->setStyle(star);
  txtPassword->setEchoMode(QLineEdit::Password);
  txtPassword->setGeometry(Twips::toPx(QRect(1290, 525, 2325, 345)));
  // The buddy makes Alt+P on the label move the focus into the password box.
  lblLabels[1]->setBuddy(txtPassword);

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);
  cmdOK->setGeometry(Twips::toPx(QRect(495, 1020, 1140, 390)));

  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setGeometry(Twips::toPx(QRect(2100, 1020, 1140, 390)));

  // Esc and the window's close button reject, as Cancel does.
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    // Set before accept(), which ends the exec() that Ask() is waiting in.
    LoginSucceeded = true;
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    LoginSucceeded = false;
    reject();
  });
  connect(this, &QDialog::rejected, this, [this] { LoginSucceeded = false; });
}

std::optional<QString> frmLogin::Ask() {
  // Clears the result of an earlier call, so only a click on OK in this round can count.
  LoginSucceeded = false;
  txtPassword->setText(QString());
  placeBesideMainWindow();
  txtPassword->setFocus();
  exec();
  std::optional<QString> typed;
  // OK with an empty box gives an empty string, which callers can tell from the missing value
  // after Cancel.
  if (LoginSucceeded) typed = txtPassword->text();
  // setText drops the box's undo history with its text.
  txtPassword->setText(QString());
  return typed;
}

bool frmLogin::event(QEvent *e) {
  // Repeated on each activation, so the dialog follows a main window that has moved; a place the
  // operator dragged it to is given up as well.
  if (e->type() == QEvent::WindowActivate) placeBesideMainWindow();
  return QDialog::event(e);
}

void frmLogin::placeBesideMainWindow() {
  if (!mainWindow_) return;
  // For a top-level window, pos() and move() both include the frame, so the distance is measured
  // between the outer corners.
  move(mainWindow_->pos() + Twips::toPx(QPoint(1500, 1000)));
}
