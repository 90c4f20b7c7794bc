#pragma once

#include <optional>
#include <span>

// The drop-down lists of the Options dialog: their items (the same in every language), the value
// each item stands for, and which item opens selected.
namespace kestrel {

struct OptionList {
  int id;
  std::span<const char* const> items;
  // The value of each item; empty when the value is the item's position (from 0).
  std::span<const int> values;
  // The item selected when the setting matches none (-1: the value must be an item's position).
  int fallback_item;
};

// Every list of fixed items (the device list 502 is filled from the devices present).
std::span<const OptionList> OptionLists();
const OptionList* FindOptionList(int id);

// The item that shows `value`: the one equal to it, else the fallback item; for lists whose value
// is the position, `value` itself when it is one, else -1.
int ItemOfValue(const OptionList& list, int value);
// The value of item `item`; nullopt when no item is chosen.
std::optional<int> ValueOfItem(const OptionList& list, int item);

}  // namespace kestrel
