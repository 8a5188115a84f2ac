#include "mainwindow/plain_text_area.h"

#include <QMimeData>

bool PlainTextArea::canInsertFromMimeData(const QMimeData* source) const {
  return !isReadOnly() && source && source->hasText();
}

// Every paste and every drop arrives here, so the base class's insertion,
// which the empty data would crash, is never reached.
void PlainTextArea::insertFromMimeData(const QMimeData* source) {
  if (!canInsertFromMimeData(source)) return;
  const QString text = source->text();
  if (text.isEmpty()) return;
  insertPlainText(text);
  ensureCursorVisible();
}
