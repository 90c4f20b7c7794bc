/*
 * Runs a portable update's download on a worker thread. StartUpdateDownload copies the offer and
 * places into a detached thread that calls RunUpdateDownload with the shared UpdateProgress. That
 * run downloads into a private cache folder, checks the size and the SHA-256 from the release's
 * digest or a published .sha256 file, and unpacks into a private folder inside the program
 * directory. Every exit goes through Finish, which writes the outcome, problem and staging before
 * releasing `finished`, and the cancel flag is checked between steps.
 */
#include "update/update_download.h"

#include <openssl/evp.h>
#include <stdlib.h>

#include <fstream>
#include <system_error>
#include <thread>

#include "base/app_paths.h"
#include "base/thread_name.h"
#include "diag/logger.h"
#include "net/http.h"
#include "net/network_work.h"
#include "update/portable_update.h"

namespace kestrel::update {
namespace fs = std::filesystem;

namespace {

// Redirections the asset download follows (GitHub sends it on to its file store).
constexpr int kRedirections = 5;
// A checksum file is one line; anything bigger is not one.
constexpr std::size_t kMaxChecksumBytes = 4096;

// A new folder with an unpredictable name, made exclusively and closed to other users.
fs::path MakePrivateFolder(const fs::path& parent, const char* prefix) {
  std::error_code ec;
  fs::create_directories(parent, ec);
  std::string pattern = (parent / prefix).string() + "XXXXXX";
  // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700; a failure,
  // including a parent that could not be made, gives an empty path.
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

void Finish(UpdateProgress& progress, UpdateProgress::Outcome outcome, std::string problem = {},
            fs::path staging = {}) {
  progress.outcome = outcome;
  progress.problem = std::move(problem);
  progress.staging = std::move(staging);
  if (outcome == UpdateProgress::Outcome::kFailed) LogFormat("UPDATE", "%s", progress.problem.c_str());
  // Stored last with release ordering, so a reader that sees `finished` also sees the fields
  // written above.
  progress.finished.store(true, std::memory_order_release);
}

// The file name the asset is saved as: its name without any folder part.
std::string SafeFileName(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  // Both slash kinds are stripped, and "", "." or ".." fall back to a fixed name, so the file
  // always lands inside the download folder.
  if (file.empty() || file == "." || file == "..") file = "update.tar.gz";
  return file;
}

}  // namespace

UpdatePlaces CurrentUpdatePlaces() { return {ExecutableDir(), KestrelFolder(UserFolder::Cache)}; }

std::string FileSha256(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(context);
    return {};
  }
  char buffer[65536];
  bool ok = true;
  while (in) {
    // The final short read sets eof, but gcount still holds its byte count, so the last partial
    // chunk is hashed too.
    in.read(buffer, sizeof buffer);
    if (in.gcount() > 0 && EVP_DigestUpdate(context, buffer, static_cast<std::size_t>(in.gcount())) != 1) ok = false;
  }
  if (in.bad()) ok = false;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest, &length) != 1) ok = false;
  EVP_MD_CTX_free(context);
  if (!ok) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // Each byte becomes two digits, high nibble first (0xA5 gives "a5"); SHA-256's 32 bytes give
    // 64 characters.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

std::string ChecksumFromText(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  std::string hex;
  // Letting a 65th digit be collected makes an over-long run fail the length check instead of
  // passing truncated.
  for (std::size_t i = start; i < text.size() && hex.size() <= 64; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      // Whitespace ends the digest, as in "<hex>  kestrel.tar.gz"; any other character, such as a
      // "g" joined to the digits, rejects the text.
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return {};
      break;
    }
    hex += c;
  }
  return hex.size() == 64 ? hex : std::string();
}

void RunUpdateDownload(const UpdateInfo& info, const UpdatePlaces& places, UpdateProgress& progress) {
  NetworkWork network_work;
  const fs::path folder = MakePrivateFolder(places.download_parent, "update-");
  if (folder.empty()) return Finish(progress, UpdateProgress::Outcome::kFailed, "Failed to download update.");
  const auto remove_folder = [&folder] {
    std::error_code ec;
    fs::remove_all(folder, ec);
  };
  const fs::path archive = folder / SafeFileName(info.asset_name);
  const bool downloaded = DownloadWithProgress(
      info.asset_url, archive,
      [&progress](std::uint64_t done, std::uint64_t total) {
        progress.bytes_done.store(done);
        progress.bytes_total.store(total);
        // Returning false asks the transfer to stop once the user has cancelled.
        return !progress.cancel.load();
      },
      kRedirections, &progress.cancel);
  // Cancel is checked before the download result, so a cancelled transfer is reported as
  // cancelled, not as failed.
  if (progress.cancel.load()) {
    remove_folder();
    return Finish(progress, UpdateProgress::Outcome::kCancelled);
  }
  if (!downloaded) {
    remove_folder();
    return Finish(progress, UpdateProgress::Outcome::kFailed, "Failed to download update.");
  }

  // The file must be the one the release describes before anything of it is unpacked.
  std::error_code ec;
  const std::uint64_t size = fs::file_size(archive, ec);
  // An asset_size of 0 means the release stated none, so only a readable size is required.
  if (ec || (info.asset_size != 0 && size != info.asset_size)) {
    remove_folder();
    return Finish(progress, UpdateProgress::Outcome::kFailed, "The downloaded update is incomplete. It was not installed.");
  }
  std::string expected = info.asset_sha256;
  // The release's own digest is preferred; the .sha256 file is fetched only without one, and with
  // neither only the size is checked.
  if (expected.empty() && !info.checksum_url.empty()) {
    const fs::path checksum_file = folder / "checksum.sha256";
    std::string text;
    if (DownloadToFile(info.checksum_url, checksum_file, progress.cancel) &&
        fs::file_size(checksum_file, ec) <= kMaxChecksumBytes) {
      std::ifstream in(checksum_file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    expected = ChecksumFromText(text);
    if (expected.empty()) {
      remove_folder();
      return Finish(progress, UpdateProgress::Outcome::kFailed, "Failed to download update.");
    }
  }
  if (!expected.empty() && FileSha256(archive) != expected) {
    remove_folder();
    return Finish(progress, UpdateProgress::Outcome::kFailed,
                  "The downloaded update does not match the release's checksum. It was not installed.");
  }
  if (progress.cancel.load()) {
    remove_folder();
    return Finish(progress, UpdateProgress::Outcome::kCancelled);
  }

  // Placed inside the program folder so that the later swap is a rename on the same file system.
  const fs::path staging = MakePrivateFolder(places.program_dir, ".kestrel-update-");
  std::string problem;
  if (staging.empty()) {
    problem = "Could not install the update: Kestrel's folder cannot be written.";
  } else if (!UnpackUpdate(archive, staging, problem)) {
    fs::remove_all(staging, ec);
  }
  // The download folder goes whether or not unpacking worked; only the staging folder remains, and
  // only on success.
  remove_folder();
  if (!problem.empty()) return Finish(progress, UpdateProgress::Outcome::kFailed, problem);
  if (progress.cancel.load()) {  // called off while unpacking: nothing is left behind
    fs::remove_all(staging, ec);
    return Finish(progress, UpdateProgress::Outcome::kCancelled);
  }
  // The staging folder now belongs to the interface, which installs or removes it.
  Finish(progress, UpdateProgress::Outcome::kReady, {}, staging);
}

std::shared_ptr<UpdateProgress> StartUpdateDownload(const UpdateInfo& info, const UpdatePlaces& places) {
  auto progress = std::make_shared<UpdateProgress>();
  // The offer and places are copied into the thread, and the shared_ptr keeps the state alive
  // after the dialog has let it go.
  std::thread([info, places, progress] {
    NameThisThread("kestrel-update");
    RunUpdateDownload(info, places, *progress);
  }).detach();
  return progress;
}

}  // namespace kestrel::update
