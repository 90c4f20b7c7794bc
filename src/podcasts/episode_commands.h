#pragma once

#include <functional>
#include <vector>

#include "podcasts/feed.h"
#include "podcasts/podcast_work.h"
#include "storage/database_records.h"

// What the Podcasts window does with a feed's episodes: load them, play some, download some.
// Each answers the user by speech (and the report window when a feed cannot be read); the window
// only keeps its lists. Loading and chapters files run off the user-interface thread and come
// back by message. User-interface thread only.
namespace kestrel::podcasts {

// Says "Loading episodes" and fetches the subscription's feed (with its stored login); `touch`
// marks the subscription refreshed first. On success `loaded` gets the episodes, then "%d
// episodes" is said; on failure "Failed to load episodes" and the report window ("Podcast Load
// Failed") show why, and `loaded` gets an empty list.
WorkTicket LoadEpisodes(const PodcastSubscription& subscription, bool touch,
                        std::function<void(std::vector<Episode>&)> loaded);

// Replaces the playlist with the episodes, in order, each from its downloaded file when one is on
// disk, else from its address, and plays the first ("Playing", or "Playing %d episodes" for two
// or more). With `with_chapters` the first episode's chapters file is fetched first and its
// chapters become those of the first item. Nothing for an empty list. 0 when nothing is fetched.
WorkTicket PlayEpisodes(const std::vector<Episode>& episodes, bool with_chapters);

// The Download button: the selected episodes into the downloads folder (per feed with
// OrganizeByFeed, `feed` being the subscription whose episodes are shown, or nullptr).
void DownloadSelectedEpisodes(const std::vector<Episode>& selected, const PodcastSubscription* feed);
// The Download All button: every loaded episode, always as one batch.
void DownloadAllEpisodes(const std::vector<Episode>& loaded, const PodcastSubscription* feed);

}  // namespace kestrel::podcasts
