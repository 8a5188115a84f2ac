#pragma once
// Small helpers the report tests share: temporary folders, file contents and
// answering a modal message box the way an operator would.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace reporttest {

inline QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
  return f.readAll();
}

// The path of a program on PATH, or empty.
inline QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// What `program` writes to its standard output.
inline QString run(const char* program, const QStringList& args) {
  QProcess p;
  p.start(tool(program), args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A report of 140 log lines that all look alike, over three pages: each
// page's first line marks the same ink, and the PDF is larger than any write
// that slips through before a disk is full.
inline QString longReport() {
  QStringList lines;
  for (int i = 1; i <= 140; ++i) lines << QString("%1  049.75  1.0   045.50  054.25").arg(i, 3, 10, QChar('0'));
  return lines.join('\r') + '\r';
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct ModalSeen {
  bool shown = false;
  QString text;
};

// Runs `action`; a modal box that it opens is noted and dismissed from a
// zero-delay timer, as an operator pressing its button would. The timer only
// fires inside the modal box's own event loop.
inline ModalSeen answeringModals(const std::function<void()>& action) {
  ModalSeen seen;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&seen] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    seen.shown = true;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) seen.text = box->text();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  poll.start();
  action();
  poll.stop();
  return seen;
}

}  // namespace reporttest
