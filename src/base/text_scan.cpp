/*
 * Trims blanks from strings and finds a named header's value by walking a block one line at a
 * time. Each result is a view into the caller's text, so it stays valid only as long as that text
 * does.
 */
#include "base/text_scan.h"

#include "base/utf8.h"

namespace kestrel {
namespace {

// NUL counts as a break, so blocks of NUL-separated lines scan the same way as CR or LF ones.
bool IsLineBreak(char c) { return c == '\0' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view Trim(std::string_view text, std::string_view characters) {
  return TrimTrailing(TrimLeading(text, characters), characters);
}

std::string_view TrimLeading(std::string_view text, std::string_view characters) {
  const std::size_t first = text.find_first_not_of(characters);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimTrailing(std::string_view text, std::string_view characters) {
  const std::size_t last = text.find_last_not_of(characters);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view HeaderValue(std::string_view block, std::string_view name) {
  // Without this check an empty name would match a line such as ": x".
  if (name.empty()) return {};
  std::size_t at = 0;
  while (at < block.size()) {
    std::size_t end = at;
    while (end < block.size() && !IsLineBreak(block[end])) ++end;
    const std::string_view line = block.substr(at, end - at);
    // An empty line ends the block; the LF of a CR LF pair is not one.
    const bool crlf_tail = at > 0 && block[at - 1] == '\r' && end < block.size() &&
                           block[end] == '\n' && line.empty();
    // In "A: 1\r\nB: 2" the scan at the LF finds an empty line after a CR and skips it. In "A:
    // 1\r\n\r\nB: 2" the second CR gives an empty line after an LF, so B is never reached.
    if (line.empty() && !crlf_tail) return {};
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualsIgnoreAsciiCase(Trim(line.substr(0, colon)), name)) {
      return Trim(line.substr(colon + 1));
    }
    // Steps past a single break character; `at` reaches the block's size when the block ends in a
    // break.
    at = end + 1;
  }
  return {};
}

}  // namespace kestrel
