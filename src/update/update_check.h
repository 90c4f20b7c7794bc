#pragma once

#include <memory>

#include "base/post_to_ui.h"
#include "update/release_info.h"

// Asking GitHub for the latest release, on a thread of its own; the answer reaches the main
// window as message 1224 (kMsgUpdateOffer) carrying an UpdateInfoPayload.
namespace kestrel::update {

struct UpdateInfoPayload : UiPayload {
  explicit UpdateInfoPayload(UpdateInfo value) : info(std::move(value)) {}
  UpdateInfo info;
};

// The release list fetched and read against the running build (blocking; any thread).
UpdateInfo CheckLatestRelease();

// Starts the check on a detached thread. `silent` is the start-up check: it waits
// kStartupCheckDelay first, and its answer says nothing unless there is an update.
void StartUpdateCheck(bool silent);
inline constexpr int kStartupCheckDelayMs = 3000;

}  // namespace kestrel::update
