// The exit's call-off: threads let go with a transfer still running must leave libcurl before the
// process ends, however long the server stays silent.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "net/http.h"
#include "net/net_test_fixture.h"
#include "net/network_work.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

class CallOffTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // Limits far beyond the test, so only the call-off can end the transfers.
    TransferLimits patient;
    patient.memory_stall_seconds = 600;
    patient.memory_total_seconds = 600;
    patient.download_stall_seconds = 600;
    SetTransferLimits(patient);
  }
  void TearDown() override {
    ResumeTransfersForTesting();
    NetTest::TearDown();
  }
};

TEST_F(CallOffTest, TheExitEndsTransfersWaitingOnASilentServer) {
  server().Handle("/silent", NeverAnswering());
  server().Serve("/answered", HttpResponse(200, "body"));
  TempFolder folder;
  const std::filesystem::path path = folder.path() / "episode.mp3";
  auto text_ok = std::make_shared<std::atomic<bool>>(true);
  auto file_ok = std::make_shared<std::atomic<bool>>(true);
  const std::size_t seen = server().RequestsFor("/silent").size();

  // Detached, as the program's workers are: only the network-work count tells when they end.
  std::thread([text_ok] {
    const NetworkWork network;
    *text_ok = !HttpGet(FeedUrl("/silent"), "", "").empty();
  }).detach();
  std::thread([file_ok, path] {
    const NetworkWork network;
    static const std::atomic<bool> never{false};
    *file_ok = DownloadToFile(FeedUrl("/silent"), path, never);
  }).detach();
  ASSERT_TRUE(server().WaitForRequestsFor("/silent", seen + 1, std::chrono::seconds(30)));
  EXPECT_FALSE(WaitForNetworkWork(std::chrono::milliseconds(0)));

  CallOffAllTransfers();
  EXPECT_TRUE(WaitForNetworkWork(kNetworkPatienceAtExit));
  EXPECT_FALSE(*text_ok);
  EXPECT_FALSE(*file_ok);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Nothing started after the call-off reaches the network either.
  EXPECT_EQ(HttpGet(FeedUrl("/answered"), "", ""), "");

  ResumeTransfersForTesting();
  EXPECT_EQ(HttpGet(FeedUrl("/answered"), "", ""), "body");
}

}  // namespace
}  // namespace kestrel::test
