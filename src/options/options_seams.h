#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the Options dialog asks of parts that sit above it or are built elsewhere. The program
// installs each at start; a seam left empty logs that its part is not built yet and does nothing.
namespace kestrel {

// The main window's own steps: its title after [Playback] ShowTitleInWindow changed, and its
// menu bar relabelled after a language change.
struct MainWindowHooks {
  std::function<void()> refresh_window_title;
  std::function<void()> relabel_menu_bar;
};
void InstallMainWindowHooks(MainWindowHooks hooks);
const MainWindowHooks& TheMainWindowHooks();

// Desktop file-type registration (the .desktop file, MIME types and mimeapps.list). Each returns
// false when it failed.
struct FileTypeRegistration {
  std::function<bool()> register_all;
  std::function<bool()> unregister_all;
};
void InstallFileTypeRegistration(FileTypeRegistration registration);
// Run by the OK step "file types" when the box changed; without a registration installed they
// log that file-type registration is not built yet.
void RunFileTypeRegistration();
void RunFileTypeUnregistration();

// The YouTube audio cache: asking, then emptying it (what Help > Clear YouTube cache does).
using YouTubeCacheClearing = std::function<void()>;
void InstallYouTubeCacheClearing(YouTubeCacheClearing clearing);
void ClearYouTubeCacheAfterAsking();

// The convolution engine loading an impulse response the user chose: false when the file could
// not be read (the response in use stays).
using ImpulseResponseLoader = std::function<bool(const std::string& path)>;
void InstallImpulseResponseLoader(ImpulseResponseLoader loader);
bool UseChosenImpulseResponse(const std::string& path);

}  // namespace kestrel
