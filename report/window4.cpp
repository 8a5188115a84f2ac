/*
 * Runs the output window: one shared instance, kept in openWindow, built on demand, deleted when
 * closed and rebuilt on the next request. Print and Save both take the text area's raw text,
 * including any edits made after Print/Save filled it. Print hands it with the area's font to
 * printReportText, and Save writes it as UTF-8 through saveOrWarn. The printer and save-path
 * choosers are static, so a chooser set by a test holds for every window until it is replaced by
 * an empty one, which brings the dialogs back.
 */
#include "report/window4.h"

#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>

#include "app/file_types.h"
#include "app/regular_file.h"
#include "mainwindow/control_table.h"
#include "report/report_dialogs.h"
#include "report/report_printing.h"

namespace {

// Becomes null by itself once the window is deleted, so a stale pointer is never handed out.
QPointer<Window4> openWindow;
Window4::PrinterChooser printerChooser;
Window4::SavePathChooser savePathChooser;

constexpr FontSpec kCourier12{.family = "Courier", .size = 12};
constexpr FontSpec kTimes12{.family = "Times", .size = 12};

// Each name here must match the string its accessor looks up with findChild; a renamed entry makes
// that accessor return nullptr.
constexpr ControlSpec kControls[] = {
    {.name = "EditField1", .kind = ControlKind::TextArea, .left = 0, .top = 0, .width = 550,
     .height = 480, .text = "", .font = kCourier12},
    {.name = "PushButton1", .kind = ControlKind::PushButton, .left = 562, .top = 14, .width = 69,
     .height = 20, .text = "Print", .font = kTimes12},
    {.name = "PushButton2", .kind = ControlKind::PushButton, .left = 562, .top = 46, .width = 69,
     .height = 20, .text = "Save", .font = kTimes12},
    {.name = "PushButton3", .kind = ControlKind::PushButton, .left = 562, .top = 78, .width = 69,
     .height = 20, .text = "Close", .font = kTimes12},
};

// The text area's text as it stands, for Save and Print alike: each line
// break becomes "\n" and every other character stays, where toPlainText()
// would also turn each no-break space into a plain one.
QString textAsItStands(const QPlainTextEdit& area) {
  // toRawText keeps each no-break space; line breaks arrive as U+2029 or U+2028 and are rewritten
  // in the loop below.
  QString text = area.document()->toRawText();
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  }
  return text;
}

}  // namespace

Window4::Window4(QWidget* parent) : QWidget(parent) {
  // Closing deletes the window, which is why existing() and instance() look again on every call.
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
}

Window4* Window4::existing() {
  // A closed window waits for its deletion; it is no longer the open one.
  if (openWindow && openWindow->isHidden()) {
    // Between close() and the actual deletion the QPointer is still set; dropping it here lets
    // instance() build a fresh window instead of returning one that is about to go away.
    openWindow->deleteLater();
    openWindow = nullptr;
  }
  return openWindow.data();
}

Window4* Window4::instance() {
  if (!existing()) {
    // Built without a parent, so it is a top-level window of its own beside the main window.
    openWindow = new Window4();
    openWindow->show();
  }
  return openWindow.data();
}

void Window4::bringToFront() {
  // Only the minimised bit is cleared, so a maximised window comes back maximised.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void Window4::Layout() {
  // An ordinary document window without a close button: only "Close" closes it.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  setWindowTitle(QStringLiteral("Output"));
  resize(640, 480);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
}

void Window4::CreateControls() {
  // No layout manager: the text area keeps its size when the window is resized.
  createControls(this, kControls);
  connect(PushButton1(), &QPushButton::clicked, this, &Window4::PushButton1_Action);
  connect(PushButton2(), &QPushButton::clicked, this, &Window4::PushButton2_Action);
  connect(PushButton3(), &QPushButton::clicked, this, &Window4::PushButton3_Action);
}

QPlainTextEdit* Window4::EditField1() const {
  return findChild<QPlainTextEdit*>(QStringLiteral("EditField1"));
}
QPushButton* Window4::PushButton1() const {
  return findChild<QPushButton*>(QStringLiteral("PushButton1"));
}
QPushButton* Window4::PushButton2() const {
  return findChild<QPushButton*>(QStringLiteral("PushButton2"));
}
QPushButton* Window4::PushButton3() const {
  return findChild<QPushButton*>(QStringLiteral("PushButton3"));
}

void Window4::setPrinterChooser(PrinterChooser chooser) { printerChooser = std::move(chooser); }
void Window4::setSavePathChooser(SavePathChooser chooser) { savePathChooser = std::move(chooser); }

void Window4::PushButton1_Action() {
  QPrinter printer(QPrinter::HighResolution);
  // A test's chooser fills the printer in place of the dialog; false from either means nothing is
  // printed.
  const bool chosen = printerChooser ? printerChooser(printer) : orvane::showPrinterDialog(printer);
  if (!chosen) return;
  QString error;
  if (!orvane::printReportText(printer, textAsItStands(*EditField1()), EditField1()->font(), &error)) {
    const QString file = printer.outputFileName();
    // Printing to a file names the file; otherwise the printer's name is shown, followed by
    // printReportText's reason.
    QMessageBox::warning(this, QStringLiteral("Print"),
                         QStringLiteral("Printing failed: the report could not be printed to \"%1\".\n\n%2")
                             .arg(file.isEmpty() ? printer.printerName() : QDir::toNativeSeparators(file), error));
  }
}

void Window4::PushButton2_Action() {
  const QString filter = FileTypes::dialogFilter(QStringLiteral("application/rtf"));
  const QString defaultName = QStringLiteral("Untitled.rtf");
  const QString path = savePathChooser ? savePathChooser(this, filter, defaultName)
                                       : orvane::showSaveDialog(this, filter, defaultName);
  // An empty path means the choice was cancelled, and nothing is written.
  if (path.isEmpty()) return;
  // The bytes written are the text as it stands, in UTF-8, the same text Print uses.
  saveOrWarn(this, QStringLiteral("Save"), QStringLiteral("The report"), path,
             textAsItStands(*EditField1()).toUtf8());
}

// Because of WA_DeleteOnClose this also deletes the window.
void Window4::PushButton3_Action() { close(); }
