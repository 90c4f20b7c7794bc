#pragma once

#include <string>
#include <vector>

// The system clipboard as a source of playlist items, read through Qt.
namespace kestrel {

// Paste from clipboard (Ctrl+V): the clipboard's files, folders and URLs become the playlist
// ("Pasted 1 item", "5 items pasted"); "No media in clipboard" keeps the playlist.
void CommandPasteFromClipboard();

// The media on the system clipboard (see MediaFromClipboard); empty when there is no clipboard
// or it cannot be read.
std::vector<std::string> ReadClipboardMedia();

}  // namespace kestrel
