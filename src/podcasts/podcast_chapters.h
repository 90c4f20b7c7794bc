#pragma once

#include <string>
#include <string_view>

#include "tags/chapter_list.h"

// An episode's chapters file (the JSON chapters format of the podcast namespace): the start time
// and title of each entry of its "chapters" array, in file order.
namespace kestrel::podcasts {

// Reads a chapters file's text. An entry without a startTime starts at 0; one without a title
// has an empty title.
ChapterList ScanChaptersJson(std::string_view text);

// Fetches the chapters file at `url` (no credentials) into `chapters` (emptied first). Success
// when at least one entry was read.
bool LoadPodcastChapters(const std::string& url, ChapterList& chapters);

}  // namespace kestrel::podcasts
