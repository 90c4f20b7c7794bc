// Stands in for a libmpv too old or too trimmed for the player: the first functions it needs are
// there, mpv_command_async is not. Never called; only looked up.
extern "C" {
void mpv_create() {}
void mpv_initialize() {}
void mpv_destroy() {}
void mpv_terminate_destroy() {}
void mpv_set_option() {}
void mpv_set_option_string() {}
void mpv_command() {}
}
