/*
 * Shows each dialog modally and turns its outcome into a plain value: nothing for a message, a
 * bool for a question, an optional string for prompts and files. Both text prompts share prompt(),
 * which differs between them in echo mode and default text. An empty optional means the user
 * cancelled.
 */
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// A message box's title: the one given, or the application's name.
QString titleOr(const QString &title) {
  return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

// Switches labels that already exist in the dialog, so it must run after setLabelText(). Without
// it QLabel guesses the format and would render a prompt such as "<b>x</b>" as bold text.
void makeLabelsPlain(QWidget &dialog) {
  const auto labels = dialog.findChildren<QLabel *>();
  for (QLabel *label : labels) label->setTextFormat(Qt::PlainText);
}

}  // namespace

QtDialogs::QtDialogs(QWidget *parent) : parent_(parent) {}

void QtDialogs::message(const QString &text, const QString &title) {
  QMessageBox box(QMessageBox::NoIcon, titleOr(title), QString(), QMessageBox::Ok, parent_);
  // The box is built with an empty text and gets the real one after the format is fixed, so markup
  // in it is never interpreted.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.exec();
}

bool QtDialogs::yesNo(const QString &text, const QString &title) {
  QMessageBox box(QMessageBox::Question, titleOr(title), QString(),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.setDefaultButton(QMessageBox::Yes);
  // Enter means Yes through the default button; any result other than Yes counts as false.
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::prompt(const QString &prompt, const QString &title,
                                         const QString &defaultText, bool hidden) {
  QInputDialog dialog(parent_);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(titleOr(title));
  dialog.setLabelText(prompt);
  dialog.setTextValue(defaultText);
  dialog.setTextEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
  makeLabelsPlain(dialog);
  // Cancelling gives nullopt, while accepting an empty field gives an engaged optional holding an
  // empty string. Callers must keep the two apart.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

std::optional<QString> QtDialogs::input(const QString &promptText, const QString &title,
                                        const QString &defaultText) {
  return prompt(promptText, title, defaultText, false);
}

std::optional<QString> QtDialogs::password(const QString &promptText, const QString &title) {
  return prompt(promptText, title, QString(), true);
}

std::optional<QString> QtDialogs::openFile(const QString &title, const QString &filter,
                                           const QString &startPath) {
  const QString path = QFileDialog::getOpenFileName(parent_, title, startPath, filter);
  // Qt reports a cancelled file dialog as an empty path.
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<QString> QtDialogs::saveFile(const QString &title, const QString &filter,
                                           const QString &startPath) {
  const QString path = QFileDialog::getSaveFileName(parent_, title, startPath, filter);
  if (path.isEmpty()) return std::nullopt;
  return path;
}
