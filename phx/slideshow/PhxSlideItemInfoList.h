// The photos of one show, in the pane's order, with a cursor that wraps at both ends when
// the show repeats. The list does not own the entries.
#pragma once
#include <vector>

class PhxItemInfo;
class PhxPane;

// The pane's marked entries in pane order when some are marked and all is false, else every
// entry of the pane. Also used by the movie output and the package writer.
void CollectSlideItems(std::vector<PhxItemInfo*>& items, const PhxPane& pane, bool all);

class PhxSlideItemInfoList {
 public:
  // Raises 11201 when there is nothing to show.
  PhxSlideItemInfoList(std::vector<PhxItemInfo*> items, bool repeat, int start);
  PhxSlideItemInfoList(const PhxPane& pane, bool repeat, int start, bool all);

  int Count() const { return int(items_.size()); }
  PhxItemInfo* At(int i) const { return i >= 0 && i < Count() ? items_[i] : nullptr; }
  int IndexOf(const PhxItemInfo* entry) const;
  int Cursor() const { return cursor_; }
  void SetCursor(int i) { cursor_ = i; }
  bool Repeats() const { return repeat_; }
  PhxItemInfo* Next();
  PhxItemInfo* Previous();

 private:
  std::vector<PhxItemInfo*> items_;
  int cursor_;
  bool repeat_;
};
