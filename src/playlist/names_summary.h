#pragma once

#include <string>
#include <string_view>
#include <vector>

// One short spoken line about many files: a long list of broken items must not become a minute
// of speech, nor a line of garbage from a name nobody can read.
namespace kestrel {

// `translated_prefix`, a blank, the file names of the first three items (each cut to 80
// characters), joined by ", ", and for the rest " and N more" in the active language, N in
// decimal digits: "Cannot play file: a.mp3, b.mp3, c.mp3 and 7 more". Empty for no items.
std::string NamesSummary(std::string_view translated_prefix, const std::vector<std::string>& items);

}  // namespace kestrel
