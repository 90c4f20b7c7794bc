/*
 * Makes a private temporary folder for each instance, removes it with everything in it when the
 * instance ends, and builds a child environment whose HOME, KESTREL_HOME and XDG variables point
 * at subfolders of it. After construction, ok() should be checked. WriteSettings and Environment
 * both create the folders they need on demand, so either can be called first.
 */
#include "audio/scratch_home.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

extern char** environ;

namespace kestrel::bench {

namespace fs = std::filesystem;

ScratchHome::ScratchHome() {
  std::string pattern = (fs::temp_directory_path() / "kestrel-bench-XXXXXX").string();
  // mkdtemp fills in the XXXXXX inside the string's own buffer. On failure root_ stays empty, so
  // ok() is false.
  if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
}

ScratchHome::~ScratchHome() {
  std::error_code error;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!root_.empty()) fs::remove_all(root_, error);
}

void ScratchHome::WriteSettings(const std::string& ini_text) const {
  std::error_code error;
  fs::create_directories(root_ / "kestrel-home", error);
  std::ofstream(root_ / "kestrel-home" / "Kestrel.ini") << ini_text;
}

std::vector<std::string> ScratchHome::Environment(const std::vector<std::string>& extra) const {
  const std::vector<std::pair<std::string, std::string>> folders = {
      {"HOME", "home"},          {"KESTREL_HOME", "kestrel-home"},
      {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
      {"XDG_STATE_HOME", "state"},   {"XDG_CACHE_HOME", "cache"},
      {"XDG_RUNTIME_DIR", "runtime"}};
  std::vector<std::string> replaced;
  std::vector<std::string> environment;
  for (const auto& [name, folder] : folders) {
    const fs::path path = root_ / folder;
    std::error_code error;
    fs::create_directories(path, error);
    chmod(path.c_str(), 0700);  // XDG_RUNTIME_DIR must be private
    environment.push_back(name + "=" + path.string());
    replaced.push_back(name);
  }
  for (const std::string& setting : extra) {
    environment.push_back(setting);
    // The name is the text before the first '='. An entry with no '=' counts as a name in full,
    // because find returns npos.
    replaced.push_back(setting.substr(0, setting.find('=')));
  }
  // Inherited entries whose names were already set above are skipped, so the redirected folders
  // and the extras override the parent's values.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string setting = *entry;
    const std::string name = setting.substr(0, setting.find('='));
    if (std::find(replaced.begin(), replaced.end(), name) == replaced.end())
      environment.push_back(setting);
  }
  return environment;
}

}  // namespace kestrel::bench
