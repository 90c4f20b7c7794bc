#pragma once

#include <filesystem>
#include <string>

// Installing a portable update in-process: the release archive (.tar.gz) unpacked with libarchive
// into a staging folder beside the program, refusing any entry that would land outside it
// (absolute paths, "..", links leading out, devices); then each new file renamed over the old one
// and the program restarted. Nothing from a path or a release ever reaches a shell.
namespace kestrel::update {

// Unpacks `archive` into `staging` (an existing empty folder). A single top folder holding
// everything is stripped ("kestrel-1.2/kestrel" becomes "kestrel"). False with the reason when the
// archive is damaged or unsafe, or holds no program called "kestrel" at its top.
bool UnpackUpdate(const std::filesystem::path& archive, const std::filesystem::path& staging, std::string& problem);

// Moves every file of `staging` into `program_dir` by rename (folders made as needed), then
// removes `staging`. False with the reason at the first file that cannot be moved.
bool ReplaceProgramFiles(const std::filesystem::path& staging, const std::filesystem::path& program_dir,
                         std::string& problem);

// After the program's last window has closed: start `program` again in this process's place
// (exec, the same arguments as this start). Asked for by the installer, done by the process's end.
void RequestRestart(const std::filesystem::path& program);
// Called last at the end of the process: when a restart was asked for, replaces this process by
// the program (with argv[1..]); returns only when there was none or it failed.
void RestartIfRequested(char** argv);

}  // namespace kestrel::update
