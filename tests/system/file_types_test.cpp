// Registration against temporary XDG folders, read back with xdg-mime as a desktop would, and
// against this machine's shared-mime-info database.
#include <gtest/gtest.h>

#include <cstdlib>

#include "net/fixture_tls_server.h"
#include "player/media_extensions.h"
#include "support/temp_folder.h"
#include "system/desktop_entry.h"
#include "system/file_types.h"
#include "system/install_layout.h"
#include "system/mime_types.h"

namespace kestrel::test {
namespace {

// Desktop file name of the previous default program. SetUp writes a matching entry so xdg-mime can
// resolve it.
constexpr const char* kOtherPlayer = "org.example.OtherPlayer.desktop";

class FileTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program path contains a space, so the Exec line written for it must quote.
    places_.program = folder_.path() / "My Programs" / "kestrel";
    places_.data_home = folder_.path() / "data";
    places_.config_home = folder_.path() / "config";
    // The temporary data home comes first and /usr/share second, so entries written here are found
    // next to the system's mime data.
    places_.data_folders = {places_.data_home, "/usr/share"};
    // The program the user chose before Kestrel, with its entry where the desktop finds it.
    folder_.Write("data/applications/org.example.OtherPlayer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Other\nExec=other %F\nMimeType=audio/flac;\n");
  }

  // What the desktop's own tool answers for the type's default program.
  std::string QueryDefault(const std::string& type) const {
    const auto output = folder_.path() / "xdg-mime.txt";
    // xdg-mime runs with only the variables below. HOME and the user XDG folders point into the
    // temporary folder, and the system-wide config and data folders point at paths that do not
    // exist, so only files this test wrote decide the answer. PATH is passed on so the tool is
    // still found.
    const char* path = std::getenv("PATH");
    RunProgram({"xdg-mime", "query", "default", type}, output,
               {"PATH=" + std::string(path ? path : "/usr/bin:/bin"), "HOME=" + folder_.path().string(),
                "XDG_CONFIG_HOME=" + places_.config_home.string(), "XDG_DATA_HOME=" + places_.data_home.string(),
                "XDG_CONFIG_DIRS=" + (folder_.path() / "no-config-dirs").string(),
                "XDG_DATA_DIRS=" + (folder_.path() / "no-data-dirs").string()});
    std::string answer = ReadWholeFile(output);
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == ' ')) answer.pop_back();
    return answer;
  }

  std::string MimeAppsList() const { return ReadWholeFile(places_.config_home / "mimeapps.list"); }

  TempFolder folder_;
  DesktopPlaces places_;
};

TEST_F(FileTypesTest, RegisteringPutsKestrelFirstAndUnregisteringRestoresThePreviousDefault) {
  folder_.Write("config/mimeapps.list",
                "# chosen by hand\n[Default Applications]\naudio/flac=org.example.OtherPlayer.desktop;\n"
                "text/plain=org.example.Editor.desktop;\n\n[Removed Associations]\naudio/x-wav=bad.desktop;\n");
  // Precondition: before registering, the hand-written list makes the other player the default.
  ASSERT_EQ(QueryDefault("audio/flac"), kOtherPlayer);

  ASSERT_TRUE(RegisterAllFileTypes(places_).done);
  const std::string ours(DesktopFileName());
  EXPECT_EQ(QueryDefault("audio/flac"), ours);
  EXPECT_EQ(QueryDefault("audio/midi"), ours);
  // Kestrel is placed in front and the previous default kept after it in the same entry. That kept
  // name is what unregistering brings back.
  EXPECT_NE(MimeAppsList().find("audio/flac=" + ours + ";" + kOtherPlayer + ";"), std::string::npos) << MimeAppsList();
  EXPECT_TRUE(IsExtensionRegistered(".flac", places_));
  EXPECT_TRUE(IsExtensionRegistered(".mp1", places_));  // a glob of our own package
  const std::string entry = ReadWholeFile(places_.data_home / "applications" / ours);
  EXPECT_EQ(ExecProgramOfEntry(entry), places_.program.string());
  EXPECT_TRUE(std::filesystem::exists(places_.data_home / "mime/packages" / (std::string(kDesktopAppId) + ".xml")));

  ASSERT_TRUE(UnregisterAllFileTypes(places_).done);
  EXPECT_EQ(QueryDefault("audio/flac"), kOtherPlayer);
  EXPECT_FALSE(IsExtensionRegistered(".flac", places_));
  std::string restored = MimeAppsList();
  while (restored.ends_with("\n\n")) restored.pop_back();  // the blank line before our section may stay
  EXPECT_EQ(restored,
            "# chosen by hand\n[Default Applications]\naudio/flac=org.example.OtherPlayer.desktop;\n"
            "text/plain=org.example.Editor.desktop;\n\n[Removed Associations]\naudio/x-wav=bad.desktop;\n")
      << "only Kestrel's entries go; everything else stays as it was";
  EXPECT_FALSE(std::filesystem::exists(places_.data_home / "applications" / ours));
}

TEST_F(FileTypesTest, ATypeClaimedByAnotherProgramIsTakenBackAtStartKeepingThatProgram) {
  ASSERT_TRUE(RegisterAllFileTypes(places_).done);
  // Another program makes itself the default for Ogg, as such programs do: in front of us.
  std::string list = MimeAppsList();
  const std::string ours(DesktopFileName());
  const std::string key = "audio/ogg=" + ours + ";";
  ASSERT_NE(list.find(key), std::string::npos);
  // Rewrites the Ogg line so the other player stands before Kestrel, which makes the extension
  // count as not registered.
  list.replace(list.find(key), key.size(), "audio/ogg=" + std::string(kOtherPlayer) + ";" + ours + ";");
  folder_.Write("config/mimeapps.list", list);
  EXPECT_FALSE(IsExtensionRegistered(".ogg", places_));

  // Puts Kestrel back in front and keeps the other player second instead of dropping it.
  ASSERT_TRUE(RegisterFileTypesAtStart(true, places_).done);
  EXPECT_TRUE(IsExtensionRegistered(".ogg", places_));
  EXPECT_NE(MimeAppsList().find("audio/ogg=" + ours + ";" + kOtherPlayer + ";"), std::string::npos);
}

TEST_F(FileTypesTest, OneExtensionOnAndOff) {
  ASSERT_TRUE(RegisterFileType(".flac", true, places_).done);
  EXPECT_TRUE(IsExtensionRegistered(".flac", places_));
  EXPECT_FALSE(IsExtensionRegistered(".mp3", places_));
  ASSERT_TRUE(RegisterFileType(".flac", false, places_).done);
  EXPECT_FALSE(IsExtensionRegistered(".flac", places_));
  EXPECT_EQ(MimeAppsList().find(std::string(DesktopFileName())), std::string::npos) << MimeAppsList();
}

TEST_F(FileTypesTest, AMovedPortableCopyRewritesItsExecLineAtTheNextStart) {
  ASSERT_TRUE(RegisterAllFileTypes(places_).done);
  // The copy moved. Registering at start must rewrite the Exec line with the new path.
  places_.program = folder_.path() / "moved to" / "kestrel";
  ASSERT_TRUE(RegisterFileTypesAtStart(false, places_).done);
  const std::string entry = ReadWholeFile(places_.data_home / "applications" / std::string(DesktopFileName()));
  EXPECT_EQ(ExecProgramOfEntry(entry), places_.program.string());
}

TEST_F(FileTypesTest, NothingIsWrittenAtStartWhenNeverRegistered) {
  // With nothing registered before, starting must create neither the list nor the desktop entry.
  ASSERT_TRUE(RegisterFileTypesAtStart(false, places_).done);
  EXPECT_FALSE(std::filesystem::exists(places_.config_home / "mimeapps.list"));
  EXPECT_FALSE(std::filesystem::exists(places_.data_home / "applications" / std::string(DesktopFileName())));
}

TEST_F(FileTypesTest, ADamagedEntryInTheListDoesNotStopRegistering) {
  // A list damaged by a crash or an editor: control bytes and a NUL inside the FLAC entry.
  folder_.Write("config/mimeapps.list", std::string("[Default Applications]\naudio/flac=bro\x01ken;") +
                                            std::string(1, '\0') + ";" + kOtherPlayer + ";\n");
  ASSERT_TRUE(RegisterAllFileTypes(places_).done);
  EXPECT_EQ(QueryDefault("audio/flac"), DesktopFileName());
  ASSERT_TRUE(UnregisterAllFileTypes(places_).done);
  EXPECT_EQ(QueryDefault("audio/flac"), kOtherPlayer);
}

TEST_F(FileTypesTest, AnUnreadableListIsReportedAndLeftAlone) {
  // A folder in place of the file makes reading it fail.
  std::filesystem::create_directories(places_.config_home / "mimeapps.list");  // not a file
  const FileTypeOutcome outcome = RegisterAllFileTypes(places_);
  EXPECT_FALSE(outcome.done);
  EXPECT_NE(outcome.problem.find("mimeapps.list"), std::string::npos);
  // The folder is left as it was, and the problem text names the file.
  EXPECT_TRUE(std::filesystem::is_directory(places_.config_home / "mimeapps.list"));
}

TEST(MimeTypes, EverySupportedExtensionHasAMediaTypeOnThisSystem) {
  const MimeDatabase database = MimeDatabase::Load({"/usr/share"});
  for (const std::string_view extension : SupportedFileTypes()) {
    EXPECT_FALSE(database.TypesOf(extension).empty()) << extension;
  }
  // ".ts" is also a Qt translation file: only the video type is ours to claim.
  EXPECT_EQ(database.TypesOf(".ts"), std::vector<std::string>{"video/mp2t"});
  EXPECT_EQ(database.TypesOf(".flac"), std::vector<std::string>{"audio/flac"});
}

TEST(MimeTypes, GlobLinesAsTheDatabaseWritesThem) {
  // Of nine lines only three give a glob. The comment, the broken line and the empty type are
  // dropped, and so are patterns that are not a plain *.ext, such as Makefile, *~ and *.[ab]. The
  // \r of a CRLF line is stripped, and *.MOD with :cs still yields .mod.
  const auto globs = ParseMimeGlobs(
      "# This file was automatically generated\n"
      "50:audio/flac:*.flac\r\n"
      "50:audio/x-mod:*.MOD:cs\n"
      "50:text/x-makefile:Makefile\n"
      "50:application/x-trash:*~\n"
      "50:video/x-thing:*.[ab]\n"
      "broken line\n"
      "50::*.empty\n"
      "60:audio/ogg:*.ogg:,:fr\n");
  ASSERT_EQ(globs.size(), 3u);
  EXPECT_EQ(globs[0].extension, ".flac");
  EXPECT_EQ(globs[1].extension, ".mod");
  EXPECT_EQ(globs[2].mime_type, "audio/ogg");
}

}  // namespace
}  // namespace kestrel::test
