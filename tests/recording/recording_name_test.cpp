/*
 * Checks how a recording's file name, a free path in a folder and the recording folder are worked
 * out. Names come from a template with brace placeholders in English and French and strftime-style
 * conversions, plus a format number that picks the extension; templates that cannot make a name
 * fall back to a dated default. The folder test puts a script named xdg-user-dir on a PATH of its
 * own under a temporary HOME.
 */
#include "recording/recording_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace kestrel {
namespace {

// tm_isdst -1 lets mktime decide daylight time itself; mktime also fills tm_yday and normalises
// the fields.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  when.tm_isdst = -1;
  std::mktime(&when);  // the day of the week
  return when;
}

TEST(RecordingName, PlaceholdersAndTimeConversionsMakeTheName) {
  const std::tm when = At(2024, 3, 5, 14, 7, 9);
  struct Case {
    std::string name_template;
    int format;
    std::string name;
  };
  // For 2024-03-05 14:07:09, {jour} gives 05 and {seconde} gives 09, so the third template reads
  // "2024-05 14.07.09"; %D would give 03/05/24, and the expected name shows dashes instead of the
  // slashes.
  const Case cases[] = {
      {"{year}-{month}-{day} {hour}h{min}", 1, "2024-03-05 14h07.mp3"},
      {"{année}_{mois}", 0, "2024_03.wav"},
      {"{annee}-{jour} {heure}.{minute}.{seconde}", 2, "2024-05 14.07.09.ogg"},
      {"{second}{sec}", 3, "0909.flac"},
      {"%Y-%m-%d_%H-%M-%S", 7, "2024-03-05_14-07-09.wav"},  // an unknown format is WAV
      {"Radio %A %%", 0, "Radio Tuesday %.wav"},
      // What cannot make a name falls back to the default template.
      {"bad %Q conversion", 0, "2024-03-05_14-07-09.wav"},
      {"ends with %", 0, "2024-03-05_14-07-09.wav"},
      {std::string(300, 'x'), 1, "2024-03-05_14-07-09.mp3"},
      {"", 0, "2024-03-05_14-07-09.wav"},
      // A slash would name a folder.
      {"%D", 0, "03-05-24.wav"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordingFileName(c.name_template, c.format, when), c.name) << c.name_template;
  }
}

TEST(RecordingName, AnExistingFileIsNeverOverwritten) {
  test::TempFolder folder;
  // A free name comes back unchanged; each taken name moves the counter on, starting at (2).
  EXPECT_EQ(UnusedPath(folder.path(), "show.mp3"), folder.path() / "show.mp3");
  folder.Write("show.mp3", "x");
  EXPECT_EQ(UnusedPath(folder.path(), "show.mp3"), folder.path() / "show (2).mp3");
  folder.Write("show (2).mp3", "x");
  EXPECT_EQ(UnusedPath(folder.path(), "show.mp3"), folder.path() / "show (3).mp3");
}

TEST(RecordingName, TheFolderIsThePathElseTheMusicFolderOfXdgUserDirElseHomeMusic) {
  test::TempFolder folder;
  test::ScopedEnv home("HOME", folder.path().c_str());
  // PATH holds only folder/bin, so until the script is written no xdg-user-dir can be found.
  test::ScopedEnv path("PATH", (folder.path() / "bin").c_str());
  EXPECT_EQ(RecordingFolder("/srv/rec/"), std::filesystem::path("/srv/rec/"));
  // No xdg-user-dir on the path.
  EXPECT_EQ(RecordingFolder(""), folder.path() / "Music");
  // One that answers.
  const auto program = folder.Write("bin/xdg-user-dir", "#!/bin/sh\n[ \"$1\" = MUSIC ] && echo /data/Musique\n");
  // owner_all includes the execute bit that the shell script needs in order to run.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  EXPECT_EQ(RecordingFolder(""), std::filesystem::path("/data/Musique"));
  // One that fails.
  folder.Write("bin/xdg-user-dir", "#!/bin/sh\nexit 3\n");
  // MusicFolder is asked directly while the script exits 3, and it gives HOME/Music.
  EXPECT_EQ(MusicFolder(), folder.path() / "Music");
}

}  // namespace
}  // namespace kestrel
