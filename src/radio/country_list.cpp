/*
 * Loads the country names once per run on a detached thread and serves them to any thread under
 * one mutex. StartLoadingCountries claims the load by setting loading under the lock, so a call
 * while a fetch runs, or after it finished, starts nothing. The fetching thread stores the names,
 * sets loaded and clears loading together, wakes waiters, then runs the callback.
 * ResetCountriesForTesting waits on the condition variable until no fetch is running before it
 * clears the list.
 */
#include "radio/country_list.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "net/network_work.h"
#include "radio/station_directories.h"

namespace kestrel {
namespace {

struct CountryState {
  std::mutex mutex;
  std::condition_variable idle;
  std::vector<std::string> names;
  bool loaded = false;
  bool loading = false;
};

CountryState& State() {
  static auto* state = new CountryState();  // outlives a fetch still running at exit
  return *state;
}

}  // namespace

bool StartLoadingCountries(std::function<void()> loaded) {
  CountryState& state = State();
  {
    std::lock_guard lock(state.mutex);
    if (state.loaded || state.loading) return false;
    state.loading = true;
  }
  try {
    std::thread([loaded = std::move(loaded)] {
      const NetworkWork network;  // the exit calls the fetch off and waits for this thread
      std::vector<std::string> names = FetchRadioBrowserCountries();
      CountryState& state = State();
      {
        std::lock_guard lock(state.mutex);
        state.names = std::move(names);
        state.loaded = true;
        state.loading = false;
      }
      state.idle.notify_all();
      // The lock is already released here, so the callback may call CountriesLoaded or
      // LoadedCountries without blocking on this thread's own mutex.
      if (loaded) loaded();
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard lock(state.mutex);
    // The thread could not be created: loading is cleared so that a later call can start the fetch
    // again.
    state.loading = false;
    return false;
  }
  return true;
}

bool CountriesLoaded() {
  std::lock_guard lock(State().mutex);
  return State().loaded;
}

std::vector<std::string> LoadedCountries() {
  std::lock_guard lock(State().mutex);
  return State().names;
}

void ResetCountriesForTesting() {
  CountryState& state = State();
  std::unique_lock lock(state.mutex);
  state.idle.wait(lock, [&state] { return !state.loading; });
  state.names.clear();
  state.loaded = false;
}

}  // namespace kestrel
