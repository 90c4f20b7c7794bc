#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How the Options dialog reads its number fields, locale-free: a French desktop types and reads
// "125.5" exactly as an English one.
namespace kestrel {

// The longest text a number field is read from; the rest is not looked at.
inline constexpr std::size_t kNumberFieldLength = 31;

// An unsigned decimal number filling the whole field (blanks around it allowed) that fits a
// signed 32-bit integer; nullopt otherwise (empty, other characters, too large).
std::optional<int> ReadWholeUnsigned(std::string_view text);
// The C library's atoi: blanks, an optional sign, the leading digits; 0 when there are none.
// nullopt only when the number does not fit a 32-bit integer (it lies outside every range).
std::optional<int> ReadLeadingInt(std::string_view text);
// The C library's atof: the leading decimal number (point as the separator, optional exponent);
// 0 when there is none.
double ReadLeadingNumber(std::string_view text);

// A number as its field shows it: "%d", or "%.0f" for the frequencies.
std::string IntFieldText(long long value);
std::string WholeNumberFieldText(double value);

}  // namespace kestrel
