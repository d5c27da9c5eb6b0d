/*
 * Builds a fixed-size about box whose positions and sizes are written in twips and converted by
 * Twips::toPx. The constructor makes all the widgets as children of the dialog, so Qt deletes them
 * with it. One button closes the box; the other walks through a list of system information tools
 * until one starts.
 */
#include "tools/frmAbout.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "platform/Dialogs.h"
#include "platform/HostInfo.h"
#include "platform/Launcher.h"
#include "platform/Twips.h"

namespace {
QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &twips) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  // By default Qt guesses the format, and a text that looks like HTML would be rendered instead of
  // shown as written.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setGeometry(Twips::toPx(twips));
  return l;
}

// The line runs from 120 to 5520 twips, inside the dialog's width of 5700. The parent owns it, so
// callers can ignore the result.
QFrame *separator(QWidget *parent, int top) {
  auto *line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(Twips::toPx(QRect(120, top, 5400, 30)));
  return line;
}
}  // namespace

// The order of the list is the order of trying. It is built on the first call and lives until the
// program ends, so the returned reference stays valid.
const QStringList &frmAbout::SystemInfoTools() {
  static const QStringList tools{QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
                                 QStringLiteral("gnome-system-monitor")};
  return tools;
}

// The launcher may be null, but dialogs is kept as a reference and has to outlive the box.
frmAbout::frmAbout(QWidget *parent, Launcher *launcher, Dialogs &dialogs)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      launcher_(launcher),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("frmAbout"));
  // One title serves both the window caption and the large label, so the two cannot differ.
  const QString title = QApplication::applicationName().isEmpty()
                            ? QStringLiteral("Lookout")
                            : QApplication::applicationName();
  setWindowTitle(QStringLiteral("About ") + title);

  picIcon = new QLabel(this);
  picIcon->setObjectName(QStringLiteral("picIcon"));
  picIcon->setGeometry(Twips::toPx(QRect(240, 240, 540, 540)));
  picIcon->setPixmap(QApplication::windowIcon().pixmap(Twips::toPx(QSize(540, 540))));

  lblTitle = label(this, "lblTitle", title, QRect(1050, 240, 4400, 480));
  // Starts from a copy of the label's own font, so the family is kept and only size and weight
  // change.
  QFont big = lblTitle->font();
  big.setPointSizeF(14);
  big.setBold(true);
  lblTitle->setFont(big);
  lblVersion = label(this, "lblVersion", QStringLiteral("Version ") + HostInfo::VersionText(),
                     QRect(1050, 780, 4400, 225));
  lblDescription = label(this, "lblDescription",
                         QStringLiteral("Monitor and remote control for VoIP Gateways."),
                         QRect(1050, 1125, 4400, 700));
  separator(this, 1900);
  lblDisclaimer = label(this, "lblDisclaimer",
                        QStringLiteral("Warning: ... The controls on this aplication can act upon "
                                       "the Gateway properties, a wrong value may affect the "
                                       "traffic in unpredictable ways. "),
                        QRect(255, 2050, 3800, 900));
  separator(this, 3000);

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  // Makes Enter press this button.
  cmdOK->setDefault(true);
  cmdOK->setGeometry(Twips::toPx(QRect(4245, 2100, 1260, 345)));
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
  cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
  cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
  cmdSysInfo->setGeometry(Twips::toPx(QRect(4260, 2550, 1245, 345)));
  connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

  // No layout manages the widgets, so they would stay where they are if the window could be
  // resized.
  setFixedSize(Twips::toPx(QSize(5700, 3200)));
}

// Stops at the first tool the launcher reports as started. Without a launcher nothing is tried and
// the message appears at once.
void frmAbout::StartSysInfo() {
  for (const QString &tool : SystemInfoTools())
    if (launcher_ && launcher_->start(tool, {})) return;
  dialogs_.message(QStringLiteral("System Information Is Unavailable At This Time"));
}
