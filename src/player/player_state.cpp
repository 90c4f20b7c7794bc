#include "player/player_state.h"

namespace kestrel {

// Function-local static, constructed on first call and shared process-wide.
PlayerState& ThePlayerState() {
  static PlayerState state;
  return state;
}

}  // namespace kestrel
