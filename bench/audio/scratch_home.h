#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh temp folder holding one run's home, KESTREL_HOME and XDG folders, so each start of a
// player finds no settings, no session and no other player's socket; removed with everything in
// it. Settings a run needs are written into it first (WriteSettings).
namespace kestrel::bench {

class ScratchHome {
 public:
  ScratchHome();
  ~ScratchHome();
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

  bool ok() const { return !root_.empty(); }
  const std::filesystem::path& root() const { return root_; }

  // Kestrel.ini in the run's KESTREL_HOME, with this text.
  void WriteSettings(const std::string& ini_text) const;

  // The parent's environment with HOME, KESTREL_HOME and the XDG folders moved into this folder
  // and `extra` ("NAME=value") added; each folder made.
  std::vector<std::string> Environment(const std::vector<std::string>& extra) const;

 private:
  std::filesystem::path root_;
};

}  // namespace kestrel::bench
