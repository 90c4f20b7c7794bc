/*
 * Keeps one waiting video id and an atomic pending flag. Arming overwrites the id and sets the
 * flag. Taking succeeds only for the matching id and clears the flag. Cancelling clears only the
 * flag and leaves the id in place.
 */
#include "engine/youtube_hand_off.h"

#include <atomic>

#include "engine/pending_media_hooks.h"

namespace kestrel {
namespace {

std::atomic<bool> g_pending{false};
std::string& WaitingId() {
  // The string is allocated on the heap and never deleted here, so it is never destroyed during
  // static destruction.
  static auto* id = new std::string;
  return *id;
}

}  // namespace

void ArmYouTubeHandOff(const std::string& video_id) {
  // The id is written before the flag is raised.
  WaitingId() = video_id;
  g_pending.store(true);
}

bool TakeYouTubeHandOff(const std::string& video_id) {
  if (!g_pending.load() || WaitingId() != video_id) return false;
  // exchange returns true only to the caller that actually clears the flag. If a cancel lands
  // between the load and the exchange, the result is false.
  return g_pending.exchange(false);
}

bool YouTubeHandOffPending() { return g_pending.load(); }

void CancelYouTubeHandOff() { g_pending.store(false); }

}  // namespace kestrel
