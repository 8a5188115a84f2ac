#pragma once
// Checks shared by the table tests of every window: a control's font as the
// design names it, and the tab order among the controls of one parent.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace designcheck {

// `family` nullptr is the interface font; `size` 0 keeps that font's size,
// any other size is in pixels.
inline void expectFont(const QFont& f, const char* family, int size, bool bold, bool italic, bool underline) {
  const QFont interfaceFont = QApplication::font();
  EXPECT_EQ(f.family(), family ? QString::fromUtf8(family) : interfaceFont.family());
  if (size > 0) EXPECT_EQ(f.pixelSize(), size);
  else EXPECT_EQ(f.pointSizeF(), interfaceFont.pointSizeF());
  EXPECT_EQ(f.bold(), bold);
  EXPECT_EQ(f.italic(), italic);
  EXPECT_EQ(f.underline(), underline);
}

// The names of `first` and its siblings in focus-chain order, from `first` on.
inline QStringList tabOrderFrom(QWidget* first) {
  QStringList chain;
  QWidget* c = first;
  for (int guard = 0; guard < 500; ++guard) {
    if (c->parentWidget() == first->parentWidget()) chain << c->objectName();
    c = c->nextInFocusChain();
    if (c == first) break;
  }
  return chain;
}

}  // namespace designcheck
