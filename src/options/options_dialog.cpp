/*
 * Builds the Qt Options dialog from the OptionControls table, storing each widget in controls_ by
 * id and naming it "id_<id>". The constructor fixes the order: Build creates the widgets,
 * OpenOptionsForm and Fill copy the settings into them, Connect wires the buttons, and the first
 * page is shown. Fill and CurrentForm convert between widgets and an OptionsForm by widget type,
 * so the form's maps are keyed by control id. OK passes CurrentForm to ApplyOptionsForm. The
 * hotkey, impulse-response, cache and order buttons change state directly when clicked.
 */
#include "options/options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "base/file_pickers.h"
#include "base/message_box.h"
#include "hotkeys/global_hotkeys.h"
#include "i18n/translate.h"
#include "options/option_controls.h"
#include "options/option_lists.h"
#include "options/options_seams.h"
#include "speech/speech.h"
#include "storage/database.h"
#include "storage/settings.h"
#include "ui/relabel.h"

namespace kestrel {
namespace {

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }
QString IdName(int id) { return QStringLiteral("id_%1").arg(id); }

// A field is any control that takes input. A label directly before one shares its row and becomes
// its buddy.
bool IsField(ControlKind kind) {
  return kind == ControlKind::kList || kind == ControlKind::kEdit || kind == ControlKind::kNumberEdit ||
         kind == ControlKind::kReadOnlyEdit || kind == ControlKind::kPasswordEdit ||
         kind == ControlKind::kListBox;
}

// About how wide a dialog unit is in the dialog's font: fields get the width they were given.
constexpr int kPixelsPerUnit = 2;

// Creates one widget for a control table entry, parented to its page. List items come from
// FindOptionList; an id without a list, such as the device list, starts empty.
QWidget* MakeControl(const OptionControl& control, QWidget* page) {
  QWidget* widget = nullptr;
  const QString label = control.label ? QString::fromUtf8(control.label) : QString();
  switch (control.kind) {
    case ControlKind::kLabel:
      // One line each, as the labels' widths are given: wrapping would lay every label's text
      // out again at each width the layout tries, which costs more than the rest of the dialog.
      widget = new QLabel(label, page);
      break;
    case ControlKind::kCheckBox:
      widget = new QCheckBox(label, page);
      break;
    case ControlKind::kButton: {
      auto* button = new QPushButton(label, page);
      button->setAutoDefault(false);  // Enter is OK wherever the focus is
      widget = button;
      break;
    }
    case ControlKind::kList: {
      auto* list = new QComboBox(page);
      if (const OptionList* items = FindOptionList(control.id)) {
        for (const char* item : items->items) list->addItem(QString::fromUtf8(item));
      }
      widget = list;
      break;
    }
    case ControlKind::kNumberEdit: {
      auto* edit = new QLineEdit(page);
      // Only digits can be typed. The 31-character limit matches kNumberFieldLength, the longest
      // text the number readers look at.
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
      edit->setMaxLength(31);
      widget = edit;
      break;
    }
    case ControlKind::kEdit:
      widget = new QLineEdit(page);
      break;
    case ControlKind::kReadOnlyEdit: {
      auto* edit = new QLineEdit(page);
      edit->setReadOnly(true);
      widget = edit;
      break;
    }
    case ControlKind::kPasswordEdit: {
      auto* edit = new QLineEdit(page);
      edit->setEchoMode(QLineEdit::Password);
      edit->setMaxLength(511);
      widget = edit;
      break;
    }
    case ControlKind::kListBox:
      widget = new QListWidget(page);
      break;
  }
  widget->setObjectName(IdName(control.id));
  // The given width is a minimum, so the row's stretch can still make the field wider. List boxes
  // keep their default size.
  if (IsField(control.kind) && control.kind != ControlKind::kListBox) {
    widget->setMinimumWidth(control.width * kPixelsPerUnit);
  }
  return widget;
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("id_500"));
  setWindowTitle(QStringLiteral("Options"));
  // Build must come first because Fill and Connect find every widget through Control.
  Build();
  const OptionsForm form = OpenOptionsForm();
  // Kept so CurrentForm can pass the same device list back, letting the OK step turn the chosen
  // item back into a device number.
  devices_ = form.devices;
  Fill(form);
  // Connect runs after Fill so that setting the initial values does not trigger the handlers. For
  // example, checking the hotkeys box would otherwise call SetHotkeysEnabled while the dialog
  // opens.
  Connect();
  RelabelDialog(*this);
  ShowPage(0);
}

void OptionsDialog::Build() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(IdName(opt::kTabs));
  tabs_->setAccessibleName(QStringLiteral("Options"));
  std::vector<QVBoxLayout*> page_layouts;
  // Adds one tab and one vertical layout per caption. A control's page number indexes both, so it
  // must be below the caption count.
  for (const char* caption : OptionsPageCaptions()) {
    auto* page = new QWidget(tabs_);
    page_layouts.push_back(new QVBoxLayout(page));
    tabs_->addTab(page, QString::fromUtf8(caption));
  }

  // Controls flow down their page: a label shares its row with the field it names (its buddy)
  // and the button after that field; everything else has a row of its own.
  const auto all = OptionControls();
  QHBoxLayout* row = nullptr;
  QLabel* pending_label = nullptr;
  // Worked example on one page: label, edit, button, check box. The label opens a row, the edit
  // joins it with stretch 1 as the label's buddy, the button joins because the control before it
  // is a field, and the check box gets a row of its own.
  for (std::size_t i = 0; i < all.size(); ++i) {
    const OptionControl& control = all[i];
    QWidget* page = tabs_->widget(control.page);
    QWidget* widget = MakeControl(control, page);
    controls_[control.id] = widget;
    QVBoxLayout* layout = page_layouts[static_cast<std::size_t>(control.page)];
    // A label followed by a check box or list box does not open a row, because its next control is
    // not one of these fields.
    const bool next_is_field = i + 1 < all.size() && all[i + 1].page == control.page &&
                               IsField(all[i + 1].kind) && all[i + 1].kind != ControlKind::kListBox;
    if (control.kind == ControlKind::kLabel && next_is_field) {
      row = new QHBoxLayout;
      row->addWidget(widget);
      layout->addLayout(row);
      pending_label = static_cast<QLabel*>(widget);
      continue;
    }
    if (IsField(control.kind) && pending_label) {
      pending_label->setBuddy(widget);
      pending_label = nullptr;
      row->addWidget(widget, 1);
      continue;
    }
    // A list box never leaves a row open, because it reaches the final case, which clears row. So
    // a button after a list box also gets its own row.
    if (control.kind == ControlKind::kButton && row && i > 0 && IsField(all[i - 1].kind)) {
      row->addWidget(widget);
      continue;
    }
    // Clearing the row here keeps a later button from attaching to an earlier row.
    row = nullptr;
    pending_label = nullptr;
    layout->addWidget(widget);
  }
  // The trailing stretch keeps each page's controls at the top instead of spread over its height.
  for (QVBoxLayout* layout : page_layouts) layout->addStretch();

  // The hotkey list and its buttons: the buttons beside the list.
  auto* hotkey_list = static_cast<QListWidget*>(Control(opt::kHotkeyList));
  hotkey_list->setAccessibleName(QStringLiteral("Global Hotkeys"));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(IdName(opt::kOk));
  // Every other button has autoDefault switched off, so Enter triggers OK from any control.
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(IdName(opt::kCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::AcceptOptions);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addWidget(buttons);
}

QWidget* OptionsDialog::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void OptionsDialog::Fill(const OptionsForm& form) {
  // The device items are added before the loop below so that its setCurrentIndex finds the chosen
  // item. Each item's data is the device number.
  auto* devices = static_cast<QComboBox*>(Control(opt::kDevice));
  for (const OutputDeviceChoice& device : form.devices) {
    devices->addItem(Text(device.name), device.number);
  }
  SetNoTranslate(*devices);
  for (const OptionControl& control : OptionControls()) {
    QWidget* widget = Control(control.id);
    // The casts are tried in order: check box, combo box, line edit. List boxes, labels and
    // buttons get no value here.
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      box->setChecked(form.Checked(control.id));
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
      // A control with no stored choice gets -1, which leaves the combo box with no current item.
      list->setCurrentIndex(form.Choice(control.id));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      edit->setText(Text(form.Text(control.id)));
    }
  }
  // Bitrate applies only to the MP3 and Ogg items of the format list.
  Control(opt::kRecordingBitrate)->setEnabled(BitrateApplies(form.Choice(opt::kRecordingFormat)));
  FillHotkeyList(0);
}

void OptionsDialog::FillHotkeyList(int select_row) {
  auto* list = static_cast<QListWidget*>(Control(opt::kHotkeyList));
  list->clear();
  for (const HotkeyEntry& entry : TheSettings().hotkeys) list->addItem(Text(HotkeyLine(entry)));
  // The row is clamped to the refilled list. For example, removing the last of three entries at
  // row 2 leaves two rows and selects row 1. An empty list gets no selection.
  if (list->count() > 0) list->setCurrentRow(std::clamp(select_row, 0, list->count() - 1));
}

OptionsForm OptionsDialog::CurrentForm() const {
  OptionsForm form;
  form.devices = devices_;
  for (const OptionControl& control : OptionControls()) {
    QWidget* widget = Control(control.id);
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      form.checks[control.id] = box->isChecked();
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
      // The raw item position is stored, -1 when none. ApplyOptionsForm turns positions into
      // values.
      form.choices[control.id] = list->currentIndex();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      form.texts[control.id] = Utf8(edit->text());
    }
  }
  return form;
}

void OptionsDialog::ShowPage(int page) { tabs_->setCurrentIndex(page); }

void OptionsDialog::Connect() {
  const auto on_click = [this](int id, auto action) {
    connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this, action);
  };
  // An empty result, as when the picker is closed, leaves the field's text as it was.
  const auto pick_folder_into = [this](int edit, const char* caption) {
    const std::string folder = PickFolder(Translate(caption));
    if (!folder.empty()) static_cast<QLineEdit*>(Control(edit))->setText(Text(folder));
  };
  on_click(opt::kRecordingBrowse, [=] { pick_folder_into(opt::kRecordingPath, "Select recording output folder"); });
  on_click(opt::kDownloadsBrowse, [=] { pick_folder_into(opt::kDownloadsPath, "Select downloads folder"); });
  on_click(opt::kSoundFontBrowse, [this] {
    const auto files = PickFilesToOpen({Translate("Select SoundFont file"),
                                        {"SoundFont Files (*.sf2 *.sf3 *.sfz)", "All Files (*)"}});
    // Only the first chosen file is used.
    if (!files.empty()) static_cast<QLineEdit*>(Control(opt::kSoundFont))->setText(Text(files.front()));
  });
  // The impulse response acts at once: the engine, the setting and the name shown. A file the
  // engine cannot read is said and changes nothing, so the setting never names a broken file.
  on_click(opt::kImpulseResponseBrowse, [this] {
    const auto files = PickFilesToOpen({Translate("Select Impulse Response file"),
                                        {"IR Files (*.wav *.flac *.ogg *.mp3)", "WAV Files (*.wav)",
                                         "FLAC Files (*.flac)", "All Files (*)"}});
    if (files.empty()) return;
    if (!UseChosenImpulseResponse(files.front())) {
      ShowMessageBox({Translate("Could not open the file.") + "\n" + files.front(), "Kestrel", MessageIcon::Error});
      return;
    }
    // The setting changes here, before OK, so Cancel does not undo it.
    TheSettings().convolution_ir = files.front();
    static_cast<QLineEdit*>(Control(opt::kImpulseResponseName))->setText(Text(ShownFileName(files.front())));
  });
  on_click(opt::kHrtfBrowse, [this] {
    const auto files = PickFilesToOpen({Translate("Select HRTF file"), {"SOFA Files (*.sofa)", "All Files (*)"}});
    if (!files.empty()) static_cast<QLineEdit*>(Control(opt::kHrtfFile))->setText(Text(files.front()));
  });
  // Keeps the bitrate list's enabled state in step with the chosen format while the dialog is
  // open.
  connect(static_cast<QComboBox*>(Control(opt::kRecordingFormat)), &QComboBox::currentIndexChanged, this,
          [this](int item) { Control(opt::kRecordingBitrate)->setEnabled(BitrateApplies(item)); });
  on_click(opt::kClearCacheNow, [] { ClearYouTubeCacheAfterAsking(); });
  on_click(opt::kResetOrder, [] {
    ResetRadioFavoriteOrder();
    ResetSubscriptionOrder();
    Speak(Translate("Order reset to alphabetical"), true);
  });

  // The hotkeys page acts at once, whatever becomes of the dialog.
  auto* hotkey_list = static_cast<QListWidget*>(Control(opt::kHotkeyList));
  connect(static_cast<QCheckBox*>(Control(opt::kHotkeysEnabled)), &QCheckBox::toggled, this,
          [this, hotkey_list](bool on) {
            // Changes the hotkey state at once; the OK step for this box only writes the setting
            // again.
            SetHotkeysEnabled(on);
            FillHotkeyList(hotkey_list->currentRow());
          });
  on_click(opt::kHotkeyAdd, [this] {
    HotkeyEntry entry;
    if (!EditHotkey(entry, false)) return;
    AddHotkey(entry);
    // Selects the last row of the refilled list.
    FillHotkeyList(static_cast<int>(TheSettings().hotkeys.size()) - 1);
  });
  on_click(opt::kHotkeyEdit, [this, hotkey_list] {
    const int row = hotkey_list->currentRow();
    auto& entries = TheSettings().hotkeys;
    // currentRow is -1 when nothing is selected. The bound also guards against a list that is out
    // of step with the settings.
    if (row < 0 || row >= static_cast<int>(entries.size())) return;
    // The entry is edited as a copy, so cancelling EditHotkey leaves the stored hotkey unchanged.
    HotkeyEntry entry = entries[static_cast<std::size_t>(row)];
    if (!EditHotkey(entry, true)) return;
    ReplaceHotkey(static_cast<std::size_t>(row), entry);
    FillHotkeyList(row);
  });
  on_click(opt::kHotkeyRemove, [this, hotkey_list] {
    const int row = hotkey_list->currentRow();
    if (row < 0 || row >= static_cast<int>(TheSettings().hotkeys.size())) return;
    RemoveHotkey(static_cast<std::size_t>(row));
    // Reselecting the same row selects the entry that followed the removed one; FillHotkeyList
    // clamps it when the last row was removed.
    FillHotkeyList(row);
  });
}

void OptionsDialog::AcceptOptions() {
  // The dialog closes whether or not the settings were saved; ApplyOptionsForm reports a failed
  // save itself.
  ApplyOptionsForm(CurrentForm());
  accept();
}

std::unique_ptr<OptionsDialog> CreateOptionsDialog(QWidget* parent) {
  return std::make_unique<OptionsDialog>(parent);
}

void ShowOptionsDialog(QWidget* parent) {
  // The unique_ptr destroys the dialog once the modal loop returns.
  const auto dialog = CreateOptionsDialog(parent);
  dialog->exec();
}

}  // namespace kestrel
