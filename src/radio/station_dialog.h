#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QWidget;

// The Add Radio Station dialog and its Edit Station form: a station's name and stream address.
// Adding stores the station itself (and keeps the dialog open with a message when it cannot);
// editing only hands the two texts back. Control names follow the design's ids: the dialog
// "id_860", the name "id_861", the address "id_862", OK "id_1", Cancel "id_2".
namespace kestrel {

class StationDialog : public QDialog {
 public:
  enum class Purpose { kAdd, kEdit };
  StationDialog(QWidget* owner, Purpose purpose, const std::string& name, const std::string& url);

  std::string Name() const;
  std::string Url() const;

 private:
  void Confirm();

  Purpose purpose_;
  QLineEdit* name_ = nullptr;
  QLineEdit* url_ = nullptr;
};

// Runs the Add dialog with the address filled in; true when a station was stored.
bool AskToAddStation(QWidget* owner, const std::string& url);

// Runs the Edit form with the station's texts; false after Cancel.
bool AskToEditStation(QWidget* owner, std::string& name, std::string& url);

// Main-window command "Add Stream to Favorites": the playing stream, checked and then named by
// the user in the Add dialog; "Station added" once it is stored.
void AddPlayingStreamToFavorites(QWidget* owner);

}  // namespace kestrel
