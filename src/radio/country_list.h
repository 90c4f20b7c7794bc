#pragma once

#include <functional>
#include <string>
#include <vector>

// The radio-browser country names offered by the search page, fetched once per run on a thread
// of its own the first time the radio dialog opens. A failed fetch leaves the list empty for the
// rest of the run (the country box then offers "(Any)" and what the user types).
namespace kestrel {

// Starts the fetch unless the list is loaded or loading; `loaded` runs on the fetching thread
// once the list is filled (or the fetch failed). False when nothing was started.
bool StartLoadingCountries(std::function<void()> loaded);
bool CountriesLoaded();
// The names, most stations first (empty until loaded). Any thread.
std::vector<std::string> LoadedCountries();

// Forgets the list and waits for a fetch still running (tests).
void ResetCountriesForTesting();

}  // namespace kestrel
