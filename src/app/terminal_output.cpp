/*
 * Handles the information options on the command line and, on a first start, tells the terminal
 * where the settings and the log will be. AnswerInformationOptions scans the arguments before
 * anything else runs and returns an exit code for --help or --version.
 * NoteWhereFilesAreOnFirstStart checks for the settings file and prints both paths only when it is
 * absent. Both write only to the stream they are given, and both flush it, so the text is out even
 * if the process ends right after.
 */
#include "app/terminal_output.h"

#include <filesystem>
#include <string_view>

#include "diag/logger.h"
#include "storage/settings.h"

namespace kestrel {
namespace {

// The whole help text as one compile-time literal, written unchanged for --help and -h.
constexpr std::string_view kUsage =
    "Usage: kestrel [FILE|FOLDER|PLAYLIST|URL]...\n"
    "       kestrel --render OUT.wav FILE|FOLDER|PLAYLIST|URL...\n"
    "A media player for blind and visually impaired people: driven from the keyboard, it\n"
    "answers by speech through the screen reader (Orca).\n"
    "\n"
    "Arguments:\n"
    "  FILE        an audio file; the items become the playlist and the first one plays\n"
    "  FOLDER      the audio files under the folder, sorted by name\n"
    "  PLAYLIST    an M3U, M3U8 or PLS file: its entries\n"
    "  URL         an http:// or https:// address: an internet stream or a file on the web\n"
    "  Arguments that name nothing existing are skipped. When Kestrel already runs, the items\n"
    "  go to it (with none, it comes to the front) and this start ends.\n"
    "  --render OUT.wav FILE...\n"
    "              play the items once through, with the settings in force (tempo,\n"
    "              effects, volume), as fast as the machine goes, into the WAV file\n"
    "              OUT.wav (16-bit, 44.1 kHz stereo) instead of the sound card, then end:\n"
    "              status 0 at the end of the list, 1 when nothing could be played,\n"
    "              2 when OUT.wav could not be written. No window, no speech, and\n"
    "              nothing is saved. OUT.wav may be /dev/null.\n"
    "  --register-file-types\n"
    "              make Kestrel the program that opens its media files on the desktop\n"
    "              (the program chosen before is kept behind it), then end\n"
    "  --unregister-file-types\n"
    "              take Kestrel out of the file associations again, then end\n"
    "  -h, --help  print this help and end\n"
    "  --version   print the version and end\n"
    "  Qt's own options (for example -platform offscreen) are taken too.\n"
    "\n"
    "Environment:\n"
    "  KESTREL_AUDIO=null        play on a silent null device instead of the sound card\n"
    "  KESTREL_SPEECH=stdout     print what Kestrel says in the terminal\n"
    "  KESTREL_SPEECH=file:PATH  add what Kestrel says to the end of the file PATH\n"
    "  KESTREL_HOME=FOLDER       keep the settings and the database in FOLDER\n"
    "  XDG_CONFIG_HOME           an installed copy keeps its settings in Kestrel/ there\n"
    "                            (default ~/.config); a portable one beside the program\n"
    "  XDG_DATA_HOME             an installed copy keeps its database in Kestrel/ there\n"
    "                            (default ~/.local/share); a portable one beside the program\n"
    "  XDG_STATE_HOME            the log is Kestrel/kestrel.log there (default ~/.local/state)\n"
    "  XDG_RUNTIME_DIR           the folder of the socket a second start hands its items\n"
    "                            through; without it, the private folder kestrel-<user id>\n"
    "                            in /tmp (or TMPDIR)\n";

}  // namespace

std::optional<int> AnswerInformationOptions(int argc, char** argv, std::ostream& out) {
  // Every argument is scanned, not only the first, so "kestrel song.mp3 --help" still prints the
  // help. The first information option found wins: "-h --version" prints only the usage and
  // returns 0.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      out << kUsage << std::flush;
      return 0;
    }
    if (argument == "--version") {
      // Adjacent string literals are joined here, so KESTREL_VERSION must expand to a string
      // literal or this line does not compile.
      out << "Kestrel " KESTREL_VERSION "\n" << std::flush;
      return 0;
    }
  }
  // Without either option the caller gets nullopt, meaning nothing has ended the run.
  return std::nullopt;
}

void NoteWhereFilesAreOnFirstStart(std::ostream& out) {
  const std::filesystem::path settings = SettingsFilePath();
  std::error_code ec;
  // The error_code overload keeps exists from throwing. When the check itself fails, nothing is
  // printed, just as when the file is already there.
  if (std::filesystem::exists(settings, ec) || ec) return;
  // Both paths come from the same functions the settings and the logger use, so the note names the
  // files where they really go.
  out << "Kestrel's settings: " << settings.string() << " (written when Kestrel closes)\n"
      << "Kestrel's log: " << LogPath().string() << "\n"
      << std::flush;
}

}  // namespace kestrel
