/*
 * Decodes Latin-1, UTF-16, and UTF-8 that may be broken or may be Windows-1252 into UTF-8. Each
 * decoder cuts its input at the first NUL, or at the first zero unit for UTF-16. Code points go
 * out through AppendUtf8. CleanUtf8 scans sequence by sequence only when the whole text fails
 * IsValidUtf8.
 */
#include "tags/tag_text.h"

#include <cstdint>

#include "base/text_scan.h"
#include "base/utf8.h"
#include "tags/windows_1252.h"

namespace kestrel::tag_text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// The length of the UTF-8 sequence a lead byte announces, 0 for a byte that cannot lead one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only begin overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  for (const unsigned char c : UpToNul(bytes)) AppendUtf8(out, c);
  return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  std::string out;
  // Integer division drops a lone trailing byte.
  const std::size_t units = bytes.size() / 2;
  auto unit_at = [&](std::size_t i) -> char16_t {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t unit = unit_at(i);
    if (unit == 0) break;
    // The i + 1 < units test keeps a high surrogate in the last unit from being paired with bytes
    // past the end.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char16_t low = unit_at(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A low surrogate on its own, or a high surrogate not followed by a low one, lands here.
    AppendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : unit);
  }
  return out;
}

std::string Utf16WithBomToUtf8(std::string_view bytes) {
  if (bytes.size() >= 2) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (first == 0xFE && second == 0xFF) return Utf16ToUtf8(bytes.substr(2), true);
    if (first == 0xFF && second == 0xFE) return Utf16ToUtf8(bytes.substr(2), false);
  }
  // With no mark, the first two bytes are text and not skipped.
  return Utf16ToUtf8(bytes, false);
}

std::string CleanUtf8(std::string_view bytes) {
  bytes = UpToNul(bytes);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(bytes[i]));
    // For "A\xE9B", 0xE9 announces 3 bytes but only 2 remain, so it becomes U+FFFD and 'B' is
    // copied next. Checking the slice also rejects bad continuation bytes.
    if (length > 0 && length <= bytes.size() - i && IsValidUtf8(bytes.substr(i, length))) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      AppendUtf8(out, kReplacement);
      // The pointer moves ahead one byte only, so the byte after a bad one gets its own chance to
      // lead a sequence.
      ++i;
    }
  }
  return out;
}

std::string Utf8OrWindows1252(std::string_view bytes) {
  bytes = UpToNul(bytes);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Windows1252ToUtf8(bytes);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  using namespace std::string_view_literals;
  // The sv literal keeps "\0" as a character to trim; as a plain string literal it would end the
  // set there.
  return TrimTrailing(text, " \t\0"sv);
}

}  // namespace kestrel::tag_text
