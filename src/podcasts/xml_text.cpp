/*
 * Turns raw feed and OPML bytes into UTF-8 text, then pulls element text and attribute values out
 * of it by substring scanning. DocumentText chooses the decoding from a byte-order mark or a
 * declared encoding, and reads that declaration with AttributeValue. ElementText cuts out an
 * element's content, unwraps CDATA and decodes entities in repeated passes. AttributeValue walks a
 * start tag and decodes the matching value in a single left-to-right pass, so a doubly encoded
 * attribute keeps one level of encoding. Every function is stateless.
 */
#include "podcasts/xml_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/utf8.h"
#include "tags/tag_text.h"

namespace kestrel::podcasts {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Replaces every `entity` by `replacement`, searching again from each replacement, so that
// "&amp;amp;" collapses to "&" as it would when the text is rescanned after every replacement.
// Linear: a hostile feed full of entities costs one pass, not one copy per entity.
std::string ReplaceRescanning(std::string text, std::string_view entity, std::string_view replacement) {
  std::size_t at = text.find(entity);
  if (at == std::string::npos) return text;
  const std::string_view source = text;
  std::string out;
  out.reserve(source.size());
  std::size_t from = 0;
  // Of the table's entities only "&amp;" qualifies: its replacement "&" is the entity's own first
  // character, so the text after it could complete another "&amp;".
  const bool restarts_entity = replacement.size() == 1 && replacement[0] == entity[0];
  while (at != std::string::npos) {
    out.append(source.substr(from, at - from));
    out.append(replacement);
    from = at + entity.size();
    // Each run of "amp;" right after a replacement would form another "&amp;" on a rescan, so it
    // is consumed here instead. "&amp;amp;amp;" gives a single "&": the replacement ends at 5,
    // then two runs of "amp;" move `from` to 13.
    if (restarts_entity) {
      while (source.substr(from).starts_with(entity.substr(1))) from += entity.size() - 1;
    }
    // The search resumes in the source after the consumed text, never in the output, so no
    // replacement is matched again.
    at = source.find(entity, from);
  }
  out.append(source.substr(from));
  return out;
}

// The code point of a numeric reference's digits ("38", "x26"), or nothing when they are not
// all digits of their base.
std::optional<std::uint32_t> ReferenceValue(std::string_view digits) {
  // A leading x or X selects base 16. std::from_chars accepts no sign and no "0x" prefix for an
  // unsigned value, so such digits are refused.
  int base = 10;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // A value beyond 32 bits fails with an error, and trailing non-digits leave `end` short of the
  // end. Both give nothing.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Appends the character a reference names; false when it names none (0, or beyond U+10FFFF).
// A lone surrogate cannot stand in UTF-8 text: it becomes U+FFFD.
bool AppendReferenced(std::string& out, std::uint32_t value) {
  if (value == 0 || value > 0x10FFFF) return false;
  AppendUtf8(out, (value >= 0xD800 && value <= 0xDFFF) ? kReplacementCharacter : value);
  return true;
}

// Numeric references whose ";" lies within `window` characters of the "&" (0: any distance).
std::string DecodeNumericReferences(std::string_view text, std::size_t window) {
  std::size_t at = text.find("&#");
  if (at == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (at != std::string_view::npos) {
    out.append(text.substr(from, at - from));
    const std::size_t semicolon = text.find(';', at + 2);
    std::optional<std::uint32_t> value;
    // With window 7 the ";" may sit at most 7 past the "&", which leaves five characters for the
    // digits. "&#8217;" (";" at 6) decodes, while a longer reference stays as written.
    if (semicolon != std::string_view::npos && (window == 0 || semicolon - at <= window)) {
      value = ReferenceValue(text.substr(at + 2, semicolon - at - 2));
    }
    if (value && AppendReferenced(out, *value)) {
      from = semicolon + 1;
    } else {
      out += '&';  // stays as written; the search goes on after its "&"
      from = at + 1;
    }
    at = text.find("&#", from);
  }
  out.append(text.substr(from));
  return out;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kElementEntities = {{
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}}};

constexpr std::array<std::pair<std::string_view, char>, 5> kAttributeEntities = {{
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};

std::string_view WithoutCdata(std::string_view content) {
  constexpr std::string_view kOpen = "<![CDATA[";
  // Content of 8 characters or fewer cannot hold the 9-character opener.
  if (content.size() <= 8) return content;
  const std::size_t open = content.find(kOpen);
  if (open == std::string_view::npos) return content;
  // The last "]]>" is taken, so several CDATA sections come out as one run with the inner markers
  // left in. When no "]]>" follows the opener, the content is returned unchanged.
  const std::size_t close = content.rfind("]]>");
  if (close == std::string_view::npos || close < open + kOpen.size()) return content;
  return content.substr(open + kOpen.size(), close - open - kOpen.size());
}

// The encoding named by the XML declaration at the start of the text, lower case; empty when
// there is no declaration or it names none.
std::string DeclaredEncoding(std::string_view bytes) {
  const std::size_t start = bytes.find("<?xml");
  // Only a "<?xml" that starts at byte 64 or earlier counts.
  if (start == std::string_view::npos || start > 64) return {};  // only blanks may come before it
  const std::size_t end = bytes.find("?>", start);
  if (end == std::string_view::npos) return {};
  // The declaration up to "?>" goes through AttributeValue, which steps over "<?xml" as the
  // element's name. A missing encoding gives empty.
  return AsciiLower(AttributeValue(bytes.substr(start, end - start), "encoding"));
}

bool IsWesternSingleByte(std::string_view encoding) {
  // Compared exactly with the lowered name. Anything else, "utf-8" included, is decoded as UTF-8
  // by DocumentText.
  constexpr std::string_view kNames[] = {"iso-8859-1", "iso8859-1", "latin1", "latin-1", "l1",
                                         "windows-1252", "cp1252", "us-ascii", "ascii",
                                         "iso_8859-1", "iso-ir-100", "x-cp1252"};
  for (std::string_view name : kNames) {
    if (encoding == name) return true;
  }
  return false;
}

}  // namespace

std::string DecodeElementEntities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string decoded(text);
  for (const auto& [entity, replacement] : kElementEntities) {
    decoded = ReplaceRescanning(std::move(decoded), entity, replacement);
  }
  // Numeric references come after the named passes, so "&amp;#38;" also ends as "&". "&nbsp;" has
  // already become a plain space, U+0020.
  return DecodeNumericReferences(decoded, 7);
}

std::string DecodeAttributeValue(std::string_view value) {
  if (value.find('&') == std::string_view::npos) return std::string(value);
  std::string out;
  out.reserve(value.size());
  std::size_t i = 0;
  while (i < value.size()) {
    if (value[i] != '&') {
      out += value[i++];
      continue;
    }
    bool replaced = false;
    // At each "&" the named entities are tried first. "&nbsp;" is not among them and stays as
    // written, and nothing is rescanned: "&amp;lt;" gives "&lt;".
    for (const auto& [entity, character] : kAttributeEntities) {
      if (value.substr(i).starts_with(entity)) {
        out += character;
        i += entity.size();
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    if (value.substr(i).starts_with("&#")) {
      const std::size_t semicolon = value.find(';', i + 2);
      // Here the ";" may lie up to 12 past the "&". "&#x10FFFF;" (";" at 9) therefore decodes in
      // an attribute, while element text leaves it as written.
      if (semicolon != std::string_view::npos && semicolon - i <= 12) {
        const std::optional<std::uint32_t> code = ReferenceValue(value.substr(i + 2, semicolon - i - 2));
        if (code && AppendReferenced(out, *code)) {
          i = semicolon + 1;
          continue;
        }
      }
    }
    // An "&" that starts nothing recognised is copied, and the scan moves on one character.
    out += value[i++];
  }
  return out;
}

std::string ElementText(std::string_view text, std::string_view tag) {
  std::string open = "<";
  open += tag;
  // The first "<tag" anywhere counts, and `gt` skips over any attributes to the end of the start
  // tag.
  const std::size_t start = text.find(open);
  if (start == std::string_view::npos) return {};
  const std::size_t gt = text.find('>', start + open.size());
  if (gt == std::string_view::npos) return {};
  std::string close = "</";
  close += tag;
  close += '>';
  const std::size_t end = text.find(close, gt + 1);
  if (end == std::string_view::npos) return {};
  return DecodeElementEntities(WithoutCdata(text.substr(gt + 1, end - gt - 1)));
}

std::string AttributeValue(std::string_view tag, std::string_view name) {
  const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  const auto ends_name = [&](char c) { return is_blank(c) || c == '=' || c == '>' || c == '/'; };
  std::size_t i = 0;
  if (i < tag.size() && tag[i] == '<') {  // the element's own name
    while (i < tag.size() && !is_blank(tag[i]) && tag[i] != '>') ++i;
  }
  // Each round skips blanks, '/' and '?', then reads a name up to a blank, '=', '>' or '/'.
  while (i < tag.size()) {
    while (i < tag.size() && (is_blank(tag[i]) || tag[i] == '/' || tag[i] == '?')) ++i;
    const std::size_t name_start = i;
    while (i < tag.size() && !ends_name(tag[i])) ++i;
    const std::string_view attribute = tag.substr(name_start, i - name_start);
    while (i < tag.size() && is_blank(tag[i])) ++i;
    // A name without "=" is passed over. Where no character was consumed, as at a '>', stepping
    // one forward keeps the loop from spinning on that character.
    if (i >= tag.size() || tag[i] != '=') {
      if (i < tag.size() && i == name_start) ++i;  // a stray character: step over it
      continue;
    }
    ++i;
    while (i < tag.size() && is_blank(tag[i])) ++i;
    // An "=" at the very end of the tag ends the search with empty.
    if (i >= tag.size()) return {};
    std::string_view value;
    if (tag[i] == '"' || tag[i] == '\'') {
      const std::size_t end = tag.find(tag[i], i + 1);
      // An unterminated quote ends the whole search with empty, whichever attribute it belongs to.
      if (end == std::string_view::npos) return {};
      value = tag.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {  // unquoted, as careless writers leave it
      const std::size_t start = i;
      while (i < tag.size() && !is_blank(tag[i]) && tag[i] != '>') ++i;
      value = tag.substr(start, i - start);
    }
    // Other attributes' values are read only to step past them. The first exact match wins.
    if (attribute == name) return DecodeAttributeValue(value);
  }
  return {};
}

std::string DocumentText(std::string_view bytes, std::string_view http_charset) {
  // A UTF-8 byte-order mark is dropped before cleaning. A UTF-16 mark, in either byte order, is
  // handed over along with the bytes.
  if (bytes.starts_with("\xEF\xBB\xBF")) return tag_text::CleanUtf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    return tag_text::Utf16WithBomToUtf8(bytes);
  }
  // The XML declaration outranks the server's charset, which is used only when the declaration
  // names none.
  std::string encoding = DeclaredEncoding(bytes);
  if (encoding.empty()) encoding = AsciiLower(http_charset);
  if (IsWesternSingleByte(encoding)) return tag_text::Utf8OrWindows1252(bytes);
  return tag_text::CleanUtf8(bytes);
}

}  // namespace kestrel::podcasts
