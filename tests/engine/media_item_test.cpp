/*
 * Table tests for the string checks that classify playlist items. The scheme is matched in any
 * case and must begin the item. http, https and ftp count as addresses, but only http(s) counts as
 * a stream address. The file name and extension split on either separator, and the extension is
 * lowercased with its dot. Video and MIDI are recognised from fixed extension lists, and an
 * address counts as a video file only from the extension of its path.
 */
#include "engine/media_item.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel {
namespace {

TEST(MediaItem, InternetAddressesAreRecognisedInAnyCase) {
  struct Case {
    const char* item;
    bool url;
    bool stream_url;
  };
  // Only these three schemes count: "mms" and "rtsp" do not, a scheme in the middle of a path is
  // ignored, and "http:/" lacks the second slash.
  const Case cases[] = {
      {"http://example.com/a.mp3", true, true},
      {"HTTPS://Example.com/live", true, true},
      {"Ftp://example.com/a.mp3", true, false},
      {"mms://example.com/a", false, false},
      {"rtsp://example.com/a", false, false},
      {"/home/me/http://not-a-url.mp3", false, false},
      {"http:/", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUrlItem(c.item), c.url) << c.item;
    EXPECT_EQ(IsHttpUrl(c.item), c.stream_url) << c.item;
  }
}

TEST(MediaItem, FileNamesAndExtensionsSplitOnBothSeparators) {
  struct Case {
    const char* item;
    const char* name;
    const char* extension;
  };
  // The extension includes its dot and is lowercased; a name that starts with a dot is its own
  // extension, and a trailing separator leaves the name and extension empty.
  const Case cases[] = {
      {"/home/me/Music/song.FLAC", "song.FLAC", ".flac"},
      {"C:\\Music\\Album\\track.Mp3", "track.Mp3", ".mp3"},
      {"mixed/dir\\name.ogg", "name.ogg", ".ogg"},
      {"plain.wav", "plain.wav", ".wav"},
      // A dot in a folder name is not the file's extension.
      {"/home/me/show.mkv/episode", "episode", ""},
      {"/home/me/Music/README", "README", ""},
      {"/home/me/.hidden", ".hidden", ".hidden"},
      {"/home/me/folder/", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameOf(c.item), c.name) << c.item;
    EXPECT_EQ(ExtensionOf(c.item), c.extension) << c.item;
  }
}

TEST(MediaItem, VideoAndMidiExtensionLists) {
  for (const char* video : {".mkv", ".avi", ".mov", ".webm", ".flv", ".ts", ".m2ts", ".vob", ".ogv",
                            ".3gp", ".mpg", ".mpeg", ".m4v", ".divx"}) {
    EXPECT_TRUE(IsVideoExtension(video)) << video;
    EXPECT_TRUE(IsVideoOnlyExtension(video)) << video;
    EXPECT_FALSE(IsMidiExtension(video)) << video;
  }
  // The video engine plays .rmvb, but without it the audio decoder gets a chance.
  EXPECT_TRUE(IsVideoExtension(".rmvb"));
  EXPECT_FALSE(IsVideoOnlyExtension(".rmvb"));

  for (const char* midi : {".mid", ".midi", ".kar", ".rmi"}) {
    EXPECT_TRUE(IsMidiExtension(midi)) << midi;
    EXPECT_FALSE(IsVideoExtension(midi)) << midi;
  }
  // Audio extensions, the empty string and a name without its leading dot match neither list.
  for (const char* audio : {".mp3", ".flac", ".wav", ".mp4", ".m4a", "", "mkv"}) {
    EXPECT_FALSE(IsVideoExtension(audio)) << audio;
    EXPECT_FALSE(IsMidiExtension(audio)) << audio;
  }
}

TEST(MediaItem, VideoFileAddressesAreKnownByTheirPath) {
  struct Case {
    const char* url;
    bool video;
  };
  // The query and fragment are not part of the path, so "clip.WEBM?token=a.mp3" is a video and
  // "watch?v=clip.mkv" is not. A name that is only the host, or an item with no scheme, never
  // counts.
  const Case cases[] = {
      {"https://films.example/a/clip.mkv", true},
      {"http://films.example/clip.WEBM?token=a.mp3", true},
      {"https://films.example/clip.mp4", false},  // the audio decoder plays .mp4
      {"https://films.example/stream.mp3#t=clip.mkv", false},
      {"https://films.example/watch?v=clip.mkv", false},
      {"https://clip.mkv", false},  // a host, not a file
      {"clip.mkv", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsVideoFileAddress(c.url), c.video) << c.url;
}

}  // namespace
}  // namespace kestrel
