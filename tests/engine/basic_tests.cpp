/*
 * Tests the engine's number and text helpers: Format with a digit mask, Str, CDbl, Round,
 * NthField, and the character-code functions Chr, Asc and keyname. Each test runs a table of
 * inputs through one function and adds the failing input to the failure message. The last test
 * switches the process to a locale with a decimal comma and checks that formatting and parsing
 * still use a point, then restores the locale even when an assertion ends the test early.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/basic.h"

namespace {

using namespace orvane;

// The cases show the mask rules: a 0 is a digit that is always shown, and a # is a digit that is
// dropped when it would be a leading zero. The digits after the point fix the decimals, and
// surplus integer digits are never cut. For example, 99.999 with "00.00" rounds to 100.00, which
// is wider than the mask, and -0.001 with "0.0" shows as 0.0 with no sign.
TEST(Format, Masks) {
  struct Case {
    double x;
    const char* mask;
    const char* expected;
  };
  const Case cases[] = {
      {7, "00", "07"},
      {123, "00", "123"},  // surplus integer digits all appear
      {5.2, "00.00", "05.20"},
      {37.456, "000.00", "037.46"},
      {137.5, "#00.00", "137.50"},
      {7.5, "#00.00", "07.50"},
      {45.3, "0.0", "45.3"},
      {0.04, "0.0", "0.0"},
      {0.125, "0.00", "0.13"},  // an exact half rounds away from zero
      {2.5, "##0", "3"},
      {0.4, "##0", "0"},
      {100, "##0", "100"},
      {51.74, "00.00", "51.74"},
      {99.999, "00.00", "100.00"},
      {-7, "00", "-07"},
      {-5.2, "00.00", "-05.20"},
      {-137.5, "#00.00", "-137.50"},
      {-2.5, "##0", "-3"},
      {-0.001, "0.0", "0.0"},  // no sign on a value that shows as zero
      {0, "000.00", "000.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.x, c.mask), c.expected) << c.x << " " << c.mask;
}

// A value that is not whole is rounded to seven significant digits and written without an
// exponent. 1234567.89 becomes 1234568, 12345678.9 becomes 12345680 with the eighth place filled
// by a zero, and 0.000012345678 keeps its leading zeros before 1234568.
TEST(Str, AtMostSevenSignificantDigitsWithoutExponent) {
  struct Case {
    double x;
    const char* expected;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {37, "37"},
      {-12, "-12"},
      {45.3, "45.3"},
      {51.74, "51.74"},
      {100.5, "100.5"},
      {-2.25, "-2.25"},
      {1.0 / 3, "0.3333333"},
      {2.0 / 3, "0.6666667"},
      {1234567.89, "1234568"},
      {12345678.9, "12345680"},
      {123456789, "123456789"},  // a whole number gives all its digits
      {0.000012345678, "0.00001234568"},
      {1e20, "100000000000000000000"},
      {0.9999999999, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Str(c.x), c.expected) << c.expected;
}

// A whole number gives every digit of the integer the double holds: a best
// guess that large reaches the seed fields through Str.
TEST(Str, WholeNumbersGiveAllTheirDigits) {
  struct Case {
    double x;
    const char* expected;
  };
  // The last case is not whole, so it gets seven significant digits, 1000000, padded with zeros to
  // its sixteen integer places.
  const Case cases[] = {
      {999999999999999.0, "999999999999999"},
      {1e15, "1000000000000000"},
      {1e15 + 1, "1000000000000001"},
      {1234567890123456789.0, "1234567890123456768"},  // the nearest double to the typed number
      {-9007199254740993.0, "-9007199254740992"},
      {1e15 + 0.5, "1000000000000000"},  // not whole: seven significant digits
  };
  for (const Case& c : cases) EXPECT_EQ(Str(c.x), c.expected) << c.expected;

  // The largest double is whole, so Str writes all 309 of its digits with no exponent and no
  // point.
  const std::string largest = Str(std::numeric_limits<double>::max());
  EXPECT_EQ(largest.size(), 309u);
  EXPECT_EQ(largest.substr(0, 17), "17976931348623157");
  EXPECT_EQ(largest.find_first_not_of("0123456789"), std::string::npos);
}

// Each value must survive Str followed by CDbl bit for bit. 1234.567 has exactly seven significant
// digits, and the large whole numbers keep all their digits.
TEST(Str, ReadsBackThroughCDbl) {
  for (double x : {45.3, 51.74, 0.5, 7.0, -3.25, 1234.567, 1e15 + 1, 1234567890123456789.0, -1e300,
                   std::numeric_limits<double>::max()})
    EXPECT_EQ(CDbl(Str(x)), x) << Str(x);
}

// CDbl skips leading blanks and reads the longest leading decimal number, ignoring what follows.
// "1,5" stops at the comma and gives 1, "1e" drops the bare exponent, and "0x10" reads no hex,
// giving 0. Text with no number, including "", "-" and ".", gives 0.
TEST(CDbl, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"45.3", 45.3},   {"7", 7},      {"  12abc", 12},  {"\t8", 8},        {"-3.5e2x", -350},
      {".5", 0.5},      {"5.", 5},     {"+7", 7},        {"1,5", 1},        {"1e", 1},
      {"", 0},          {"abc", 0},    {"-", 0},         {".", 0},          {"0x10", 0},
      {"1.5e-3", 0.0015}, {"  ", 0},  {"100 %", 100},
  };
  for (const Case& c : cases) EXPECT_EQ(CDbl(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Round, HalvesAwayFromZero) {
  struct Case {
    double x;
    double expected;
  };
  const Case cases[] = {
      {2.5, 3},     {-2.5, -3},    {0.5, 1},       {-0.5, -1},          {45.5, 46},
      {44.28, 44},  {51.74, 52},   {1.4999999999999998, 1}, {0.49999999999999994, 0},
      {100, 100},   {-0.4, 0},     {4503599627370497.0, 4503599627370497.0},
  };
  for (const Case& c : cases) EXPECT_EQ(Round(c.x), c.expected) << c.x;
}

// Fields count from 1. A k of 0, or one past the last field, gives "". Empty fields between
// adjacent separators keep their place, a separator may be longer than one character, and text
// with no separator is field 1.
TEST(NthField, PiecesFromOne) {
  struct Case {
    const char* text;
    const char* sep;
    int64_t k;
    const char* expected;
  };
  const Case cases[] = {
      {"PESTPREFS\t121\t110\tENDOFFILE", "\t", 1, "PESTPREFS"},
      {"PESTPREFS\t121\t110\tENDOFFILE", "\t", 3, "110"},
      {"PESTPREFS\t121\t110\tENDOFFILE", "\t", 4, "ENDOFFILE"},
      {"PESTPREFS\t121\t110\tENDOFFILE", "\t", 5, ""},
      {"a\tb", "\t", 0, ""},
      {"a,,b", ",", 2, ""},
      {"a,,b", ",", 3, "b"},
      {"a--b--c", "--", 2, "b"},
      {"", "\t", 1, ""},
      {"abc", "\t", 1, "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(NthField(c.text, c.sep, c.k), c.expected) << c.k;
}

// Codes above 127 come out as UTF-8, so Chr(233) is the two bytes C3 A9. Asc reads only the first
// character and gives 0 for "".
TEST(ChrAndAsc, CharacterCodes) {
  EXPECT_EQ(Chr(49), "1");
  EXPECT_EQ(Chr(121), "y");
  EXPECT_EQ(Chr(233), "\xC3\xA9");
  EXPECT_EQ(Asc("y"), 121);
  EXPECT_EQ(Asc("yes"), 121);
  EXPECT_EQ(Asc("\xC3\xA9"), 233);
  EXPECT_EQ(Asc(""), 0);
  // Every key text a key event can carry comes back through its code.
  for (const char* key : {"1", "0", "y", "n", "\r", "\t", " ", "\x08", "\x7f", "\x1c", "\x1d",
                          "\x1e", "\x1f", "\xC3\xBC", "\xE2\x82\xAC"}) {
    // The round trip covers control codes, including 8, 127 and 28 to 31, as well as two- and
    // three-byte UTF-8 characters.
    EXPECT_EQ(Chr(Asc(key)), key);
  }
}

// Control codes map to key names: 8 and 127 both give DELETE, and 28 to 31 give the arrows.
// Printable codes give the character itself.
TEST(Keyname, NamesAndCharacters) {
  struct Case {
    int64_t code;
    const char* expected;
  };
  const Case cases[] = {
      {13, "ENTER"}, {9, "TAB"},   {32, "SPACE"}, {8, "DELETE"}, {127, "DELETE"}, {29, "RIGHT"},
      {28, "LEFT"},  {30, "UP"},   {31, "DOWN"},  {121, "y"},    {110, "n"},      {49, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(keyname(c.code), c.expected) << c.code;
}

// The GUI library sets the C locale from the desktop; a decimal comma must
// not reach the program's own number texts.
TEST(NumberText, IgnoresTheDesktopLocale) {
  // The locale name is copied into a std::string because the pointer setlocale returns may be
  // overwritten by the next call. The destructor restores it on every exit, including an ASSERT's
  // early return.
  struct Restore {
    std::string saved = std::setlocale(LC_ALL, nullptr);
    ~Restore() { std::setlocale(LC_ALL, saved.c_str()); }
  } restore;
  const char* comma = nullptr;
  // Installed locale names differ between systems, so several spellings are tried, and the first
  // one setlocale accepts is kept.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
    if (std::setlocale(LC_ALL, name)) {
      comma = name;
      break;
    }
  }
  // scripts/install-deps generates de_DE.UTF-8 wherever the suite runs.
  ASSERT_NE(comma, nullptr) << "no locale with a decimal comma is installed";
  // This proves that the switched locale really uses a comma, so the checks below would catch a
  // helper that followed the C locale.
  ASSERT_EQ(*std::localeconv()->decimal_point, ',') << comma;
  EXPECT_EQ(Format(5.2, "00.00"), "05.20");
  EXPECT_EQ(Str(45.3), "45.3");
  EXPECT_EQ(Str(1.0 / 3), "0.3333333");
  EXPECT_EQ(CDbl("45.3"), 45.3);
}

}  // namespace
