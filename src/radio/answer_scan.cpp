/*
 * Reads fields out of JSON-shaped text, and attributes out of XML elements, by plain substring
 * search instead of parsing. A key is found as the literal "\"key\":" at its first occurrence, so
 * a key inside a nested object can match, while one written with a blank before its colon is not
 * found. Values come back as views into the text, with escapes left in unless UnescapeJsonSlashes
 * or DecodeXmlEntities is applied to them. ObjectWalk and ArrayFrom cut out brace- or
 * bracket-balanced pieces, which the field readers then search one at a time.
 */
#include "radio/answer_scan.h"

#include <charconv>
#include <climits>
#include <cstdint>

#include "base/utf8.h"

namespace kestrel {
namespace {

// Where `"key"` followed by `tail` first ends in the object, or npos.
std::size_t AfterQuotedKey(std::string_view object, std::string_view key, std::string_view tail) {
  std::string pattern;
  pattern.reserve(key.size() + tail.size() + 2);
  pattern += '"';
  pattern += key;
  pattern += '"';
  pattern += tail;
  const std::size_t found = object.find(pattern);
  // Both quotes are part of the pattern, so "key" never matches the end of a longer key. The
  // position returned lies past the whole pattern, tail included.
  return found == std::string_view::npos ? found : found + pattern.size();
}

// Where the value of "key": begins (just after the colon), or npos.
std::size_t AfterKey(std::string_view object, std::string_view key) { return AfterQuotedKey(object, key, ":"); }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// The quoted text whose opening quote is at `open`, up to a quote not preceded by a backslash.
std::string_view QuotedFrom(std::string_view text, std::size_t open) {
  const std::size_t start = open + 1;
  for (std::size_t at = start; at < text.size(); ++at) {
    // A quote closes the string unless a backslash stands right before it. With no closing quote,
    // the rest of the text comes back.
    if (text[at] == '"' && text[at - 1] != '\\') return text.substr(start, at - start);
  }
  return text.substr(start);
}

// The end (one past the closer) of the balanced run opened at `open`, or npos when unclosed.
std::size_t BalancedEnd(std::string_view text, std::size_t open, char opener, char closer) {
  // Quotes toggle the string state, so openers and closers inside strings are not counted, and the
  // opener itself brings `depth` to 1. For {"a":{"b":1}} opened at 0 the result is 13.
  int depth = 0;
  bool in_string = false;
  for (std::size_t at = open; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"' && (at == 0 || text[at - 1] != '\\')) {
      in_string = !in_string;
    } else if (!in_string && c == opener) {
      ++depth;
    } else if (!in_string && c == closer) {
      if (--depth == 0) return at + 1;
    }
  }
  return std::string_view::npos;
}

// A numeric reference's character ("#233", "#xE9"), or 0 when it names none that text may hold.
std::uint32_t NumericReference(std::string_view body) {
  // The body is the text between "&" and ";". A lone "#", or "#x" with no digits after it, gives
  // 0.
  if (body.size() < 2 || body[0] != '#') return 0;
  int base = 10;
  body.remove_prefix(1);
  if (body[0] == 'x' || body[0] == 'X') {
    base = 16;
    body.remove_prefix(1);
  }
  std::uint32_t code = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), code, base);
  if (error != std::errc() || end != body.data() + body.size()) return 0;
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // 0 doubles as the answer "none", since U+0000 is refused anyway, along with surrogates and
  // values past U+10FFFF.
  if (code == 0 || surrogate || code > 0x10FFFF) return 0;
  return code;
}

}  // namespace

std::string_view StringField(std::string_view object, std::string_view key) {
  // The value must be a string: the key is looked for with the opening quote after the colon.
  const std::size_t value = AfterQuotedKey(object, key, ":\"");
  if (value == std::string_view::npos) return {};
  // `value - 1` is the opening quote, where QuotedFrom expects to start: {"name":"x"} gives x.
  return QuotedFrom(object, value - 1);
}

std::string UnescapeJsonSlashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '/') continue;
    out += text[at];
  }
  return out;
}

int LeadingInteger(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' ||
                              text[at] == '\r' || text[at] == '\v' || text[at] == '\f')) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // The loop stops once the value passes INT_MAX + 1, which keeps the long long far from
    // overflow on long runs of digits. INT_MAX + 1 itself is allowed, so "-2147483648" gives
    // exactly INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) break;  // held below
  }
  if (negative) value = -value;
  // Out-of-range values are clamped: "99999999999" gives INT_MAX. Text with no digits gives 0.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int NumberField(std::string_view object, std::string_view key) {
  const std::size_t start = AfterKey(object, key);
  // A missing key gives 0, the same as a stored 0. A quoted number also gives 0, because
  // LeadingInteger stops at the quote.
  if (start == std::string_view::npos) return 0;
  return LeadingInteger(object.substr(SkipBlanks(object, start)));
}

std::string_view ValueField(std::string_view object, std::string_view key) {
  std::size_t start = AfterKey(object, key);
  if (start == std::string_view::npos) return {};
  start = SkipBlanks(object, start);
  if (start < object.size() && object[start] == '"') return QuotedFrom(object, start);
  // A bare value such as a number, true or null runs to the next ',', '}' or ']' and keeps any
  // trailing blanks. Without any of those it runs to the end.
  const std::size_t end = object.find_first_of(",}]", start);
  return object.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool ObjectWalk::Next(std::string_view& object) {
  // Objects come in text order from `position_`. Nested objects lie inside the one handed out and
  // are not handed out on their own.
  const std::size_t open = text_.find('{', position_);
  if (open == std::string_view::npos) return false;
  const std::size_t end = BalancedEnd(text_, open, '{', '}');
  if (end == std::string_view::npos) {
    // An unclosed object ends the walk: every later call finds no '{'.
    position_ = text_.size();
    return false;
  }
  object = text_.substr(open, end - open);
  position_ = end;
  return true;
}

std::string_view ArrayFrom(std::string_view text, std::size_t from) {
  const std::size_t open = text.find('[', from);
  if (open == std::string_view::npos) return {};
  const std::size_t end = BalancedEnd(text, open, '[', ']');
  if (end == std::string_view::npos) return {};
  return text.substr(open, end - open);
}

std::string_view XmlAttribute(std::string_view element, std::string_view name) {
  std::string pattern(name);
  pattern += "=\"";
  // Only double-quoted values are found, and they are returned raw, with entities undecoded.
  // Without a closing quote the value runs to the end of the element.
  const std::size_t found = element.find(pattern);
  if (found == std::string_view::npos) return {};
  const std::size_t start = found + pattern.size();
  const std::size_t end = element.find('"', start);
  return element.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string DecodeXmlEntities(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t amp = text.find('&', at);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(at, amp - at));
    const std::size_t semicolon = text.find(';', amp);
    bool decoded = false;
    // A reference is tried only when its ";" lies at most 10 past the "&". Otherwise, or when the
    // body names nothing, the "&" is kept and the scan resumes right after it.
    if (semicolon != std::string_view::npos && semicolon - amp <= 10) {
      const std::string_view body = text.substr(amp + 1, semicolon - amp - 1);
      // Decoding is a single pass with no rescanning, so "&amp;lt;" gives "&lt;". Only these five
      // names are known, and "&nbsp;" stays as written.
      for (const auto& [name, character] : kNamed) {
        if (body == name) {
          out += character;
          decoded = true;
          break;
        }
      }
      if (!decoded) {
        if (const std::uint32_t code = NumericReference(body)) {
          AppendUtf8(out, code);
          decoded = true;
        }
      }
    }
    if (decoded) {
      at = semicolon + 1;
    } else {
      out += '&';
      at = amp + 1;
    }
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace kestrel
