/*
 * Parses and formats the Options dialog's number fields without the C library's locale-dependent
 * parsing. Each reader first cuts the text to kNumberFieldLength characters and skips leading
 * blanks, then applies its own rule: whole-field digits, atoi-like leading digits, or a from_chars
 * decimal.
 */
#include "options/option_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kestrel {
namespace {

bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Anything past the first 31 characters is dropped before parsing, so a long run of digits cannot
// be read past the field's length.
std::string_view Field(std::string_view text) { return text.substr(0, kNumberFieldLength); }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace

// Blanks may surround the digits but not split them: "  42 " gives 42, "4 2" gives nullopt.
std::optional<int> ReadWholeUnsigned(std::string_view text) {
  text = SkipBlanks(Field(text));
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
    // Checked after each digit, so the long long accumulator never overflows however many digits
    // follow.
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
  }
  return static_cast<int>(value);
}

std::optional<int> ReadLeadingInt(std::string_view text) {
  text = SkipBlanks(Field(text));
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long long value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') break;
    value = value * 10 + (ch - '0');
    // One past INT_MAX is allowed so that "-2147483648" negates to INT_MIN, while "2147483648"
    // passes here and fails the check below.
    if (value > std::numeric_limits<int>::max() + 1LL) return std::nullopt;
  }
  value = negative ? -value : value;
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

double ReadLeadingNumber(std::string_view text) {
  text = SkipBlanks(Field(text));
  // std::from_chars accepts a leading minus but not a plus, so the plus is removed here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::general);
  // A number outside double's range yields infinity, which no field's range admits.
  if (result.ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
  return result.ec == std::errc() ? value : 0.0;
}

std::string IntFieldText(long long value) { return std::to_string(value); }

std::string WholeNumberFieldText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);  // LC_NUMERIC is "C" process-wide
  return text;
}

}  // namespace kestrel
