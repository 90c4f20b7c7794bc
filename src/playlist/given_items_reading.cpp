/*
 * Runs ReadGivenItems off the user-interface thread through ReadWhileUiAnswers, then names refused
 * playlist files aloud before handing the items back.
 */
#include "playlist/given_items_reading.h"

#include "i18n/translate.h"
#include "playlist/names_summary.h"
#include "speech/speech.h"

namespace kestrel {

std::optional<std::vector<std::string>> ReadGivenItemsWhileUiAnswers(std::vector<std::string> given) {
  std::optional<GivenItemsRead> read = ReadWhileUiAnswers<GivenItemsRead>(
      [given = std::move(given)](const std::atomic<bool>& called_off) {
        return ReadGivenItems(given, &called_off);
      });
  // When called off, nothing is spoken and no items come back.
  if (!read) return std::nullopt;
  SayNotPlaylists(read->not_playlists);
  return std::move(read->items);
}

void SayNotPlaylists(const std::vector<std::string>& files) {
  if (!files.empty()) Speak(NamesSummary(Translate("Not a playlist file:"), files));
}

}  // namespace kestrel
