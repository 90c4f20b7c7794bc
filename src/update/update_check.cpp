/*
 * Runs the release check away from the interface thread. CheckLatestRelease fetches and reads the
 * list, and StartUpdateCheck runs it on a detached thread that posts the result back as
 * kMsgUpdateOffer.
 */
#include "update/update_check.h"

#include <chrono>
#include <thread>

#include "base/thread_name.h"
#include "base/ui_messages.h"
#include "net/http.h"
#include "net/network_work.h"
#include "storage/settings.h"

namespace kestrel::update {

UpdateInfo CheckLatestRelease() {
  NetworkWork network_work;
  const std::string answer = GitHubApiGet(std::string(kGitHubApiHost), ReleasesPath(), true);
  return ReadLatestRelease(answer, RunningVersion(), RunningCommit(), IsInstalledCopy());
}

void StartUpdateCheck(bool silent) {
  std::thread([silent] {
    NameThisThread("kestrel-update-check");
    if (silent) std::this_thread::sleep_for(std::chrono::milliseconds(kStartupCheckDelayMs));
    // Checked after the start-up delay, so a player that closed during the wait posts nothing.
    if (!HasUi() || TransfersCalledOff()) return;  // the player has closed meanwhile
    UpdateInfo info = CheckLatestRelease();
    info.silent = silent;
    PostToUi(kMsgUpdateOffer, 0, 0, std::make_unique<UpdateInfoPayload>(std::move(info)));
  }).detach();
}

}  // namespace kestrel::update
