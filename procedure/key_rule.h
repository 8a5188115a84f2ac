#pragma once
// Which released key is a response, and how the keys are shown to the
// operator. Kept apart from the window so the rule is checked case by case.

#include <QString>
#include <cstdint>

class QKeyEvent;

namespace orvane {

enum class KeyResponse { None, Success, Failure };

// The response key rule. With both all-keys flags off, a key that is both the
// success and the failure key records a failure; with both on, nothing is a
// response. Letter case is ignored, so Caps Lock does not stop a run.
KeyResponse classifyKey(const QString& key, int64_t successkey, int64_t failkey, bool successall,
                        bool failall);

// The one-character text of a key event: its own text, or for keys that have
// none in Qt the codes the rest of the program uses (arrows 28..31, Return and
// Enter 13, Tab 9, Backspace 8, Delete 127). Empty for keys without a
// character, such as Shift, and for command combinations (Ctrl, Alt or Meta
// held), which are never responses.
QString keyTextOf(const QKeyEvent& event);

// "Success = y     Failure = n", with "ANY" for a side whose all-keys flag is on.
QString keyAssignmentText(int64_t successkey, int64_t failkey, bool successall, bool failall);

}  // namespace orvane
