/*
 * Classifies text by a scheme prefix, ignoring case; ftp counts as an item address but not as an
 * HTTP one.
 */
#include "base/url_schemes.h"

#include "base/utf8.h"

namespace kestrel {

bool IsHttpUrl(std::string_view text) {
  return StartsWithIgnoreAsciiCase(text, "http://") || StartsWithIgnoreAsciiCase(text, "https://");
}

bool IsUrlItem(std::string_view item) {
  return IsHttpUrl(item) || StartsWithIgnoreAsciiCase(item, "ftp://");
}

}  // namespace kestrel
