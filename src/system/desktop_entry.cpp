#include "system/desktop_entry.h"

#include "system/install_layout.h"

namespace kestrel {

namespace {

// Characters that make an Exec argument need quotes.
constexpr std::string_view kReservedCharacters = " \t\n\"'\\><~|&;$*?#()`";

}  // namespace

std::optional<std::string> ExecProgramArgument(const std::filesystem::path& program) {
  const std::string path = program.string();
  if (!program.is_absolute()) return std::nullopt;
  for (const unsigned char c : path) {
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  }
  const bool quoted = path.find_first_of(kReservedCharacters) != std::string::npos;
  // First the Exec rules (quoting, escapes inside quotes, %% for a percent sign) ...
  std::string argument;
  if (quoted) argument += '"';
  for (const char c : path) {
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += '\\';
    if (c == '%') argument += '%';
    argument += c;
  }
  if (quoted) argument += '"';
  // ... then the string rules of the file format, which read "\\" as one backslash.
  std::string escaped;
  for (const char c : argument) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string DesktopEntryText(std::string_view exec_program, const std::vector<std::string>& mime_types) {
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.4\n"
      "Name=Kestrel\n"
      "GenericName=Accessible Media Player\n"
      "GenericName[fr]=Lecteur multimédia accessible\n"
      "Comment=Play music, radio, podcasts and video from the keyboard, answered by speech\n"
      "Comment[fr]=Écouter musique, radio, podcasts et vidéo au clavier, avec la parole\n"
      "Exec=";
  text += exec_program;
  text += " %F\n";
  text += "Icon=";
  text += kDesktopAppId;
  text +=
      "\n"
      "Terminal=false\n"
      "Categories=AudioVideo;Audio;Player;\n"
      "Keywords=music;audio;player;radio;podcast;accessibility;screen reader;\n"
      "Keywords[fr]=musique;audio;lecteur;radio;podcast;accessibilité;lecteur d'écran;\n";
  if (!mime_types.empty()) {
    text += "MimeType=";
    for (const std::string& type : mime_types) text += type + ";";
    text += "\n";
  }
  return text;
}

std::string ExecProgramOfEntry(std::string_view entry_text) {
  std::size_t at = 0;
  std::string_view value;
  bool found = false;
  while (at < entry_text.size() && !found) {
    std::size_t end = entry_text.find('\n', at);
    if (end == std::string_view::npos) end = entry_text.size();
    const std::string_view line = entry_text.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, 5) == "Exec=") {
      value = line.substr(5);
      found = true;
    }
  }
  if (!found) return {};
  // The string level: "\\" is one backslash, "\s" a blank.
  std::string command;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      command += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    } else {
      command += value[i];
    }
  }
  // The Exec level: the first argument, quoted or up to the first blank; "%%" is one "%".
  std::string program;
  const bool quoted = !command.empty() && command.front() == '"';
  for (std::size_t i = quoted ? 1 : 0; i < command.size(); ++i) {
    const char c = command[i];
    if (quoted && c == '"') break;
    if (!quoted && c == ' ') break;
    if (quoted && c == '\\' && i + 1 < command.size()) {
      program += command[++i];
    } else if (c == '%' && i + 1 < command.size() && command[i + 1] == '%') {
      program += '%';
      ++i;
    } else {
      program += c;
    }
  }
  return program;
}

}  // namespace kestrel
