#pragma once

#include <string_view>

// Which items are internet addresses, by their scheme, ASCII case ignored.
namespace kestrel {

// Begins with "http://" or "https://": the schemes internet streams and the Open URL dialog take.
bool IsHttpUrl(std::string_view text);
// Begins with "http://", "https://" or "ftp://": a playlist item the opener treats as an address
// rather than a file.
bool IsUrlItem(std::string_view item);

}  // namespace kestrel
