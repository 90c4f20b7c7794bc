#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/post_to_ui.h"

// The user's side of an update: the outcome of a check (message 1224), the offer, the progress
// dialog of a portable copy's download with its Cancel button, and the install once the download
// is verified and unpacked (message 1225). A packaged copy is offered the release page instead.
namespace kestrel::update {

// Command 112 "Check for Updates...": every outcome is reported.
void CommandCheckForUpdates(int, std::int64_t);
// At window creation when [Playback] CheckForUpdates is on: three seconds later, quietly.
void StartStartupUpdateCheck();

// Message 1224: the check's answer (an UpdateInfoPayload).
void ShowUpdateResult(std::unique_ptr<UiPayload> payload);
// Message 1225: swaps in the verified, unpacked update, then closes the main window by
// `close_main_window`; the new program starts in this process's place at its end.
void InstallUpdate(const std::function<void()>& close_main_window);

}  // namespace kestrel::update
