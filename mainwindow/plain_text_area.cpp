#include "mainwindow/plain_text_area.h"

#include <QDropEvent>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>

namespace {

using Overlong = PlainTextArea::Overlong;
using What = Overlong::What;

// Where QTextCursor::insertText starts a new line ("\r\n" is one).
bool endsLine(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
         c == QChar(0xFDD1);
}

// The layout ends every run at a space it may wrap at; a no-break space is none.
bool wrapsAt(QChar c) { return c.isSpace() && c.decompositionTag() != QChar::NoBreak; }

// Qt's layout keeps Korean syllables together (Korean wraps at spaces); the
// boundary finder does not, so a break it finds beside Hangul is not counted.
bool hangul(QChar c) { return c.script() == QChar::Script_Hangul; }

// The end of the run from `start` to `end` without the spaces that close it:
// they hang past the end of the line and do not count.
qsizetype endOfRun(QStringView text, qsizetype start, qsizetype end) {
  while (end > start && wrapsAt(text[end - 1])) --end;
  return end;
}

// The first run of `stretch` (text with no space in it to wrap at) that
// reaches into [from, to) and is longer than the limit: its length, or 0.
// The runs are cut where the line-breaking rules the layout follows allow.
qsizetype overlongRun(QStringView stretch, qsizetype from, qsizetype to) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, stretch);
  qsizetype start = 0;
  for (;;) {
    qsizetype at = finder.toNextBoundary();
    if (at < 0 || at > stretch.size()) at = stretch.size();
    const bool end = at == stretch.size();
    if (!end && (hangul(stretch[at - 1]) || hangul(stretch[at]))) continue;
    const qsizetype last = endOfRun(stretch, start, at);
    if (last - start > PlainTextArea::kMaxRun && start < to && last > from) return last - start;
    if (end) return 0;
    start = at;
  }
}

// One line as the insertion would leave it; [from, to) is what went in.
Overlong overlongIn(QStringView line, qsizetype from, qsizetype to) {
  if (from >= to) return {};
  if (line.size() > PlainTextArea::kMaxLineLength) return {What::Line, line.size()};
  if (line.size() <= PlainTextArea::kMaxRun) return {};
  // Only a stretch between spaces longer than a run may be is looked into.
  qsizetype start = 0;
  for (qsizetype i = 1; i <= line.size(); ++i) {
    if (i < line.size() && !(wrapsAt(line[i - 1]) && !wrapsAt(line[i]))) continue;
    const qsizetype last = endOfRun(line, start, i);
    if (last - start > PlainTextArea::kMaxRun && start < to && last > from) {
      if (const qsizetype run = overlongRun(line.sliced(start, i - start), from - start, to - start)) {
        return {What::Run, run};
      }
    }
    start = i;
  }
  return {};
}

// How many lines the text starts after its first.
qsizetype lineBreaks(QStringView text) {
  qsizetype breaks = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!endsLine(text[i])) continue;
    if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
    ++breaks;
  }
  return breaks;
}

}  // namespace

Overlong PlainTextArea::overlong(QStringView before, QStringView text, QStringView after) {
  qsizetype lineStart = 0;
  qsizetype lines = 1;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !endsLine(text[i])) continue;
    const bool first = lineStart == 0;
    const bool last = i == text.size();
    const QStringView piece = text.sliced(lineStart, i - lineStart);
    Overlong found;
    if (first || last) {
      // The first and the last line pasted join the text beside the cursor.
      QString line;
      line.reserve((first ? before.size() : 0) + piece.size() + (last ? after.size() : 0));
      if (first) line += before;
      line += piece;
      if (last) line += after;
      const qsizetype from = first ? before.size() : 0;
      found = overlongIn(line, from, from + piece.size());
    } else {
      found = overlongIn(piece, 0, piece.size());
    }
    if (found) return found;
    if (last) break;
    if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
    lineStart = i + 1;
    if (++lines > kMaxLines) return {What::Lines, lines + lineBreaks(text.sliced(lineStart))};
  }
  return {};
}

QString PlainTextArea::refusal(const QString& text, const QString& how) const {
  const QTextCursor cursor = textCursor();
  QTextCursor start = cursor;
  start.setPosition(cursor.selectionStart());
  QTextCursor end = cursor;
  end.setPosition(cursor.selectionEnd());
  const QString startLine = start.block().text();
  const QString endLine = end.block().text();
  const Overlong found = overlong(QStringView(startLine).first(start.positionInBlock()), text,
                                  QStringView(endLine).sliced(end.positionInBlock()));
  if (!found) return {};
  const QLocale locale;
  if (found.what == What::Lines) {
    return QStringLiteral(
               "The text was not %1: it has %2 lines. This text area takes at most %3 lines at a "
               "time, so that it keeps answering.")
        .arg(how, locale.toString(found.length), locale.toString(kMaxLines));
  }
  if (found.what == What::Run) {
    return QStringLiteral(
               "The text was not %1: it would make a run of %2 characters with no space or other "
               "place where the line can wrap. This text area takes at most %3 characters in such "
               "a run, so that it keeps answering.")
        .arg(how, locale.toString(found.length), locale.toString(kMaxRun));
  }
  return QStringLiteral(
             "The text was not %1: it would make a line of %2 characters. This text area takes at "
             "most %3 characters in one line (from one line break to the next), so that it keeps "
             "answering.")
      .arg(how, locale.toString(found.length), locale.toString(kMaxLineLength));
}

bool PlainTextArea::canInsertFromMimeData(const QMimeData* source) const {
  return !isReadOnly() && source && source->hasText();
}

// Every paste and every drop arrives here, so the base class's insertion,
// which the empty data would crash, is never reached.
void PlainTextArea::insertFromMimeData(const QMimeData* source) {
  if (!canInsertFromMimeData(source)) return;
  const QString text = source->text();
  if (text.isEmpty()) return;
  const QString why = refusal(text, dropping_ ? QStringLiteral("dropped") : QStringLiteral("pasted"));
  if (!why.isEmpty()) {
    if (movingWithin_) {
      // The drop has taken the text out already: it goes back, selected again.
      QTextCursor back(document());
      back.setPosition(movedFrom_);
      back.insertText(moved_);
      back.setPosition(movedFrom_, QTextCursor::KeepAnchor);
      setTextCursor(back);
    }
    tell(dropping_ ? QStringLiteral("Drop") : QStringLiteral("Paste"), why);
    return;
  }
  insertPlainText(text);
  ensureCursorVisible();
}

void PlainTextArea::dropEvent(QDropEvent* event) {
  dropping_ = true;
  const QTextCursor selection = textCursor();
  // Qt's own drop takes a selection dragged from this area out before it
  // inserts the data, when the drag moves it.
  movingWithin_ = event->source() == viewport() && event->dropAction() == Qt::MoveAction &&
                  selection.hasSelection();
  if (movingWithin_) {
    movedFrom_ = selection.selectionStart();
    // Its characters as they stand: a fragment's plain text would turn each
    // no-break space into a plain one when it goes back.
    moved_ = selection.selectedText();
  }
  QPlainTextEdit::dropEvent(event);
  dropping_ = movingWithin_ = false;
  moved_.clear();
}

// Shown once the paste or the drop has returned, and without a nested event
// loop: a drop's handler must not wait for the operator.
void PlainTextArea::tell(const QString& title, const QString& why) {
  QMetaObject::invokeMethod(
      this,
      [this, title, why] {
        auto* box = new QMessageBox(QMessageBox::Warning, title, why, QMessageBox::Ok, window());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
      },
      Qt::QueuedConnection);
}
