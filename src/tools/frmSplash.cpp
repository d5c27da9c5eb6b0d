/*
 * Builds the white start-up window and keeps bringing it to the front while it lives. The
 * constructor creates the child widgets inside one frame from positions in twips, converted to
 * pixels as they are placed, so Image1 already exists when ShowLogo is called. The built-in
 * picture goes in first and stays until ShowLogo has loaded another one successfully. The button
 * ends the program through the EndProgram member, read at the moment of the click, so a
 * replacement set after construction takes effect.
 */
#include "tools/frmSplash.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <array>

#include "platform/HostInfo.h"
#include "platform/Twips.h"
#include "tools/EndProgram.h"

namespace {

constexpr QSize kWindow(6600, 3900);  // twips

void place(QWidget *w, int x, int y, int width, int height) {
  w->setGeometry(Twips::toPx(QRect(x, y, width, height)));
}

QFont arial(double points) {
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(points);
  f.setBold(true);
  return f;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, double points) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setTextFormat(Qt::PlainText);
  l->setFont(arial(points));
  return l;
}

}  // namespace

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen), EndProgram(EndProgramNow) {
  setObjectName(QStringLiteral("frmSplash"));
  setWindowTitle(QStringLiteral("Lookout"));
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  resize(Twips::toPx(kWindow));

  Frame1 = new QFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFrameShape(QFrame::Box);
  // Leaves 120 twips free on each side: 6600 - 240 = 6360 wide and 3900 - 240 = 3660 high. The
  // positions below count from the frame's corner, not the window's.
  place(Frame1, 120, 120, kWindow.width() - 240, kWindow.height() - 240);

  Image1 = new QLabel(Frame1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setTextFormat(Qt::PlainText);
  // Stretches the picture to the label's square whatever its own shape, so a wide logo is
  // distorted, not cropped.
  Image1->setScaledContents(true);
  Image1->setPixmap(BuiltInPicture());
  place(Image1, 240, 240, 2280, 2280);

  // 1. Title and version.
  lblProductName = label(Frame1, "lblProductName", QStringLiteral("Lookout"), 27.75);
  lblProductName->setAlignment(Qt::AlignCenter);
  lblProductName->setWordWrap(true);
  place(lblProductName, 2760, 240, 3360, 960);

  lblPlatform = label(Frame1, "lblPlatform", QStringLiteral("Version:"), 15.75);
  place(lblPlatform, 2760, 1500, 1700, 420);

  lblVersion = label(Frame1, "lblVersion", HostInfo::VersionText(), 12);
  place(lblVersion, 4500, 1560, 1620, 360);

  Command1 = new QPushButton(QStringLiteral("CANCEL"), Frame1);
  Command1->setObjectName(QStringLiteral("Command1"));
  place(Command1, 4800, 2880, 1320, 420);
  // CANCEL ends the program at once.
  connect(Command1, &QPushButton::clicked, this, [this] {
    // Calling an empty std::function throws, so with EndProgram cleared the button does nothing.
    if (EndProgram) EndProgram(0);
  });

  // Keep the splash above the main window while start-up runs, but never
  // above a message box the operator has to answer.
  Timer1.setInterval(500);
  connect(&Timer1, &QTimer::timeout, this, [this] {
    if (QApplication::activeModalWidget() == nullptr) raise();
  });
  Timer1.start();

  // With no screen the window keeps its default position.
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect r = rect();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

bool frmSplash::ShowLogo(const QString &path) {
  if (path.isEmpty()) return false;
  QPixmap picture;
  // Loads into a local pixmap, so Image1 is touched only after success.
  if (!picture.load(path) || picture.isNull()) return false;
  Image1->setPixmap(picture);
  return true;
}

QPixmap frmSplash::BuiltInPicture() {
  // A small panel of channel cells, as the monitor shows them.
  constexpr int kSide = 152;
  QPixmap picture(kSide, kSide);
  picture.fill(QColor(0x20, 0x30, 0x60));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const std::array<QColor, 4> states = {QColor(0x00, 0xC0, 0x00), QColor(0xFF, 0xFF, 0x00),
                                        QColor(0xC0, 0xC0, 0xC0), QColor(0xFF, 0x40, 0x40)};
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 5; ++col) {
      // Gives a fixed pattern, the same at each start: row 1, column 2 is (3 + 14 + 2) % 4 = 3,
      // the last colour.
      const QColor c = states[static_cast<size_t>((row * 3 + col * 7 + row * col) % 4)];
      // The last cell starts at 16 + 4 * 25 = 116 and ends at 136, which leaves the same 16 pixels
      // free as on the left.
      p.fillRect(QRect(16 + col * 25, 16 + row * 25, 20, 20), c);
    }
  }
  p.setPen(QPen(Qt::white, 3));
  p.drawEllipse(QPoint(kSide / 2, kSide / 2), 60, 60);
  return picture;
}

void frmSplash::keyPressEvent(QKeyEvent *event) {
  // Key presses do nothing on the splash.
  event->accept();
}
