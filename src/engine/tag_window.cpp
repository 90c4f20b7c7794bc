/*
 * Opens a text window captioned with the field's English name and filled with the value
 * ShownTrackInfo gives for that field.
 */
#include "engine/tag_window.h"

#include <QString>

#include "ui/text_window.h"

namespace kestrel {

void ShowTagWindow(QWidget* owner, TrackInfoField field) {
  ShowTextWindow(owner, QString::fromUtf8(TrackInfoCaption(field)), QString::fromStdString(ShownTrackInfo(field)));
}

}  // namespace kestrel
