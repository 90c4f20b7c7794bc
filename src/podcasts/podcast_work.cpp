/*
 * Runs slow podcast work on detached threads and brings each result back to the user-interface
 * thread, where it runs only if its ticket is still waiting. A ticket enters the waiting set when
 * work starts. The worker calls `work`, pairs the continuation it returns with the ticket and
 * posts it. DeliverPodcastWork erases the ticket and runs the continuation, so a ticket erased
 * earlier by DropPodcastWork silences its answer. The Start functions fetch inside `work` and hand
 * the result to the caller's callback through a shared pointer held by the continuation.
 */
#include "podcasts/podcast_work.h"

#include <set>
#include <thread>

#include "base/ui_messages.h"
#include "net/network_work.h"
#include "podcasts/podcast_chapters.h"

namespace kestrel::podcasts {
namespace {

struct WorkAnswer : UiPayload {
  WorkTicket ticket = 0;
  std::function<void()> finish;
};

struct WorkBook {
  // Tickets start at 1, so callers can store 0 to mean nothing is pending, and dropping 0 erases
  // nothing.
  WorkTicket next = 1;
  std::set<WorkTicket> waiting;  // started, answer not delivered, not dropped
};

WorkBook& Book() {
  static WorkBook book;
  return book;
}

}  // namespace

WorkTicket RunPodcastWork(std::function<std::function<void()>()> work) {
  const WorkTicket ticket = Book().next++;
  Book().waiting.insert(ticket);
  // The worker gets only its copied ticket and `work`; it never calls Book(), which is read and
  // changed only on the user-interface thread.
  std::thread([ticket, work = std::move(work)] {
    const NetworkWork network;  // the exit calls the fetches off and waits for this thread
    auto answer = std::make_unique<WorkAnswer>();
    answer->ticket = ticket;
    answer->finish = work();
    PostToUi(kMsgPodcastWorkDone, static_cast<std::uint64_t>(ticket), 0, std::move(answer));
  }).detach();
  return ticket;
}

void DropPodcastWork(WorkTicket ticket) { Book().waiting.erase(ticket); }

void DeliverPodcastWork(std::unique_ptr<UiPayload> payload) {
  auto* answer = dynamic_cast<WorkAnswer*>(payload.get());
  // erase returns 0 when the ticket was dropped or already delivered, so each continuation runs at
  // most once and never after a drop; erasing first also keeps it out of PodcastWorkInFlight while
  // it runs.
  if (!answer || Book().waiting.erase(answer->ticket) == 0) return;
  if (answer->finish) answer->finish();
}

int PodcastWorkInFlight() { return static_cast<int>(Book().waiting.size()); }

WorkTicket StartFeedFetch(const std::string& url, const std::string& user, const std::string& password,
                          std::function<void(FeedAnswer&)> done) {
  return RunPodcastWork([url, user, password, done = std::move(done)]() -> std::function<void()> {
    // std::function needs a copyable callable, so the result lives in a shared pointer that the
    // continuation copies.
    auto answer = std::make_shared<FeedAnswer>();
    answer->url = url;
    answer->ok = FetchFeed(url, user, password, &answer->report, answer->channel_title, answer->episodes);
    return [answer, done] { done(*answer); };
  });
}

WorkTicket StartSearch(const std::string& term, std::function<void(std::vector<PodcastSearchResult>&)> done) {
  return RunPodcastWork([term, done = std::move(done)]() -> std::function<void()> {
    auto results = std::make_shared<std::vector<PodcastSearchResult>>(SearchPodcasts(term));
    return [results, done] { done(*results); };
  });
}

WorkTicket StartChaptersLoad(const std::string& url, std::function<void(ChapterList&)> done) {
  return RunPodcastWork([url, done = std::move(done)]() -> std::function<void()> {
    auto chapters = std::make_shared<ChapterList>();
    LoadPodcastChapters(url, *chapters);
    return [chapters, done] { done(*chapters); };
  });
}

WorkTicket StartOpmlRead(const std::string& path, std::function<void(const std::vector<OpmlEntry>&)> read,
                         std::function<void(std::vector<OpmlEntry>&)> titled) {
  return RunPodcastWork([path, read = std::move(read), titled = std::move(titled)]() -> std::function<void()> {
    auto entries = std::make_shared<std::vector<OpmlEntry>>(ReadOpmlFile(path));
    return [entries, read, titled] {
      read(*entries);
      // An empty list ends here: no second piece of work is started and `titled` is never called.
      if (entries->empty()) return;
      // The names still missing are fetched by a second piece of work.
      RunPodcastWork([entries, titled]() -> std::function<void()> {
        for (OpmlEntry& entry : *entries) {
          if (!entry.title.empty()) continue;
          std::vector<Episode> episodes;
          // FetchFeed writes the channel title straight into the entry; the episodes it reads are
          // thrown away.
          FetchFeed(entry.url, "", "", nullptr, entry.title, episodes);
        }
        return [entries, titled] { titled(*entries); };
      });
    };
  });
}

}  // namespace kestrel::podcasts
