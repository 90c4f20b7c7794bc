/*
 * Reads values from small JSON texts by scanning. WalkValue is the shared engine: it tracks
 * bracket depth from an opening "{" or "[", skips each string whole with StringEnd so brackets and
 * quotes inside it are ignored, and reports the strings and objects met at depth one.
 * ForEachObjectInArray uses it to hand each object of an array to a visitor. ObjectValue uses it
 * to find a key among an object's own members, and DecodeString turns a string value's escapes
 * into UTF-8.
 */
#include "podcasts/json_objects.h"

#include <charconv>
#include <cstdint>

#include "base/utf8.h"

namespace kestrel::podcasts {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The index just past the string that opens at `quote` (its closing quote included), or npos
// when it is not closed.
std::size_t StringEnd(std::string_view text, std::size_t quote) {
  for (std::size_t i = quote + 1; i < text.size(); ++i) {
    // A backslash skips the next character, so "a\"b" ends only at its last quote.
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

std::uint32_t HexUnit(std::string_view text, std::size_t at, bool& ok) {
  std::uint32_t value = 0;
  if (at + 4 > text.size()) {
    ok = false;
    return 0;
  }
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, value, 16);
  // All four characters must be hex digits: "00e9" gives 0xE9, while "00g9" or fewer than four
  // characters fail.
  ok = error == std::errc() && end == text.data() + at + 4;
  return value;
}

// The decoded content of the string whose quotes are at `open` and `close - 1`.
std::string DecodeString(std::string_view text, std::size_t open, std::size_t close) {
  std::string out;
  const std::string_view body = text.substr(open + 1, close - open - 2);
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 >= body.size()) {
      out += body[i];
      continue;
    }
    const char escaped = body[++i];
    switch (escaped) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u': {
        bool ok = true;
        std::uint32_t unit = HexUnit(body, i + 1, ok);
        // On a bad escape `i` stays on the 'u', so the characters after it are copied as they are.
        if (!ok) {
          AppendUtf8(out, kReplacementCharacter);
          break;
        }
        i += 4;
        if (unit >= 0xD800 && unit <= 0xDBFF && body.substr(i + 1).starts_with("\\u")) {
          bool low_ok = true;
          const std::uint32_t low = HexUnit(body, i + 3, low_ok);
          if (low_ok && low >= 0xDC00 && low <= 0xDFFF) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
          }
        }
        const bool lone_surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        AppendUtf8(out, (lone_surrogate || unit == 0) ? kReplacementCharacter : unit);
        break;
      }
      default: out += escaped; break;  // \" \\ \/ and anything unknown: the character itself
    }
  }
  return out;
}

// Walks the members of the value that opens at `open` ("{" or "["), calling `at_depth_one` for
// each string met directly inside it (with its quote and end) and `child` for each object
// directly inside it. Returns the index just past the closing bracket, or npos when unclosed.
template <typename OnString, typename OnChild>
std::size_t WalkValue(std::string_view text, std::size_t open, OnString at_depth_one, OnChild child) {
  int depth = 0;
  std::size_t child_start = std::string_view::npos;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t end = StringEnd(text, i);
      if (end == std::string_view::npos) return end;
      if (depth == 1) at_depth_one(i, end);
      i = end - 1;
    } else if (c == '{' || c == '[') {
      // Only objects opening at depth one are children; an object inside a nested array sits at
      // depth two and is not reported.
      if (depth == 1 && c == '{') child_start = i;
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
      if (depth == 1 && c == '}' && child_start != std::string_view::npos) {
        child(text.substr(child_start, i + 1 - child_start));
        child_start = std::string_view::npos;
      }
      if (depth == 0) return i + 1;
    }
  }
  return std::string_view::npos;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
    ++at;
  }
  return at;
}

}  // namespace

bool ForEachObjectInArray(std::string_view text, std::string_view array_key, const ObjectVisitor& visit) {
  std::string quoted = "\"";
  quoted += array_key;
  quoted += '"';
  const std::size_t key = text.find(quoted);
  if (key == std::string_view::npos) return false;
  std::size_t at = SkipBlanks(text, key + quoted.size());
  // The key is its first match anywhere in the text, a nested one included, and must be followed
  // by a colon and then an array, with blanks allowed between.
  if (at >= text.size() || text[at] != ':') return false;
  at = SkipBlanks(text, at + 1);
  if (at >= text.size() || text[at] != '[') return false;
  // The return value is not checked, so an array that is never closed still gives true.
  WalkValue(text, at, [](std::size_t, std::size_t) {}, visit);
  return true;
}

std::string ObjectValue(std::string_view object, std::string_view key) {
  std::string found;
  bool done = false;
  std::size_t value_from = std::string_view::npos;
  WalkValue(
      object, 0,
      [&](std::size_t quote, std::size_t end) {
        if (done || value_from != std::string_view::npos) return;
        // The key is compared with the raw text between the quotes, escapes undecoded. A string
        // value is never followed by a colon, so only the object's own keys match, and the first
        // match wins.
        if (object.substr(quote + 1, end - quote - 2) != key) return;
        const std::size_t colon = SkipBlanks(object, end);
        if (colon < object.size() && object[colon] == ':') value_from = SkipBlanks(object, colon + 1);
      },
      [](std::string_view) {});
  if (value_from == std::string_view::npos || value_from >= object.size()) return found;
  if (object[value_from] == '"') {
    const std::size_t end = StringEnd(object, value_from);
    return end == std::string_view::npos ? std::string() : DecodeString(object, value_from, end);
  }
  // A number or literal runs to the next comma, closing bracket or blank: {"start": 12.5} gives
  // "12.5".
  std::size_t end = value_from;
  while (end < object.size() && object[end] != ',' && object[end] != '}' && object[end] != ']' &&
         object[end] != ' ' && object[end] != '\n' && object[end] != '\r' && object[end] != '\t') {
    ++end;
  }
  return std::string(object.substr(value_from, end - value_from));
}

}  // namespace kestrel::podcasts
