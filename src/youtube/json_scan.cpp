/*
 * Scans JSON text by positions instead of parsing it into a tree. EndOfValue is the core: given
 * where a value starts, it finds where that value ends by skipping whole strings and counting
 * bracket depth. MemberValue walks an object's members with it and ArrayElements walks an array's
 * elements, both returning views into the caller's text. DecodeString then turns a string value,
 * quotes included, into UTF-8. Every scan checks the end of the text before each read and gives
 * kNone or an empty result when the text stops early.
 */
#include "youtube/json_scan.h"

#include <cstdint>

#include "base/utf8.h"

namespace kestrel::youtube {
namespace {

// Marks "no end found" in the position helpers; it equals npos, so it can never be a real
// position.
constexpr std::size_t kNone = std::string_view::npos;

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  return at;
}

// `at` is on an opening quote: the position after the closing one, or kNone when it never comes.
std::size_t EndOfString(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    // A backslash skips the character after it, so an escaped quote inside a string does not end
    // the string.
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return kNone;
}

// `at` is where a value starts: the position after it, or kNone when the text breaks off first.
std::size_t EndOfValue(std::string_view text, std::size_t at) {
  if (at >= text.size()) return kNone;
  const char first = text[at];
  if (first == '"') return EndOfString(text, at);
  if (first == '{' || first == '[') {
    // Depth counts every opening bracket, including the first, so the value ends at the closer
    // that brings it back to zero: in {"a":[1]} depth reaches 2 at "[" and the value ends after
    // the final "}".
    std::size_t depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        // Strings are skipped whole, so brackets inside them never change the depth; the --i
        // cancels the loop's ++i.
        i = EndOfString(text, i);
        if (i == kNone) return kNone;
        --i;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) return i + 1;
      }
    }
    return kNone;
  }
  // A number, true, false or null runs up to the next delimiter or blank; if nothing starts here,
  // there is no value.
  std::size_t i = at;
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && text[i] != ' ' &&
         text[i] != '\t' && text[i] != '\n' && text[i] != '\r') {
    ++i;
  }
  return i == at ? kNone : i;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hexadecimal digits at `at`, or -1.
long Hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  long value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return -1;
    // For example, "00e9" gives 14 × 16 + 9 = 233.
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

std::string_view MemberValue(std::string_view object, std::string_view key) {
  std::size_t at = SkipBlanks(object, 0);
  if (at >= object.size() || object[at] != '{') return {};
  ++at;
  for (;;) {
    at = SkipBlanks(object, at);
    if (at >= object.size() || object[at] != '"') return {};
    const std::size_t key_end = EndOfString(object, at);
    if (key_end == kNone) return {};
    // The key keeps its escapes undecoded, so it matches `key` only when it is written the same
    // way.
    const std::string_view name = object.substr(at + 1, key_end - at - 2);
    at = SkipBlanks(object, key_end);
    if (at >= object.size() || object[at] != ':') return {};
    at = SkipBlanks(object, at + 1);
    const std::size_t value_end = EndOfValue(object, at);
    if (value_end == kNone) return {};
    // The first matching member wins; a later duplicate key is never reached.
    if (name == key) return object.substr(at, value_end - at);
    at = SkipBlanks(object, value_end);
    // Anything but a comma after a value, the closing brace included, ends the search with nothing
    // found.
    if (at >= object.size() || object[at] != ',') return {};
    ++at;
  }
}

std::string DecodeString(std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
  const std::string_view body = value.substr(1, value.size() - 2);
  std::string out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c != '\\') {
      // Raw bytes below 32 are dropped; bytes 128 and above pass unchanged, which keeps UTF-8
      // sequences intact.
      if (static_cast<unsigned char>(c) >= 32) out.push_back(c);
      continue;
    }
    // A lone backslash at the very end is dropped.
    if (i + 1 >= body.size()) break;
    const char escaped = body[++i];
    switch (escaped) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'n': case 'r': case 't': out.push_back(' '); break;
      case 'b': case 'f': break;
      case 'u': {
        long unit = Hex4(body, i + 1);
        if (unit < 0) {
          out += "\\u";
          break;
        }
        i += 4;
        char32_t code_point = static_cast<char32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          // A high surrogate counts only with its low half right behind it.
          const long low = (i + 2 < body.size() && body[i + 1] == '\\' && body[i + 2] == 'u') ? Hex4(body, i + 3) : -1;
          if (low >= 0xDC00 && low <= 0xDFFF) {
            code_point = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
            i += 6;
          } else {
            code_point = 0xFFFD;
          }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
          // A low half with no high half before it becomes U+FFFD, just as a high half without its
          // low half does.
          code_point = 0xFFFD;
        }
        // Escaped characters below 32 are dropped, as raw ones are.
        if (code_point >= 32) AppendUtf8(out, code_point);
        break;
      }
      default:  // not an escape JSON knows: kept as written
        out.push_back('\\');
        out.push_back(escaped);
    }
  }
  return out;
}

std::string StringMember(std::string_view object, std::string_view key) {
  return DecodeString(MemberValue(object, key));
}

std::vector<std::string_view> ArrayElements(std::string_view array) {
  std::vector<std::string_view> elements;
  std::size_t at = SkipBlanks(array, 0);
  if (at >= array.size() || array[at] != '[') return elements;
  at = SkipBlanks(array, at + 1);
  // Both "[]" and "[  ]" give no elements.
  if (at < array.size() && array[at] == ']') return elements;
  for (;;) {
    at = SkipBlanks(array, at);
    const std::size_t end = EndOfValue(array, at);
    // A value cut off by the end of the text is left out; the whole elements before it are kept.
    if (end == kNone) return elements;
    elements.push_back(array.substr(at, end - at));
    at = SkipBlanks(array, end);
    if (at >= array.size() || array[at] != ',') return elements;
    ++at;
  }
}

}  // namespace kestrel::youtube
