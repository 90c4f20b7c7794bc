#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "radio/station_directories.h"
#include "radio/stream_resolution.h"
#include "storage/database_records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

// The Internet Radio dialog (Ctrl+R): a Favorites page listing the stored stations, and a Search
// page asking a station directory. Searches and stream look-ups run off the user-interface
// thread: the dialog keeps answering keys, Escape calls the work off, and a search replaced by a
// newer one drops its answer. Control names follow the design's ids ("id_850" the dialog,
// "id_851" the tabs, "id_852" the favorites, "id_857" the results, ...).
namespace kestrel {

class RadioDialog : public QDialog {
 public:
  explicit RadioDialog(QWidget* owner);
  ~RadioDialog() override;

  // Refills the country box from the loaded country list, keeping what was typed.
  void RefillCountries();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  struct Resolution {
    std::string url;
    bool called_off = false;  // Escape or a newer action: nothing is said
    bool declined = false;    // the stream menu was dismissed
  };

  void BuildFavoritesPage(QWidget& page);
  void BuildSearchPage(QWidget& page);
  void ShowCountryForProvider();

  // Favorites page.
  void RefillFavorites(int select_row);
  int FavoriteRow() const;  // -1 without a valid selection
  void PlayFavorite();
  void AddFavorite();
  void EditFavorite();
  void RemoveFavorite();
  void MoveFavoriteBy(int step);
  void CopyFavoriteUrl();
  void ImportFavorites();
  void ExportFavorites();

  // Search page.
  void Search();
  int ResultRow() const;  // -1 without a valid selection
  Resolution ResolveResult(const StationResult& result);
  void PlayResult();
  void AddResultToFavorites();
  void CopyResultUrl();

  QTabWidget* tabs_ = nullptr;
  QListWidget* favorites_list_ = nullptr;
  QComboBox* provider_ = nullptr;
  QLineEdit* query_ = nullptr;
  QLabel* country_label_ = nullptr;
  QComboBox* country_ = nullptr;
  QListWidget* results_list_ = nullptr;

  std::vector<RadioFavorite> favorites_;  // row i of the favorites list
  std::vector<StationResult> results_;    // row i of the results list
  // The newest search and the newest stream look-up: an answer for an older one is dropped.
  int search_generation_ = 0;
  int resolve_generation_ = 0;
  bool searching_ = false;
  bool resolving_ = false;
};

// Runs the dialog modally over `owner` (command 107).
void ShowRadioDialog(QWidget* owner);

// The stream menu for a station offering several: their labels at the chosen row; the chosen
// stream's index, or -1 when the menu was dismissed.
int ChooseStream(QWidget* owner, const std::vector<StreamChoice>& choices);

}  // namespace kestrel
