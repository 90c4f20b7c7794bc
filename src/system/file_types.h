#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Kestrel as the program that opens its media files on the desktop, the freedesktop way, for the
// current user only:
// - its desktop entry in $XDG_DATA_HOME/applications, whose Exec line starts this program;
// - a small shared-mime-info package in $XDG_DATA_HOME/mime/packages for the extensions the
//   system's MIME database lacks;
// - each media type's default in $XDG_CONFIG_HOME/mimeapps.list, Kestrel put first and the
//   program chosen before kept behind it.
// Unregistering takes out only what is Kestrel's: the previous default becomes the default again
// and other programs' entries are never touched.
//
// These are the calls of the Options dialog ("Register all supported file types", on OK when the
// box changed) and of the start (re-registration when [Playback] RegisterFileTypes is on).
namespace kestrel {

// Where the desktop files are, and which program the entry starts.
struct DesktopPlaces {
  std::filesystem::path program;      // the executable; the Exec line names it
  std::filesystem::path data_home;    // $XDG_DATA_HOME
  std::filesystem::path config_home;  // $XDG_CONFIG_HOME
  // The MIME database's folders, most important first ($XDG_DATA_HOME, then $XDG_DATA_DIRS).
  std::vector<std::filesystem::path> data_folders;
};
// The places of this user and this running program.
DesktopPlaces CurrentDesktopPlaces();

// What a registration did: `done` false when a file could not be written, with the reason.
struct FileTypeOutcome {
  bool done = true;
  std::string problem;
};

// True when every MIME type of the extension has Kestrel as its default.
bool IsExtensionRegistered(std::string_view extension, const DesktopPlaces& places = CurrentDesktopPlaces());
// Makes Kestrel the default for the extension's types (on), or takes it out of them (off). Types
// are shared between extensions (".mid" and ".midi"), so turning one off may turn off another.
FileTypeOutcome RegisterFileType(std::string_view extension, bool on,
                                 const DesktopPlaces& places = CurrentDesktopPlaces());
// Every supported extension: the desktop entry (rewritten when the program has moved), the MIME
// package, and Kestrel first for each type that does not have it first.
FileTypeOutcome RegisterAllFileTypes(const DesktopPlaces& places = CurrentDesktopPlaces());
// Takes Kestrel out of every list in mimeapps.list and removes its desktop entry and package.
FileTypeOutcome UnregisterAllFileTypes(const DesktopPlaces& places = CurrentDesktopPlaces());

// At start: with `register_file_types` on, RegisterAllFileTypes (types another program claimed
// since are taken back, that program kept behind). Otherwise, when an entry of ours exists from
// an earlier registration and the program has moved since (a portable copy), its Exec line is
// rewritten so the desktop starts this copy.
FileTypeOutcome RegisterFileTypesAtStart(bool register_file_types,
                                         const DesktopPlaces& places = CurrentDesktopPlaces());

}  // namespace kestrel
