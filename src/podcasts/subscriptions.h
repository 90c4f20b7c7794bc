#pragma once

#include <functional>
#include <string>
#include <vector>

#include "podcasts/feed.h"
#include "podcasts/podcast_search.h"
#include "podcasts/podcast_work.h"
#include "storage/database_records.h"

// What the user does with subscriptions: subscribe from a search or by address, unsubscribe,
// reorder, refresh, import and export OPML, search and preview. Each operation answers the user
// by speech (and a message box or the report window where one is needed); the podcast window
// binds its buttons and keys to these and refills its lists from the database afterwards. Work
// that waits on the network or the disk runs off the user-interface thread; its end is reported
// through the callback given. User-interface thread only.
namespace kestrel::podcasts {

// Subscribes to the selected search result (nullptr: none selected). The new id, or -1.
int SubscribeToSearchResult(const PodcastSearchResult* selected);

// Asks "Unsubscribe from "<name>"?" and, on Yes, deletes the subscription (and its stored
// credentials). True when the user said Yes.
bool ConfirmAndUnsubscribe(const PodcastSubscription& subscription);

// Moves row `row` of the loaded list one place up (step -1) or down (+1), numbers the whole list
// in the database and says where it went. The new row, or -1 when nothing moved.
int MoveSubscription(std::vector<PodcastSubscription>& loaded, int row, int step);

// Fetches a subscription's feed with the credentials it was added with (if any).
WorkTicket StartSubscriptionFetch(const PodcastSubscription& subscription, std::function<void(FeedAnswer&)> done);

// Refresh: marks the subscription updated (whatever the fetch gives) and fetches its feed.
WorkTicket RefreshSubscription(const PodcastSubscription& subscription, std::function<void(FeedAnswer&)> done);

// What the Add Podcast dialog gives.
struct AddPodcastRequest {
  std::string url;  // trimmed of blanks, non-empty
  std::string user;
  std::string password;
};
// Add by URL: fetches the feed with the credentials; on success subscribes under the channel
// title and keeps the credentials with the subscription; on failure says so and shows the
// diagnostic report. `added` gets the new id (-1 when nothing was added).
WorkTicket AddPodcastByUrl(const AddPodcastRequest& request, std::function<void(int id)> added = {});

// Import OPML: asks for a file, reads it, fetches missing names, subscribes to each feed and says
// how many were imported and skipped. `imported` gets the count once done.
void ImportOpml(std::function<void(int imported)> imported = {});
WorkTicket ImportOpmlFile(const std::string& path, std::function<void(int imported)> imported = {});

// Export OPML: asks where, writes the file whole and says how many were exported, or that the
// file could not be written.
void ExportOpml();

// Search: says "Searching", searches off the user-interface thread, hands the results to `show`
// (the window fills its list) and says how many were found.
WorkTicket SearchForPodcasts(const std::string& term,
                             std::function<void(const std::vector<PodcastSearchResult>&)> show = {});

// Preview: plays the first episode of a search result's feed without subscribing.
WorkTicket PreviewSearchResult(const PodcastSearchResult& result);

}  // namespace kestrel::podcasts
