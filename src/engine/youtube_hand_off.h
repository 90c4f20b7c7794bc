#pragma once

#include <string>

// The YouTube item waiting to be handed from its stream to its cached file once the file has
// downloaded (the "hybrid" start). Opening anything else drops it (CancelYouTubeHandOff, in
// pending_media_hooks.h), so a late download never replaces newer playback. User-interface thread;
// the flag itself is atomic, since the download's worker only ever reads it.
namespace kestrel {

// `video_id` now streams and waits for its cached file.
void ArmYouTubeHandOff(const std::string& video_id);
// True once, when `video_id` is the item waiting (exact comparison): the wait ends.
bool TakeYouTubeHandOff(const std::string& video_id);
// Whether an item waits.
bool YouTubeHandOffPending();

}  // namespace kestrel
