// The download of a portable update through a fixture server, its checks, and the archive
// unpacked and swapped in. Archives are made here: with the tar program as a release would be,
// and with libarchive for the hostile ones tar will not write.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <thread>

#include "net/fixture_http_server.h"
#include "net/fixture_tls_server.h"
#include "support/temp_folder.h"
#include "update/portable_update.h"
#include "update/update_download.h"

namespace kestrel::update {
namespace {

using test::FixtureConnection;
using test::FixtureHttpServer;
using test::FixtureRequest;
using test::HttpResponse;
using test::ReadWholeFile;
using test::TempFolder;

// A release archive as `tar` makes it: one top folder holding the program and its docs.
std::string MakeReleaseArchive(const TempFolder& folder, const std::string& program_text) {
  // Both files sit under one top folder, kestrel-0.2.0, the same layout a release archive has.
  folder.Write("release/kestrel-0.2.0/kestrel", program_text);
  folder.Write("release/kestrel-0.2.0/docs/readme.txt", "new readme");
  const auto archive = folder.path() / "release.tar.gz";
  // "-C release" makes every entry name start with "kestrel-0.2.0/". Exit status 0 means tar
  // succeeded.
  EXPECT_EQ(test::RunProgram({"tar", "-czf", archive.string(), "-C", (folder.path() / "release").string(),
                              "kestrel-0.2.0"}),
            0);
  return ReadWholeFile(archive);
}

// A gzipped tar with exactly these entries (name, link target or empty for a file).
std::string MakeCraftedArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
  // libarchive writes into this fixed 1 MiB buffer, so the whole crafted archive must fit in it.
  std::vector<char> buffer(1 << 20);
  size_t used = 0;
  archive* writer = archive_write_new();
  // Each entry is written under exactly the name given, including ".." and absolute paths.
  archive_write_set_format_pax_restricted(writer);
  archive_write_add_filter_gzip(writer);
  // used receives the number of bytes written so far, and it is final only after the close.
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const auto& [name, link] : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_perm(entry, 0755);
    if (link.empty()) {
      archive_entry_set_filetype(entry, AE_IFREG);
      // The size must match the two bytes of "hi" written next.
      archive_entry_set_size(entry, 2);
      archive_write_header(writer, entry);
      archive_write_data(writer, "hi", 2);
    } else {
      archive_entry_set_filetype(entry, AE_IFLNK);
      // A link carries only its target and no data.
      archive_entry_set_symlink(entry, link.c_str());
      archive_write_header(writer, entry);
    }
    archive_entry_free(entry);
  }
  // Closing flushes the gzip trailer into the buffer; returning before the close would give a
  // truncated archive.
  archive_write_close(writer);
  archive_write_free(writer);
  // Only the written bytes are returned, not the whole 1 MiB buffer.
  return std::string(buffer.data(), used);
}

class UpdateDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A program folder whose name contains a space.
    places_.program_dir = folder_.path() / "portable kestrel";
    places_.download_parent = folder_.path() / "cache";
    // Three top-level entries: kestrel, docs and Kestrel.ini. ExpectNothingLeft counts exactly
    // these.
    folder_.Write("portable kestrel/kestrel", "old program");
    folder_.Write("portable kestrel/docs/readme.txt", "old readme");
    // The settings file is not in any release archive, and it must survive the swap unchanged.
    folder_.Write("portable kestrel/Kestrel.ini", "[Playback]\nVolume=0.5\n");
  }

  // The cases below reach the unpacking step with size 0 and an empty checksum, so those values
  // mean "not stated" and skip both checks.
  UpdateInfo Offer(const std::string& target, std::uint64_t size = 0, const std::string& sha256 = "") const {
    UpdateInfo info;
    info.available = true;
    info.version = "0.2.0";
    info.asset_name = "kestrel-0.2.0-linux-x86_64.tar.gz";
    info.asset_url = "http://127.0.0.1:" + std::to_string(server_.port()) + target;
    info.asset_size = size;
    info.asset_sha256 = sha256;
    return info;
  }

  // RunUpdateDownload blocks until it is done, so finished must already be set on return.
  // UpdateProgress holds atomics and cannot be moved, so it is returned in a unique_ptr.
  std::unique_ptr<UpdateProgress> Run(const UpdateInfo& info) {
    auto progress = std::make_unique<UpdateProgress>();
    RunUpdateDownload(info, places_, *progress);
    EXPECT_TRUE(progress->finished.load());
    return progress;
  }

  // Nothing of a failed or called-off update is left: no download, no staging folder.
  void ExpectNothingLeft() const {
    // With ec, a missing download_parent makes is_empty return false instead of throwing, so the
    // expectation fails and the test goes on.
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(places_.download_parent, ec)) << places_.download_parent;
    int entries = 0;
    // Only top-level entries are counted, so a staging folder left beside the program would make
    // four.
    for (const auto& entry : std::filesystem::directory_iterator(places_.program_dir)) {
      (void)entry;
      ++entries;
    }
    EXPECT_EQ(entries, 3) << "only the program's own files";
    EXPECT_EQ(ReadWholeFile(places_.program_dir / "kestrel"), "old program");
  }

  TempFolder folder_;
  FixtureHttpServer server_;
  UpdatePlaces places_;
};

TEST_F(UpdateDownloadTest, AVerifiedArchiveIsUnpackedAndSwappedInKeepingTheSettings) {
  const std::string archive = MakeReleaseArchive(folder_, "new program");
  server_.Serve("/good.tar.gz", HttpResponse(200, archive));
  TempFolder scratch;
  // FileSha256 reads a file, so the digest is taken from a copy of the archive on disk.
  const auto copy = scratch.Write("a.tar.gz", archive);
  // Size and checksum are both stated and both correct, so both checks must pass.
  const auto run = Run(Offer("/good.tar.gz", archive.size(), FileSha256(copy)));
  const UpdateProgress& progress = *run;
  ASSERT_EQ(progress.outcome, UpdateProgress::Outcome::kReady) << progress.problem;
  EXPECT_EQ(progress.bytes_done.load(), archive.size());
  // Staging is a folder inside program_dir, and the downloaded archive has already been removed
  // from download_parent.
  EXPECT_EQ(progress.staging.parent_path(), places_.program_dir);
  EXPECT_TRUE(std::filesystem::is_empty(places_.download_parent));

  std::string problem;
  // The new program ends up directly at program_dir/kestrel, without the kestrel-0.2.0 folder in
  // between. Kestrel.ini is not in the archive and keeps its text. The staging folder is gone
  // afterwards.
  ASSERT_TRUE(ReplaceProgramFiles(progress.staging, places_.program_dir, problem)) << problem;
  EXPECT_EQ(ReadWholeFile(places_.program_dir / "kestrel"), "new program");
  EXPECT_EQ(ReadWholeFile(places_.program_dir / "docs/readme.txt"), "new readme");
  EXPECT_EQ(ReadWholeFile(places_.program_dir / "Kestrel.ini"), "[Playback]\nVolume=0.5\n");
  EXPECT_FALSE(std::filesystem::exists(progress.staging));
}

TEST_F(UpdateDownloadTest, NothingUnverifiedIsKept) {
  const std::string archive = MakeReleaseArchive(folder_, "new program");
  server_.Serve("/missing.tar.gz", HttpResponse(404, "<html>Not Found</html>"));
  // The server announces the whole length and sends a part of it.
  server_.Handle("/truncated.tar.gz", [&archive](const FixtureRequest&, FixtureConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(archive.size()) +
                    "\r\nConnection: close\r\n\r\n" + archive.substr(0, archive.size() / 2));
  });
  server_.Serve("/good.tar.gz", HttpResponse(200, archive));
  server_.Serve("/page.tar.gz", HttpResponse(200, "<html>a login page in place of the file</html>"));
  struct Case {
    const char* what;
    UpdateInfo info;
    std::string problem;
  };
  // The first two cases fail during the transfer, then the size check fails, then the checksum
  // check, then unpacking.
  const Case cases[] = {
      {"an error page", Offer("/missing.tar.gz"), "Failed to download update."},
      {"a truncated body", Offer("/truncated.tar.gz"), "Failed to download update."},
      {"another size than the release states", Offer("/good.tar.gz", archive.size() + 1),
       "The downloaded update is incomplete. It was not installed."},
      {"a checksum mismatch", Offer("/good.tar.gz", archive.size(), std::string(64, '0')),
       "The downloaded update does not match the release's checksum. It was not installed."},
      {"a page that is no archive", Offer("/page.tar.gz"),
       "The update archive is damaged or unsafe. It was not installed."},
  };
  // ExpectNothingLeft runs after every case, so a leftover from one case would also show up as a
  // failure in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto progress = Run(c.info);
    EXPECT_EQ(progress->outcome, UpdateProgress::Outcome::kFailed);
    EXPECT_EQ(progress->problem, c.problem);
    ExpectNothingLeft();
  }
}

TEST_F(UpdateDownloadTest, ACancelLeavesNoFile) {
  // A server that sends a first piece and then waits: the cancel must end the transfer.
  server_.Handle("/slow.tar.gz", [](const FixtureRequest&, FixtureConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\nConnection: close\r\n\r\n" +
                    std::string(64 * 1024, 'x'));
    connection.Pause(60000);
  });
  UpdateProgress progress;
  // The download runs on its own thread because the test has to cancel it while it runs. progress
  // is shared by reference and outlives the join.
  std::thread worker([&] { RunUpdateDownload(Offer("/slow.tar.gz"), places_, progress); });
  while (progress.bytes_done.load() == 0 && !progress.finished.load()) std::this_thread::yield();
  // The cancel is set once bytes have arrived. If the download finished first, the outcome would
  // not be kCancelled.
  progress.cancel.store(true);
  // The worker is joined before any check, so outcome and the folders are final.
  worker.join();
  EXPECT_EQ(progress.outcome, UpdateProgress::Outcome::kCancelled);
  ExpectNothingLeft();
}

TEST_F(UpdateDownloadTest, HostileArchivesAreRefusedWhole) {
  // In order: a name climbing out with "..", an absolute name, a link to an absolute folder, a
  // link climbing out, and an archive without the program file.
  const std::vector<std::vector<std::pair<std::string, std::string>>> archives = {
      {{"kestrel", ""}, {"../escaped", ""}},
      {{"kestrel", ""}, {"/tmp/absolute-kestrel-test", ""}},
      {{"kestrel", ""}, {"lib", "/etc"}},
      {{"kestrel", ""}, {"lib", "../../outside"}},
      {{"docs/readme.txt", ""}},  // no program
  };
  for (const auto& entries : archives) {
    // The last entry's name tells which archive failed.
    SCOPED_TRACE(entries.back().first);
    TempFolder staging;
    // The archive is written next to the staging folder, not inside it, so only the unpacked
    // entries can appear under staging.
    const auto archive = staging.Write("../" + staging.path().filename().string() + "-crafted.tar.gz",
                                       MakeCraftedArchive(entries));
    std::filesystem::create_directories(staging.path() / "out");
    std::string problem;
    // Each archive must be refused as a whole, with the single "damaged or unsafe" message.
    EXPECT_FALSE(UnpackUpdate(archive, staging.path() / "out", problem));
    EXPECT_EQ(problem, "The update archive is damaged or unsafe. It was not installed.");
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute-kestrel-test"));
    EXPECT_FALSE(std::filesystem::exists(staging.path() / "escaped"));
    // The archive lies outside the staging folder, so it is removed by hand at the end of each
    // turn.
    std::filesystem::remove(archive);
  }
}

TEST(UpdateChecksum, ReadsSha256sumLinesAndBareDigests) {
  const std::string hex(64, 'b');
  // A sha256sum line of the form "digest  filename" gives just the digest.
  EXPECT_EQ(ChecksumFromText(hex + "  kestrel-linux.tar.gz\n"), hex);
  // Upper-case hex is returned in lower case.
  EXPECT_EQ(ChecksumFromText(std::string(64, 'B') + "\n"), hex);
  EXPECT_EQ(ChecksumFromText("not a checksum"), "");
  // Exactly 64 hex characters are accepted: 63 and 65 both give an empty string.
  EXPECT_EQ(ChecksumFromText(std::string(63, 'b')), "");
  EXPECT_EQ(ChecksumFromText(std::string(65, 'b')), "");
}

}  // namespace
}  // namespace kestrel::update
