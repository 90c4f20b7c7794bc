#pragma once

#include "engine/tag_track_info.h"

class QWidget;

// The tag window: one value about the current item in a small read-only text window (see
// ui/text_window.h), captioned with the English field name ("Title" ... "Filename") in every
// language.
namespace kestrel {

// Shows the field's value about the current item (the commands Shift+1 to Shift+0) and returns
// when the user closes the window.
void ShowTagWindow(QWidget* owner, TrackInfoField field);

}  // namespace kestrel
