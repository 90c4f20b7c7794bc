#pragma once

#include <string>
#include <string_view>

#include "base/file_names.h"
#include "base/url_schemes.h"

// How the opener tells the kinds of playlist items apart: internet addresses, videos for the
// video engine, MIDI files for the synthesiser, and everything else for the decoder.
namespace kestrel {

// Extensions (lower case, with the dot) the video engine plays, as the media extension table
// (player/media_extensions.h) marks them.
bool IsVideoExtension(std::string_view extension);
// The video extensions refused with the missing-engine message when the video engine cannot be
// loaded. ".rmvb" is not one: the audio decoder is given a chance to play its sound.
bool IsVideoOnlyExtension(std::string_view extension);
// ".mid", ".midi", ".kar", ".rmi": the MIDI synthesiser's.
bool IsMidiExtension(std::string_view extension);

// A YouTube watch page, short link or playlist (case as written): the video engine plays these.
bool IsYouTubeAddress(std::string_view url);
// An http(s) address of a video file: its path (without query and fragment) ends in a video
// extension ("https://host/films/clip.MKV?token=1"). The video engine plays these too.
bool IsVideoFileAddress(std::string_view url);

}  // namespace kestrel
