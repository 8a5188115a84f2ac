#include "engine/basic.h"

#include <locale.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace orvane {

double Round(double x) { return std::round(x); }

namespace {

// Exact decimal digits of |x| with `decimals` places, rounded half away from
// zero on the exact binary value (so 0.125 -> "0.13", as a person expects).
// Returns integer part and fraction digits separately. std::to_chars is used
// because it ignores the C locale, which the GUI library sets from the
// desktop (a decimal comma would otherwise creep in).
void roundedDigits(double ax, int decimals, std::string& intPart, std::string& fracPart) {
  // 30 guard digits show the exact value far enough to round it.
  const int guard = 30;
  std::vector<char> buf(400 + decimals + guard);
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), ax, std::chars_format::fixed,
                           decimals + guard);
  std::string s(buf.data(), res.ptr);
  auto dot = s.find('.');
  std::string ip = s.substr(0, dot);
  std::string fp = s.substr(dot + 1);
  bool up = fp[decimals] >= '5';
  std::string digits = ip + fp.substr(0, decimals);
  if (up) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0) {
      if (digits[i] == '9') {
        digits[i] = '0';
        --i;
      } else {
        ++digits[i];
        break;
      }
    }
    if (i < 0) digits.insert(digits.begin(), '1');
  }
  intPart = digits.substr(0, digits.size() - decimals);
  fracPart = digits.substr(digits.size() - decimals);
}

}  // namespace

std::string Format(double x, std::string_view mask) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  auto dot = mask.find('.');
  std::string_view intMask = mask.substr(0, dot);
  int decimals = dot == std::string_view::npos ? 0 : static_cast<int>(mask.size() - dot - 1);
  int minInt = 0;
  for (char c : intMask) minInt += (c == '0');

  std::string ip, fp;
  roundedDigits(std::fabs(x), decimals, ip, fp);
  // Drop leading zeros, then pad to the digits the mask always shows.
  size_t nz = ip.find_first_not_of('0');
  ip = nz == std::string::npos ? std::string() : ip.substr(nz);
  if (static_cast<int>(ip.size()) < minInt) ip.insert(0, minInt - ip.size(), '0');

  bool zero = ip.find_first_not_of('0') == std::string::npos &&
              fp.find_first_not_of('0') == std::string::npos;
  std::string out = (x < 0 && !zero) ? "-" : "";
  out += ip;
  if (decimals > 0) out += "." + fp;
  return out;
}

std::string Str(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  if (x == 0) return "0";
  char buf[400];
  // A whole number shows the exact integer the double holds, however large
  // (the largest has 309 digits), so it reads back as the same number.
  if (x == std::trunc(x)) {
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 0);
    return std::string(buf, res.ptr);
  }
  // Seven significant digits, written out without an exponent.
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 6);
  std::string s(buf, res.ptr);
  bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  auto e = s.find('e');
  int exp10 = std::stoi(s.substr(e + 1));
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);  // 7 digits
  std::string out;
  if (exp10 >= 0) {
    if (exp10 + 1 >= static_cast<int>(digits.size())) {
      out = digits + std::string(exp10 + 1 - digits.size(), '0');
    } else {
      out = digits.substr(0, exp10 + 1) + "." + digits.substr(exp10 + 1);
    }
  } else {
    out = "0." + std::string(-exp10 - 1, '0') + digits;
  }
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return neg ? "-" + out : out;
}

double CDbl(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digitsStart = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  size_t intDigits = i - digitsStart;
  size_t fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    fracDigits = j - i - 1;
    if (intDigits + fracDigits > 0) i = j;
  }
  if (intDigits + fracDigits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t expStart = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    if (j > expStart) i = j;
  }
  // strtod in the "C" locale: the decimal mark is always '.', whatever the
  // desktop's language; out-of-range text gives an infinity or zero.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  std::string num(text.substr(start, i - start));
  return strtod_l(num.c_str(), nullptr, cLocale);
}

std::string NthField(std::string_view text, std::string_view separator, int64_t k) {
  if (k < 1) return {};
  if (separator.empty()) return k == 1 ? std::string(text) : std::string();
  size_t pos = 0;
  for (int64_t i = 1; i < k; ++i) {
    size_t next = text.find(separator, pos);
    if (next == std::string_view::npos) return {};
    pos = next + separator.size();
  }
  size_t end = text.find(separator, pos);
  return std::string(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
}

std::string Chr(int64_t code) {
  std::string out;
  if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return out;
  auto c = static_cast<uint32_t>(code);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

int64_t Asc(std::string_view text) {
  if (text.empty()) return 0;
  auto b = static_cast<unsigned char>(text[0]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || static_cast<int>(text.size()) <= extra) return b;  // not UTF-8: the byte itself
  uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  for (int i = 1; i <= extra; ++i) {
    auto cb = static_cast<unsigned char>(text[i]);
    if ((cb & 0xC0) != 0x80) return b;
    c = (c << 6) | (cb & 0x3F);
  }
  return c;
}

std::string keyname(int64_t code) {
  switch (code) {
    case 13: return "ENTER";
    case 9: return "TAB";
    case 32: return "SPACE";
    case 8:
    case 127: return "DELETE";
    case 29: return "RIGHT";
    case 28: return "LEFT";
    case 30: return "UP";
    case 31: return "DOWN";
    default: return Chr(code);
  }
}

}  // namespace orvane
