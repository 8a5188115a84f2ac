/*
 * Turns the preference values into the PREFS text and back. writePrefs joins the magic word, three
 * volumes, two key codes and six flags, each followed by a TAB, then the end mark. readPrefs
 * checks field 1 against the magic word and parses fields 2 to 12 through prefsVolume,
 * prefsKeyCode and flagOn. Out-of-range or non-numeric text therefore becomes a clamped value or 0
 * instead of a failure. prefsInteger is the one number parser beneath volumes and key codes.
 */
#include "prefs/prefs_file.h"

#include <cmath>
#include <limits>

#include "engine/basic.h"

namespace orvane {

namespace {

constexpr std::string_view kTab = "\t";

// Flags are written as "1" or "0", which flagOn reads back exactly.
std::string flagText(bool on) { return on ? "1" : "0"; }

// The framework's string equality with "1": anything else is off.
bool flagOn(std::string_view field) { return field == "1"; }

std::string numberText(int64_t value) { return Str(static_cast<double>(value)); }

}  // namespace

std::string writePrefs(const PrefsValues& v) {
  std::string out;
  const std::string fields[] = {
      std::string(kPrefsMagic),   numberText(v.speechVolume), numberText(v.signalVolume),
      numberText(v.clickVolume),  numberText(v.successKey),   numberText(v.failKey),
      flagText(v.successAll),     flagText(v.failAll),        flagText(v.method[0]),
      flagText(v.method[1]),      flagText(v.method[2]),      flagText(v.method[3]),
  };
  // Every field, the last flag included, gets a trailing TAB, so the end mark is field 13 as
  // readPrefs counts them.
  for (const std::string& f : fields) out += f + std::string(kTab);
  out += kPrefsEndMark;
  return out;
}

int64_t prefsInteger(std::string_view field) {
  // Truncation goes toward zero: "42.9" gives 42 and "-3.7" gives -3. Infinities pass the NaN test
  // and fall to the saturating checks below.
  const double x = std::trunc(CDbl(field));
  if (std::isnan(x)) return 0;
  // 2^63 is exactly representable; anything at or beyond it saturates instead
  // of overflowing the conversion.
  constexpr double kLimit = 9223372036854775808.0;
  if (x >= kLimit) return std::numeric_limits<int64_t>::max();
  // -2^63 itself passes this test and converts exactly to the int64_t minimum.
  if (x < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

int64_t prefsVolume(std::string_view field) {
  const int64_t v = prefsInteger(field);
  // For example "150" gives 100, "-5" gives 0 and "37.8" gives 37.
  return v < 0 ? 0 : v > 100 ? 100 : v;
}

bool isKeyCode(int64_t code) {
  // Unicode scalar values only: 0xD800 through 0xDFFF and anything above 0x10FFFF are rejected, so
  // 0xD800 gives false.
  return code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

int64_t prefsKeyCode(std::string_view field) {
  const int64_t code = prefsInteger(field);
  return isKeyCode(code) ? code : 0;
}

std::string keyLabel(int64_t code, int blanks) {
  // A negative blank count is taken as 0.
  std::string out = "KEY =" + std::string(static_cast<size_t>(blanks < 0 ? 0 : blanks), ' ');
  // Code 0 appends no name, so the label ends in blanks only.
  if (code != 0 && isKeyCode(code)) out += keyname(code);
  return out;
}

std::optional<PrefsValues> readPrefs(std::string_view text) {
  // Fields are numbered from 1, as the comparison of field(1) with the magic word shows.
  auto field = [text](int k) { return NthField(text, kTab, k); };
  if (field(1) != kPrefsMagic) return std::nullopt;
  PrefsValues v;
  v.speechVolume = prefsVolume(field(2));
  v.signalVolume = prefsVolume(field(3));
  v.clickVolume = prefsVolume(field(4));
  v.successKey = prefsKeyCode(field(5));
  v.failKey = prefsKeyCode(field(6));
  v.successAll = flagOn(field(7));
  v.failAll = flagOn(field(8));
  // Fields 9 to 12 map to method[0] to method[3]; several or none may be on, and they are kept as
  // stored.
  for (int i = 0; i < 4; ++i) v.method[static_cast<size_t>(i)] = flagOn(field(9 + i));
  // Field 13, the end mark, is not read: a line end after it changes nothing.
  return v;
}

}  // namespace orvane
