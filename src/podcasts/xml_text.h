#pragma once

#include <string>
#include <string_view>

// The few pieces of XML the podcast readers need, found by plain substring scanning (feeds and
// OPML files are read this way, never by a general XML parser, so a feed that is not well-formed
// still yields what can be found in it).
namespace kestrel::podcasts {

// The text content of the first element whose start tag begins with "<" + tag (so "title" also
// matches "<titleX"): from the first ">" after it to the next "</tag>". CDATA wrapping is removed
// (from the first "<![CDATA[" to the last "]]>") and entities are decoded as DecodeElementEntities
// does. Empty when the element or its end is missing. Not trimmed.
std::string ElementText(std::string_view text, std::string_view tag);

// Entities as element text is decoded: the named ones "&amp;", "&lt;", "&gt;", "&quot;",
// "&apos;" and "&nbsp;" each over the whole text in that order, every replacement rescanned (so
// a doubly encoded "&amp;lt;" ends as "<"); then numeric references "&#NNN;" / "&#xHH;" whose
// ";" lies within 7 characters of the "&". A reference to a lone surrogate becomes U+FFFD; one to
// 0, or beyond U+10FFFF, stays as written.
std::string DecodeElementEntities(std::string_view text);

// One pass over an attribute value: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and decimal and
// hexadecimal character references become their characters ("?a=1&amp;b=2" becomes
// "?a=1&b=2"); anything else stays as written.
std::string DecodeAttributeValue(std::string_view value);

// The value of attribute `name` (exactly, letter case included) in an element's start tag,
// decoded by DecodeAttributeValue: the tag is walked attribute by attribute, so neither a longer
// name ending in the same letters nor a quoted value that happens to hold `name="` is taken for
// it. Double or single quotes (or none). Empty when absent or unterminated.
std::string AttributeValue(std::string_view tag, std::string_view name);

// A feed or OPML file's bytes as UTF-8 text, decoded by what they declare: a byte-order mark
// (UTF-8, UTF-16), else the encoding of the XML declaration, else the charset the server named
// (`http_charset`, may be empty), else UTF-8. A body declared in ISO-8859-1, Windows-1252 or
// US-ASCII is read through Windows-1252 (as browsers do) unless it is valid UTF-8 throughout:
// publishers often declare Latin-1 over bytes that are really UTF-8. Undeclared and unknown
// encodings are read as UTF-8, each byte that does not belong to it becoming U+FFFD. The text
// ends at the first NUL, as every received body does.
std::string DocumentText(std::string_view bytes, std::string_view http_charset = {});

}  // namespace kestrel::podcasts
