#pragma once
// Answering the modal windows that START and the method buttons open, from
// inside their own event loops.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "procedure/window5.h"

// Runs `act` on the modal window once it shows (from a zero-delay timer, so
// it runs inside the modal window's own event loop).
inline void whenModal(std::function<void(QWidget*)> act, int tries = 50) {
  QTimer::singleShot(0, [act, tries] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      act(modal);
    } else if (tries > 0) {
      whenModal(act, tries - 1);
    }
  });
}

// Answers the best-guess window: types the guess and presses Return, or
// clicks "Cancel" when there is no guess.
inline void answerBestGuess(std::optional<QString> guess) {
  whenModal([guess](QWidget* modal) {
    auto* bestGuess = qobject_cast<Window5*>(modal);
    ASSERT_NE(bestGuess, nullptr);
    if (!guess) {
      bestGuess->PushButton2()->click();
      return;
    }
    QTest::keyClicks(bestGuess->EditField1(), *guess);
    QTest::keyClick(bestGuess->EditField1(), Qt::Key_Return);
  });
}
