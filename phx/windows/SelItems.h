// SelItems: the photos marked in one album pane, taken when a command starts. Commands walk
// this snapshot rather than the pane's live list; it names the entries by their position in
// the pane and does not own them, so it lives only for the length of one command.
#pragma once
#include <cstdint>

class PhxItemInfo;
class PhxPane;

struct SelItem {
  int32_t index;       // position in the pane's entry list
  PhxItemInfo* item;   // not owned
};

class SelItems {
 public:
  explicit SelItems(PhxPane* pane);
  ~SelItems();
  SelItems(const SelItems&) = delete;
  SelItems& operator=(const SelItems&) = delete;

  // Every entry of the pane instead of the marked ones.
  void SelectAllItems();
  // Makes sure the collected photos can be reached before their files are worked on: each
  // entry of a reference album by itself, the album once otherwise. `ask` lets the user be
  // asked to locate a moved medium.
  void ApplyToAll(bool ask);

  PhxPane* pane;
  int32_t count = 0;
  SelItem* items = nullptr;  // count pairs in pane order, none when count is 0
};
