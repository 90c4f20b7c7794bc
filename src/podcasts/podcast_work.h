#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/post_to_ui.h"
#include "net/http.h"
#include "podcasts/feed.h"
#include "podcasts/opml.h"
#include "podcasts/podcast_search.h"
#include "tags/chapter_list.h"

// Podcast work that waits on the network or the disk (feed fetches, searches, OPML reading, chapters
// files) runs on a thread of its own, so the window keeps answering. Its answer comes back to the
// user-interface thread by message (kMsgPodcastWorkDone), which the main window hands to
// DeliverPodcastWork; the caller's continuation then runs there, where it may touch the database,
// the playlist and the windows. Start and drop on the user-interface thread only.
namespace kestrel::podcasts {

using WorkTicket = int;

// Runs `work` on a new thread; what it returns runs on the user-interface thread when the answer
// is delivered (unless the ticket was dropped first). Without a main window the answer is lost.
WorkTicket RunPodcastWork(std::function<std::function<void()>()> work);

// The caller has gone (its window closed): its answer, when it comes, is thrown away.
void DropPodcastWork(WorkTicket ticket);

// The main window's answer to kMsgPodcastWorkDone.
void DeliverPodcastWork(std::unique_ptr<UiPayload> payload);

// Work still running or answered but not yet delivered.
int PodcastWorkInFlight();

struct FeedAnswer {
  std::string url;
  bool ok = false;
  std::string channel_title;  // empty when the feed names none
  std::vector<Episode> episodes;
  FetchReport report;
};

WorkTicket StartFeedFetch(const std::string& url, const std::string& user, const std::string& password,
                          std::function<void(FeedAnswer&)> done);
WorkTicket StartSearch(const std::string& term, std::function<void(std::vector<PodcastSearchResult>&)> done);
WorkTicket StartChaptersLoad(const std::string& url, std::function<void(ChapterList&)> done);
// Reads the file, then (for entries without a title, still off the user-interface thread) fetches
// each such feed for its channel title. `read` is told what the file holds before any fetch (to
// say "No feeds found in file" or "Importing feeds"); `titled` gets the entries with the titles
// found (empty where the feed gave none).
WorkTicket StartOpmlRead(const std::string& path, std::function<void(const std::vector<OpmlEntry>&)> read,
                         std::function<void(std::vector<OpmlEntry>&)> titled);

}  // namespace kestrel::podcasts
