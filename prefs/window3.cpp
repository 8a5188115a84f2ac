#include "prefs/window3.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <array>

#include "engine/basic.h"
#include "mainwindow/control_table.h"
#include "prefs/window2.h"
#include "procedure/key_rule.h"

namespace {

QPointer<Window3> openWindow;

constexpr std::array<ControlSpec, 1> kControls{{
    {.name = "StaticText1", .kind = ControlKind::Label, .left = 20, .top = 14, .width = 308, .height = 61,
     .text = "PRESS ANY KEY TO SELECT IT", .font = {"Times", 24}, .alignment = Qt::AlignCenter,
     .multiline = true},
}};

// The character codes that the key names call LEFT, RIGHT, UP and DOWN.
constexpr int64_t kLeft = 28, kRight = 29, kUp = 30, kDown = 31;

constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

Window3::Window3(QWidget* parent) : QDialog(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  Layout();
  CreateControls();
}

Window3* Window3::instance() {
  if (!openWindow) openWindow = new Window3();
  return openWindow.data();
}

void Window3::Layout() {
  setWindowTitle(QStringLiteral("Select a key"));
  // A movable modal dialog: title bar only, no close, minimise or maximise button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(348, 81);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void Window3::CreateControls() { createControls(this, kControls); }

QLabel* Window3::StaticText1() const { return findChild<QLabel*>(QStringLiteral("StaticText1")); }

bool Window3::Event_KeyDown(const QString& key) {
  const int64_t code = orvane::Asc(key.toStdString());
  if (code == kLeft) return false;
  if (code == kRight) return false;
  if (code == kUp) return false;
  if (code == kDown) return false;
  Window2::instance()->selectedkey = code;
  close();
  return false;
}

void Window3::keyPressEvent(QKeyEvent* event) {
  // Every key is ours, Escape included: it is a key to capture, not a way out.
  event->accept();
  // The same key texts as the main window's response keys, so whatever is
  // captured here can be a response there. Escape may come without text.
  QString key = orvane::keyTextOf(*event);
  if (key.isEmpty() && event->key() == Qt::Key_Escape && !(event->modifiers() & kCommandModifiers))
    key = QString(QChar(27));
  // Keys with no character (a modifier alone, function keys, command
  // combinations) are not keys to capture: the window stays open.
  if (!key.isEmpty()) Event_KeyDown(key);
}

void Window3::closeEvent(QCloseEvent* event) {
  // A key is the only way out: a close request from the window system would
  // hand the preferences window no key at all.
  if (event->spontaneous()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
  if (event->isAccepted() && openWindow == this) openWindow = nullptr;
}
