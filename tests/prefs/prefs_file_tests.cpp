/*
 * Checks the PREFS text format. writePrefs turns PrefsValues into one tab-separated line from the
 * magic word to an end mark, and readPrefs parses text back, giving nullopt when the magic word is
 * wrong. The tests pin the default line byte for byte, round trips, how each field is read, the
 * clamping of volumes and key codes, and the labels keyLabel builds for key codes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "prefs/prefs_file.h"

namespace {

using orvane::PrefsValues;
using orvane::readPrefs;
using orvane::writePrefs;

// Fields after the magic: speech, signal and click volume, success and fail key, the two all-keys
// flags, then one flag per method.
const std::string kDefaultFile = "PESTPREFS\t0\t100\t100\t121\t110\t0\t0\t0\t1\t0\t0\tENDOFFILE";

// Everything a file with only its first field sets.
PrefsValues nothingRead() {
  PrefsValues v;
  // A missing field reads as 0. The default values already have speech volume 0 and both all-keys
  // flags off, so only the other fields need setting.
  v.signalVolume = v.clickVolume = 0;
  v.successKey = v.failKey = 0;
  v.method = {};
  return v;
}

TEST(PrefsFile, DefaultFileIsFortyNineCharacters) {
  EXPECT_EQ(writePrefs(PrefsValues{}), kDefaultFile);
  EXPECT_EQ(kDefaultFile.size(), 49u);
}

TEST(PrefsFile, EveryFieldRoundTrips) {
  PrefsValues a;
  a.speechVolume = 37;
  a.signalVolume = 0;
  a.clickVolume = 5;
  a.successKey = 13;
  a.failKey = 127;
  a.successAll = true;
  a.method = {true, false, false, false};
  PrefsValues b;
  b.speechVolume = 100;
  // 0x10FFFF, the highest Unicode code point, must survive as a key.
  b.successKey = 0x10FFFF;
  b.failKey = 0;
  b.failAll = true;
  b.method = {false, false, false, true};
  PrefsValues c = nothingRead();
  c.method = {false, false, true, false};
  for (const PrefsValues& v : {PrefsValues{}, a, b, c}) {
    const std::string text = writePrefs(v);
    EXPECT_EQ(readPrefs(text), v) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
  }
  EXPECT_EQ(writePrefs(a), "PESTPREFS\t37\t0\t5\t13\t127\t1\t0\t1\t0\t0\t0\tENDOFFILE");
}

struct ReadCase {
  const char* what;
  std::string text;
  std::optional<PrefsValues> expected;
};

// A capture-less lambda converts to this function pointer, so each case states only what differs
// from the defaults.
PrefsValues with(void (*change)(PrefsValues&)) {
  PrefsValues v;
  change(v);
  return v;
}

TEST(PrefsFile, ReaderFieldRules) {
  // Anything after the twelfth TAB is ignored, so the end mark and a trailing line end do not
  // matter. A flag is on only when its field is exactly 1, so " 1", "1.0", "yes" and "ON" read as
  // off. The magic must open the text exactly and end at a TAB or at the end of the text.
  const ReadCase cases[] = {
      {"default", kDefaultFile, PrefsValues{}},
      {"line end after the end mark", kDefaultFile + "\r\n", PrefsValues{}},
      {"other end mark", "PESTPREFS\t0\t100\t100\t121\t110\t0\t0\t0\t1\t0\t0\tWHATEVER", PrefsValues{}},
      {"only the magic", "PESTPREFS", nothingRead()},
      {"magic and a TAB", "PESTPREFS\t", nothingRead()},
      {"fractions truncate", "PESTPREFS\t57.9\t100\t100\t121\t110.6\t0\t0\t0\t1\t0\t0\tENDOFFILE",
       with([](PrefsValues& v) { v.speechVolume = 57; v.failKey = 110; })},
      {"flags: 1 only", "PESTPREFS\t0\t100\t100\t121\t110\tyes\t1\t 1\t1.0\t1\tON\tENDOFFILE",
       with([](PrefsValues& v) { v.failAll = true; v.method = {false, false, true, false}; })},
      {"all methods off", "PESTPREFS\t0\t100\t100\t121\t110\t0\t0\t0\t0\t0\t0\tENDOFFILE",
       with([](PrefsValues& v) { v.method = {}; })},
      {"wrong magic", "PESTPREFX\t0\t100\t100\t121\t110\t0\t0\t0\t1\t0\t0\tENDOFFILE", std::nullopt},
      {"lower-case magic", "pestprefs\t1", std::nullopt},
      {"magic with a line end", "PESTPREFS\n\t1", std::nullopt},
      {"magic after a byte-order mark", "\xEF\xBB\xBFPESTPREFS\t1", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(readPrefs(c.text), c.expected) << c.what;
}

// Volumes are clamped to the sliders' range; a key code that is no character
// is no key.
TEST(PrefsFile, OutOfRangeNumbers) {
  struct Case {
    const char* field;
    int64_t volume;
    int64_t key;
  };
  // Numbers are read from a leading prefix and truncated, so "  42abc" gives 42 and "0x41" gives
  // 0. Volumes clamp to 0..100. A key below 0, above 1114111 or in the surrogate range becomes 0,
  // so "-2.5" gives volume 0 and key 0.
  const Case cases[] = {
      {"-2.5", 0, 0},
      {"250", 100, 250},
      {"1e30", 100, 0},
      {"-1e30", 0, 0},
      {"1e999", 100, 0},
      {"-1e999", 0, 0},
      {"99999999999999999999999999999999", 100, 0},
      {"9223372036854775807", 100, 0},
      {"55296", 100, 0},  // a surrogate
      {"57343", 100, 0},
      {"1114111", 100, 1114111},
      {"1114112", 100, 0},
      {"0x41", 0, 0},
      {"nan", 0, 0},
      {"  42abc", 42, 42},
  };
  for (const Case& c : cases) {
    const std::string f = c.field;
    // The value fills the first five fields; the signal volume is filled but not checked.
    const auto v = readPrefs("PESTPREFS\t" + f + "\t" + f + "\t" + f + "\t" + f + "\t" + f);
    ASSERT_TRUE(v) << c.field;
    EXPECT_EQ(v->speechVolume, c.volume) << c.field;
    EXPECT_EQ(v->clickVolume, c.volume) << c.field;
    EXPECT_EQ(v->successKey, c.key) << c.field;
    EXPECT_EQ(v->failKey, c.key) << c.field;
  }
  // prefsInteger saturates at the int64 limits instead of overflowing, and it truncates toward
  // zero.
  EXPECT_EQ(orvane::prefsInteger("1e400"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(orvane::prefsInteger("-1e400"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(orvane::prefsInteger("-2.5"), -2);
}

// Whatever the bytes, the values read stay in their ranges.
void expectInRange(const PrefsValues& v) {
  for (int64_t volume : {v.speechVolume, v.signalVolume, v.clickVolume}) {
    EXPECT_GE(volume, 0);
    EXPECT_LE(volume, 100);
  }
  // Rejected keys read as 0, so isKeyCode must accept 0 for these checks to pass.
  EXPECT_TRUE(orvane::isKeyCode(v.successKey));
  EXPECT_TRUE(orvane::isKeyCode(v.failKey));
}

TEST(PrefsFile, HostileContent) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) & 0xFF);
  // The pattern's first byte is 0, so without the magic the text is refused.
  EXPECT_EQ(readPrefs(binary), std::nullopt);
  const auto fromBinary = readPrefs("PESTPREFS\t" + binary);
  ASSERT_TRUE(fromBinary);
  expectInRange(*fromBinary);

  // Surplus empty fields read as 0, the same as missing ones.
  EXPECT_EQ(readPrefs("PESTPREFS" + std::string(10000, '\t')), nothingRead());
  EXPECT_EQ(readPrefs(std::string(10000, '\t')), std::nullopt);

  const std::string huge(1 << 20, '9');
  // A million nines clamp the speech volume to 100 and, negated, the signal volume to 0. As keys
  // they become 0, and a field of NUL bytes gives fail key 0.
  const auto v = readPrefs("PESTPREFS\t" + huge + "\t-" + huge + "\t" + huge + "\t" + huge + "\t" +
                           std::string(1 << 20, '\0'));
  ASSERT_TRUE(v);
  expectInRange(*v);
  EXPECT_EQ(v->speechVolume, 100);
  EXPECT_EQ(v->signalVolume, 0);
  EXPECT_EQ(v->successKey, 0);
  EXPECT_EQ(v->failKey, 0);
}

TEST(PrefsFile, KeyLabels) {
  struct Case {
    int64_t code;
    int blanks;
    const char* label;
  };
  const Case cases[] = {
      {121, 5, "KEY =     y"},     {110, 5, "KEY =     n"},     {121, 6, "KEY =      y"},
      {110, 6, "KEY =      n"},    {13, 5, "KEY =     ENTER"}, {9, 5, "KEY =     TAB"},
      {32, 5, "KEY =     SPACE"},  {8, 5, "KEY =     DELETE"}, {127, 5, "KEY =     DELETE"},
      {28, 5, "KEY =     LEFT"},   {29, 5, "KEY =     RIGHT"}, {30, 5, "KEY =     UP"},
      {31, 5, "KEY =     DOWN"},   {89, 5, "KEY =     Y"},     {0xE9, 5, "KEY =     \xC3\xA9"},
      {0, 5, "KEY =     "},       {0xD800, 5, "KEY =     "},   {-1, 5, "KEY =     "},
  };
  // A label is "KEY =", the given number of blanks, then a name: ENTER, TAB, SPACE, DELETE for 8
  // and 127, LEFT to DOWN for 28 to 31, and otherwise the character in UTF-8 with its case kept.
  // Codes that are no character give no name.
  for (const Case& c : cases) EXPECT_EQ(orvane::keyLabel(c.code, c.blanks), c.label) << c.code;
}

}  // namespace
