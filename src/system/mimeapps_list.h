#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/ini_document.h"

// The user's choice of program per MIME type: the freedesktop "mimeapps.list" file. Each key of
// [Default Applications] and [Added Associations] is a MIME type, its value a ";"-separated list
// of desktop file ids, the first one preferred. Kestrel puts itself in front and keeps the
// programs that were there behind it, so taking itself out again gives the user back the
// program they had. Every other line of the file stays as the user or another program wrote it.
namespace kestrel {

inline constexpr std::string_view kDefaultApplicationsSection = "Default Applications";
inline constexpr std::string_view kAddedAssociationsSection = "Added Associations";

// The desktop ids of a list value, in order, without empty entries.
std::vector<std::string> SplitDesktopIds(std::string_view value);

// Puts `desktop_id` first in the type's list in `section` (moving it there when it is further
// back), keeping every other id in its order. False when nothing changed.
bool PrependDesktopId(IniDocument& list, std::string_view section, std::string_view type,
                      std::string_view desktop_id);
// Takes `desktop_id` out of the type's list in `section`; a key left empty is removed, and a
// section left empty too. False when nothing changed.
bool RemoveDesktopIdFor(IniDocument& list, std::string_view section, std::string_view type,
                        std::string_view desktop_id);
// Takes `desktop_id` out of every list of `section`; a key left empty is removed. False when
// nothing changed.
bool RemoveDesktopId(IniDocument& list, std::string_view section, std::string_view desktop_id);
// True when the type's default (the first id of [Default Applications]) is `desktop_id`.
bool IsDefaultFor(const IniDocument& list, std::string_view type, std::string_view desktop_id);

}  // namespace kestrel
