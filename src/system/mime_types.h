#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The MIME types of the file extensions Kestrel opens, as the desktop knows them: read from the
// shared-mime-info database (the "globs2" files under each XDG data folder), plus a few globs of
// our own for extensions the database lacks, which Kestrel installs as a small "mime/packages"
// file so the desktop learns them too.
namespace kestrel {

// A glob the shared-mime-info database lacks: the extension (with its dot) and the type it
// belongs to. `comment` is set when the type itself is ours to declare (empty: the type exists,
// only the glob is added to it).
struct ExtraMimeGlob {
  std::string_view extension;
  std::string_view mime_type;
  std::string_view comment;
};
std::span<const ExtraMimeGlob> ExtraMimeGlobs();

// One "weight:type:glob[:flags]" line of a globs2 file, for globs of the form "*.ext".
struct MimeGlob {
  std::string extension;  // lower case, with its dot
  std::string mime_type;
};
// The simple extension globs of a globs2 file's text; other lines (comments, patterns that are
// not a bare extension, malformed lines) are skipped.
std::vector<MimeGlob> ParseMimeGlobs(std::string_view globs2_text);

// The MIME database as the desktop sees it: the globs2 files of the data folders, most
// important first ($XDG_DATA_HOME, then $XDG_DATA_DIRS).
class MimeDatabase {
 public:
  static MimeDatabase Load(const std::vector<std::filesystem::path>& data_folders);
  static MimeDatabase FromGlobs(std::vector<MimeGlob> globs);

  // The media types of the extension: the database's audio and video types (and the few
  // playlist and stream types filed under "application/"), then our own glob's type; each once.
  // Types of other kinds sharing the extension (".ts" is also a translation file) are left out.
  std::vector<std::string> TypesOf(std::string_view lower_extension) const;

 private:
  std::vector<MimeGlob> globs_;
};

// The types of every extension the player associates itself with, each once, in table order.
std::vector<std::string> AssociatedMimeTypes(const MimeDatabase& database);

// The shared-mime-info package declaring our extra globs (the XML installed into
// <data folder>/mime/packages).
std::string MimePackageXml();

}  // namespace kestrel
