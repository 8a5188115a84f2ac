#pragma once
// The text area control. Whatever comes from the clipboard, the X selection
// or a drop goes in as plain text, and data that holds no text inserts
// nothing: Qt's own insertion reads the first format of the data without
// asking whether there is one, and an empty clipboard or selection has none.

#include <QPlainTextEdit>

class QMimeData;

class PlainTextArea : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};
