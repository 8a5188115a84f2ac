/*
 * Turns a key event into the one-character text the program compares. From that text and the four
 * key preferences it decides whether the key is a success, a failure or no response. It also
 * builds the line that shows the operator which keys are assigned.
 */
#include "procedure/key_rule.h"

#include <QKeyEvent>

#include "engine/basic.h"

namespace orvane {

namespace {

// Compares without regard to case against the text Chr gives for the code, so a failkey of 'n'
// matches both 'n' and 'N'. When Chr gives an empty text, nothing matches.
bool isKey(const QString& key, int64_t code) {
  const QString text = QString::fromStdString(Chr(code));
  return !text.isEmpty() && key.compare(text, Qt::CaseInsensitive) == 0;
}

QString sideName(int64_t code, bool all) {
  return all ? QStringLiteral("ANY") : QString::fromStdString(keyname(code));
}

}  // namespace

// The order settles overlapping cases. Empty text, or both all-keys flags on, gives None first.
// With only successall on, the failure key is the one exception: with failkey 'n', key 'x' gives
// Success and 'n' gives Failure. failall mirrors this.
KeyResponse classifyKey(const QString& key, int64_t successkey, int64_t failkey, bool successall,
                        bool failall) {
  if (key.isEmpty()) return KeyResponse::None;
  if (successall && failall) return KeyResponse::None;
  if (successall) return isKey(key, failkey) ? KeyResponse::Failure : KeyResponse::Success;
  if (failall) return isKey(key, successkey) ? KeyResponse::Success : KeyResponse::Failure;
  // The failure test comes second and wins when both keys are the same.
  if (isKey(key, failkey)) return KeyResponse::Failure;
  if (isKey(key, successkey)) return KeyResponse::Success;
  return KeyResponse::None;
}

QString keyTextOf(const QKeyEvent& event) {
  // Command combinations are dropped before the key is looked at, so Ctrl+Y never matches a
  // success key of 'y'.
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
  switch (event.key()) {
    case Qt::Key_Left: return QString(QChar(28));
    case Qt::Key_Right: return QString(QChar(29));
    case Qt::Key_Up: return QString(QChar(30));
    case Qt::Key_Down: return QString(QChar(31));
    case Qt::Key_Return:
    case Qt::Key_Enter: return QString(QChar(13));
    case Qt::Key_Tab: return QString(QChar(9));
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Delete: return QString(QChar(127));
    // Other keys use Qt's own text, which may be empty. With Shift held it may be 'Y' for y, which
    // the case-blind match in classifyKey still takes as 'y'.
    default: return event.text();
  }
}

QString keyAssignmentText(int64_t successkey, int64_t failkey, bool successall, bool failall) {
  return QStringLiteral("Success = ") + sideName(successkey, successall) +
         QStringLiteral("     Failure = ") + sideName(failkey, failall);
}

}  // namespace orvane
