#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "update/release_info.h"

// Downloading a portable update on a thread of its own, into a private folder, and making sure
// it is the release's file before anything is unpacked: the server's status and announced length
// (checked by the transfer), the size the release states, and its SHA-256 checksum when the
// release publishes one. A verified archive is then unpacked beside the program (see
// portable_update.h), still on that thread, so the user interface only swaps the files in.
namespace kestrel::update {

// Shared by the progress dialog and the download thread; each holds it by shared_ptr, so neither
// can use it after the other has let it go.
struct UpdateProgress {
  std::atomic<std::uint64_t> bytes_done{0};
  std::atomic<std::uint64_t> bytes_total{0};
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};  // set last, after `outcome` and `staging`

  // Read once `finished` is set.
  enum class Outcome { kReady, kFailed, kCancelled };
  Outcome outcome = Outcome::kFailed;
  std::string problem;                 // untranslated key, for kFailed
  std::filesystem::path staging;       // the unpacked new files (kReady)
};

// Where the update is unpacked: a new private folder inside `program_dir` (same file system, so
// the new files can be renamed into place). Downloads go to a private folder under the user's
// cache. Both are made by mkdtemp: unpredictable names, created exclusively, mode 0700.
struct UpdatePlaces {
  std::filesystem::path program_dir;
  std::filesystem::path download_parent;  // the user's cache folder for Kestrel
};
UpdatePlaces CurrentUpdatePlaces();

// Starts the download thread and returns the shared state at once.
std::shared_ptr<UpdateProgress> StartUpdateDownload(const UpdateInfo& info, const UpdatePlaces& places);
// The same work on the calling thread (tests).
void RunUpdateDownload(const UpdateInfo& info, const UpdatePlaces& places, UpdateProgress& progress);

// The lower-case hex SHA-256 of a file; empty when it cannot be read.
std::string FileSha256(const std::filesystem::path& file);
// The checksum in a "<hex>  <name>" line (sha256sum's output) or a bare hex digest; empty when
// the text holds none.
std::string ChecksumFromText(std::string_view text);

}  // namespace kestrel::update
