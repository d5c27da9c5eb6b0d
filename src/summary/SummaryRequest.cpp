/*
 * A modal dialog that edits a string it does not own: what the user types or picks goes straight
 * through the peer reference. Accepting therefore has nothing left to copy, and rejecting only has
 * to empty the string. The string must outlive the dialog.
 */
#include "summary/SummaryRequest.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Twips.h"

SummaryRequest::SummaryRequest(QWidget *mainWindow, QString &peer)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mainWindow_(mainWindow),
      peer_(peer) {
  setObjectName(QStringLiteral("SummaryRequest"));
  setWindowTitle(QStringLiteral("Get 24h Summary"));
  setModal(true);

  DetectedPeers = new QComboBox(this);
  DetectedPeers->setObjectName(QStringLiteral("DetectedPeers"));
  DetectedPeers->setEditable(true);
  // Enter in the edit field adds no entry, so the list holds only what SetPeers put there.
  DetectedPeers->setInsertPolicy(QComboBox::NoInsert);
  DetectedPeers->setMinimumContentsLength(24);
  OK_Button = new QPushButton(QStringLiteral("OK"), this);
  OK_Button->setObjectName(QStringLiteral("OK_Button"));
  OK_Button->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OK_Button);
  buttons->addWidget(CancelButton);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(DetectedPeers);
  layout->addLayout(buttons);

  // Typing, choosing or double-clicking an entry: the peer follows the text.
  connect(DetectedPeers, &QComboBox::editTextChanged, this,
          [this](const QString &text) { peer_ = text; });
  connect(DetectedPeers, &QComboBox::activated, this,
          [this] { peer_ = DetectedPeers->currentText(); });
  connect(OK_Button, &QPushButton::clicked, this, [this] { accept(); });
  connect(CancelButton, &QPushButton::clicked, this, &SummaryRequest::reject);
}

void SummaryRequest::SetPeers(const QStringList &sorted) {
  // Taken before clear(), which empties the edit field as well.
  const QString text = DetectedPeers->currentText();
  // Without the block, clear() and addItems() would fire editTextChanged and overwrite peer_ with
  // passing texts.
  const QSignalBlocker block(DetectedPeers);
  DetectedPeers->clear();
  DetectedPeers->addItems(sorted);
  DetectedPeers->setEditText(text);
}

void SummaryRequest::reject() {
  // Emptied before the base call ends exec(), so the code that resumes there already finds no
  // peer.
  peer_.clear();
  QDialog::reject();
}

bool SummaryRequest::event(QEvent *event) {
  // Placed anew at each activation, so the dialog follows a main window that has moved.
  if (event->type() == QEvent::WindowActivate && mainWindow_) {
    const QPoint at = mainWindow_->pos() + Twips::toPx(QPoint(1500, 1000));
    if (pos() != at) move(at);
  }
  return QDialog::event(event);
}
