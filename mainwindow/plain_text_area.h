#pragma once
// The text area control. Whatever comes from the clipboard, the X selection
// or a drop goes in as plain text, and data that holds no text inserts
// nothing: Qt's own insertion reads the first format of the data without
// asking whether there is one, and an empty clipboard or selection has none.
//
// Text goes in whole or not at all. Qt lays out a wrapped line again after
// every change to it, and the time grows with the square of the longest run
// in it that has no place to wrap: a line or a run longer than the limits
// below is refused, with a message that says why, so that the window keeps
// answering.

#include <QPlainTextEdit>
#include <QString>
#include <QStringView>

class QMimeData;

class PlainTextArea : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

  // The most characters an insertion may leave in one run without a place
  // where the line can wrap, and in one line (between two line breaks). A
  // key typed into a line at both limits lays it out again in about 50 ms
  // (bench/gui/paste_bench.cpp), far within a second on a loaded machine.
  static constexpr qsizetype kMaxRun = 5'000;
  static constexpr qsizetype kMaxLineLength = 100'000;
  // The most lines one insertion may hold: Qt takes about 3 microseconds to
  // add each, so that 20 MB of lines of 70 characters go in in about a
  // second, and no shorter lines take longer.
  static constexpr qsizetype kMaxLines = 300'000;

  // What an insertion would make too long: nothing, a run or a line, with
  // its length, or the text itself, with its lines.
  struct Overlong {
    enum class What { Nothing, Run, Line, Lines } what = What::Nothing;
    qsizetype length = 0;
    explicit operator bool() const { return what != What::Nothing; }
  };

  // `text` put between the rest of its line before it and after it: a line
  // or a run it would make or lengthen past the limits, or its own lines
  // when they are too many. Lines and runs the text does not reach are not
  // its doing and are not looked at.
  static Overlong overlong(QStringView before, QStringView text, QStringView after);

  // Why `text` may not go in at the cursor, in place of any selection, as
  // the operator reads it (`how`: "pasted" or "dropped"); empty when it may.
  QString refusal(const QString& text, const QString& how = QStringLiteral("pasted")) const;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void tell(const QString& title, const QString& why);

  // While a drop is handled; when it moves text within this area, where the
  // text was taken out and what, so that it goes back if it may not go in.
  bool dropping_ = false;
  bool movingWithin_ = false;
  int movedFrom_ = 0;
  QString moved_;
};
