#include "base/item_lines.h"

#include "base/utf8.h"

namespace kestrel {
namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kLocalHost = "localhost";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Bytes a URL's path carries as they are; every other byte is escaped.
bool IsPlainUrlByte(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool HoldsControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

std::optional<std::string> ItemAsLine(std::string_view item) {
  const bool fits = !item.empty() && !HoldsControlCharacter(item) && !IsBlank(item.front()) &&
                    !IsBlank(item.back());
  if (fits) return std::string(item);
  if (item.empty() || item.front() != '/') return std::nullopt;
  // The URL form is read back only as UTF-8 (see PathOfFileUrl): a name that is not would come
  // back as the URL's own text, another item.
  if (!IsValidUtf8(item)) return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url(kFileScheme);
  for (const char ch : item) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) return std::nullopt;
    if (IsPlainUrlByte(c)) {
      url.push_back(ch);
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 0x0F]);
    }
  }
  return url;
}

std::optional<std::string> PathOfFileUrl(std::string_view text) {
  if (!StartsWithIgnoreAsciiCase(text, kFileScheme)) return std::nullopt;
  std::string_view rest = text.substr(kFileScheme.size());
  if (rest.size() > kLocalHost.size() && StartsWithIgnoreAsciiCase(rest, kLocalHost) &&
      rest[kLocalHost.size()] == '/') {
    rest.remove_prefix(kLocalHost.size());
  }
  if (rest.empty() || rest.front() != '/') return std::nullopt;  // another host's file

  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      path.push_back(static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2])));
      i += 2;
    } else {
      path.push_back(rest[i]);  // a "%" that starts no escape stands for itself
    }
  }
  // Items are UTF-8 throughout the player; a name that is not cannot be shown or spoken.
  if (path.find('\0') != std::string::npos || !IsValidUtf8(path)) return std::nullopt;
  return path;
}

std::string ItemFromLine(std::string_view line) {
  if (std::optional<std::string> path = PathOfFileUrl(line)) return std::move(*path);
  return std::string(line);
}

}  // namespace kestrel
