#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The small scanners that read the station directories' answers. They are not JSON or XML
// parsers: they look for quoted keys and attribute names as exact, case-sensitive substrings,
// which is all the directories' answers need and copes with answers that a strict parser would
// refuse. Outside input: any text gives a result, never a failure.
namespace kestrel {

// The string value of "key":"..." (no blanks allowed around the colon): up to the next quote not
// directly preceded by a backslash, escapes left as they stand. Empty when the key is missing.
std::string_view StringField(std::string_view object, std::string_view key);

// The integer after "key": and any blanks, read as C's atoi does (a sign, then digits); 0 when the
// key is missing or no number follows; held to the int range.
int NumberField(std::string_view object, std::string_view key);

// "key": followed by a string (read as StringField) or a bare value (up to the first ",", "}"
// or "]", untrimmed).
std::string_view ValueField(std::string_view object, std::string_view key);

// A JSON string's "\/" as "/": addresses written by encoders that escape every slash.
std::string UnescapeJsonSlashes(std::string_view text);

// An integer as C's atoi reads it from the start of `text`, held to the int range.
int LeadingInteger(std::string_view text);

// Walks the brace-balanced objects of a text one after another: each "{" to its matching "}",
// braces inside quoted strings not counted. An object left open at the end ends the walk.
class ObjectWalk {
 public:
  explicit ObjectWalk(std::string_view text) : text_(text) {}
  // The next object, or false when there is none.
  bool Next(std::string_view& object);

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// The bracket-balanced array beginning at the first "[" from `from` on, brackets inside quoted
// strings not counted; empty when there is none or it is never closed.
std::string_view ArrayFrom(std::string_view text, std::size_t from);

// The value of attribute `name` in an element's text: after the first name="; up to the next
// quote. A substring search, so "text" also matches the end of "subtext" when that comes first.
std::string_view XmlAttribute(std::string_view element, std::string_view name);

// XML character and entity references decoded: &amp; &lt; &gt; &quot; &apos; and numeric
// references (&#233; &#xE9;) of valid characters; anything else stays as it is.
std::string DecodeXmlEntities(std::string_view text);

}  // namespace kestrel
