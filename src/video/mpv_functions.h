#pragma once

#include <mpv/client.h>

// The client functions of libmpv the player calls, resolved from the library at run time: the
// player starts and plays audio without libmpv, and a missing or too old library only leaves
// video unavailable. The types come from libmpv's own header; nothing is linked.
namespace kestrel::video {

struct MpvFunctions {
  decltype(&mpv_create) create = nullptr;
  decltype(&mpv_initialize) initialize = nullptr;
  decltype(&mpv_destroy) destroy = nullptr;
  decltype(&mpv_terminate_destroy) terminate_destroy = nullptr;
  decltype(&mpv_set_option) set_option = nullptr;
  decltype(&mpv_set_option_string) set_option_string = nullptr;
  decltype(&mpv_command) command = nullptr;
  decltype(&mpv_command_async) command_async = nullptr;
  decltype(&mpv_command_string) command_string = nullptr;
  decltype(&mpv_set_property) set_property = nullptr;
  decltype(&mpv_set_property_string) set_property_string = nullptr;
  decltype(&mpv_get_property) get_property = nullptr;
  decltype(&mpv_get_property_string) get_property_string = nullptr;
  decltype(&mpv_observe_property) observe_property = nullptr;
  decltype(&mpv_wait_event) wait_event = nullptr;
  decltype(&mpv_free) free = nullptr;
  decltype(&mpv_free_node_contents) free_node_contents = nullptr;
  decltype(&mpv_error_string) error_string = nullptr;
};

}  // namespace kestrel::video
