/*
 * Checks the pure rules behind response keys and the best-guess entry: which key counts as success
 * or failure, what text a key event gives, how the key assignment is shown, and which typed
 * guesses are read as numbers. Each test runs a table of cases through one function and compares
 * the result row by row, so a new rule is a new row.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <cmath>

#include "procedure/key_rule.h"
#include "procedure/window5.h"

using orvane::KeyResponse;

namespace {

// One row: the two assigned key codes, the two "any key" flags, the typed character and the
// response it must give.
struct RuleCase {
  int64_t successkey, failkey;
  bool successall, failall;
  const char* key;
  KeyResponse expected;
};

// With successall set, every key but the failure key counts as success; with failall set, every
// key but the success key counts as failure; with both set, nothing counts.
TEST(ResponseKeyRule, FollowsTheTable) {
  constexpr auto S = KeyResponse::Success;
  constexpr auto F = KeyResponse::Failure;
  constexpr auto N = KeyResponse::None;
  const RuleCase cases[] = {
      {121, 110, false, false, "y", S},
      {121, 110, false, false, "n", F},
      {121, 110, false, false, "x", N},
      {121, 110, false, false, "Y", S},  // letter case is ignored
      {121, 121, false, false, "y", F},  // equal keys record failures only
      {121, 110, true, false, "n", F},
      {121, 110, true, false, "x", S},
      {121, 110, true, false, "y", S},
      {121, 110, false, true, "y", S},
      {121, 110, false, true, "x", F},
      {121, 110, false, true, "n", F},
      {121, 110, true, true, "y", N},
      {121, 110, true, true, "x", N},
      {49, 48, false, false, "1", S},
      {49, 48, false, false, "0", F},
      {13, 32, false, false, "\r", S},
      {13, 32, false, false, " ", F},
      {121, 110, true, false, "", N},  // a key without a character is never a response
  };
  for (const RuleCase& c : cases) {
    // The streamed codes, flags and key name the failing row, since one test covers every case.
    EXPECT_EQ(orvane::classifyKey(QString::fromUtf8(c.key), c.successkey, c.failkey, c.successall, c.failall),
              c.expected)
        << c.successkey << "/" << c.failkey << " all " << c.successall << c.failall << " key '" << c.key << "'";
  }
}

// keyTextOf supplies a control character for keys whose events carry no text (arrows 28 to 31,
// Return and keypad Enter 13, Tab 9, Backspace 8, Delete 127), and gives empty text for a bare
// modifier or a Control chord.
TEST(ResponseKeyRule, KeyTextOfKeysWithoutQtText) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QString expected;
  };
  const Case cases[] = {
      {Qt::Key_Left, Qt::NoModifier, {}, QString(QChar(28))},
      {Qt::Key_Right, Qt::NoModifier, {}, QString(QChar(29))},
      {Qt::Key_Up, Qt::NoModifier, {}, QString(QChar(30))},
      {Qt::Key_Down, Qt::NoModifier, {}, QString(QChar(31))},
      {Qt::Key_Return, Qt::NoModifier, {}, QString(QChar(13))},
      {Qt::Key_Enter, Qt::KeypadModifier, {}, QString(QChar(13))},
      {Qt::Key_Tab, Qt::NoModifier, {}, QString(QChar(9))},
      {Qt::Key_Backspace, Qt::NoModifier, {}, QString(QChar(8))},
      {Qt::Key_Delete, Qt::NoModifier, {}, QString(QChar(127))},
      {Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"), QStringLiteral("y")},
      {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), QStringLiteral(" ")},
      {Qt::Key_Shift, Qt::ShiftModifier, {}, {}},
      {Qt::Key_C, Qt::ControlModifier, QString(QChar(3)), {}},  // a command, not a key
  };
  for (const Case& c : cases) {
    // Built as a release event, the kind the main window reads responses from.
    const QKeyEvent e(QEvent::KeyRelease, c.key, c.modifiers, c.text);
    EXPECT_EQ(orvane::keyTextOf(e), c.expected) << c.key;
  }
}

// Codes with a name are shown by it (ENTER, SPACE, TAB, DELETE, with both 8 and 127 as DELETE), an
// "all" flag as ANY, and any other code as its character.
TEST(KeyAssignmentText, NamesBothKeys) {
  struct Case {
    int64_t successkey, failkey;
    bool successall, failall;
    const char* expected;
  };
  const Case cases[] = {
      {121, 110, false, false, "Success = y     Failure = n"},
      {121, 110, true, false, "Success = ANY     Failure = n"},
      {121, 110, false, true, "Success = y     Failure = ANY"},
      {13, 110, false, false, "Success = ENTER     Failure = n"},
      {8, 127, false, false, "Success = DELETE     Failure = DELETE"},
      {32, 9, false, false, "Success = SPACE     Failure = TAB"},
      {49, 48, false, false, "Success = 1     Failure = 0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(orvane::keyAssignmentText(c.successkey, c.failkey, c.successall, c.failall).toStdString(),
              c.expected);
}

// A comma is taken as the decimal point and surrounding spaces are trimmed; negatives and values
// over 100 pass, while thousands separators, trailing letters, infinities, NaN and overflowing
// exponents give no value.
TEST(BestGuessText, OnlyFiniteNumbersAreRead) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"50", 50.0},         {"42.5", 42.5},     {"42,5", 42.5},     {" 47 ", 47.0},
      {"-5", -5.0},         {"110", 110.0},     {"", std::nullopt}, {"abc", std::nullopt},
      {"4x", std::nullopt}, {"1,234.5", std::nullopt},              {"inf", std::nullopt},
      {"nan", std::nullopt}, {"1e999", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Window5::readBestGuess(QString::fromUtf8(c.text)), c.expected) << "'" << c.text << "'";
}

}  // namespace
