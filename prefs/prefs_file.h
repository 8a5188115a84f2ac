#pragma once
// The preferences file "PREFS": one text of 13 TAB-separated fields, no line
// end. Writing and reading are pure functions on text, so the format can be
// tested and fuzzed without a window or a disk.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Everything the file holds, as the preferences window shows it. The member
// defaults are the default file's values.
struct PrefsValues {
  int64_t speechVolume = 0;    // Slider1, 0..100
  int64_t signalVolume = 100;  // Slider2, 0..100
  int64_t clickVolume = 100;   // Slider3, 0..100
  int64_t successKey = 121;    // character code (y); 0 is no key
  int64_t failKey = 110;       // character code (n); 0 is no key
  bool successAll = false;     // CheckBox1
  bool failAll = false;        // CheckBox2
  // RadioButton1..4: NoPriorInformation, Range20To80, Refinement, Confirmation.
  std::array<bool, 4> method = {false, true, false, false};

  bool operator==(const PrefsValues&) const = default;
};

inline constexpr std::string_view kPrefsMagic = "PESTPREFS";
inline constexpr std::string_view kPrefsEndMark = "ENDOFFILE";

// The file's text: the 13 fields, each of the first twelve followed by a TAB.
std::string writePrefs(const PrefsValues& values);

// What a file's text sets: nothing when its first field is not "PESTPREFS";
// otherwise every value, a missing field reading as the empty text.
std::optional<PrefsValues> readPrefs(std::string_view text);

// The integer part (toward zero) of a field's number. Text too large for an
// integer saturates; text that is no number gives 0.
int64_t prefsInteger(std::string_view field);

// A volume as the sliders take it: the integer part, clamped to 0..100.
int64_t prefsVolume(std::string_view field);

// A key code: the integer part when it is a character (0..0x10FFFF, no
// surrogate), else 0, which stands for no key.
int64_t prefsKeyCode(std::string_view field);
bool isKeyCode(int64_t code);

// The key labels' text: "KEY =" and `blanks` blanks, then the key's name;
// no key shows no name.
std::string keyLabel(int64_t code, int blanks = 5);

}  // namespace orvane
