#pragma once
// The words the program shows for a system error: Qt's text for it, which is
// the system's own, translated into the running locale where the system has
// a translation. Tests compare with this, never with an English literal, so
// they pass in any locale.

#include <QString>
#include <QtGlobal>

namespace errortest {

inline QString systemErrorText(int errnum) { return qt_error_string(errnum); }

}  // namespace errortest
