/*
 * Collects the photos of a show from a pane and walks a cursor over them in both directions. An
 * empty list raises at construction, so a finished object holds at least one entry slot.
 */
#include "phx/slideshow/PhxSlideItemInfoList.h"

#include "albumbase/PhxException.h"
#include "slideengine/SlideShowMessages.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/PhxPane.h"

void CollectSlideItems(std::vector<PhxItemInfo*>& items, const PhxPane& pane, bool all) {
  // With 2 of 10 entries marked and all false, just those 2 are taken; with none marked, all 10.
  const bool marked = pane.MarkedCount() > 0 && !all;
  for (int i = 0; i < pane.Count(); ++i) {
    PhxItemInfo* e = pane.Entry(i);
    if (e && (!marked || e->IsMarked())) items.push_back(e);
  }
}

PhxSlideItemInfoList::PhxSlideItemInfoList(std::vector<PhxItemInfo*> items, bool repeat, int start)
    : items_(std::move(items)), cursor_(start), repeat_(repeat) {
  if (items_.empty()) throw PhxException(kMsgNothingToShow);
}

namespace {
std::vector<PhxItemInfo*> Collected(const PhxPane& pane, bool all) {
  std::vector<PhxItemInfo*> items;
  CollectSlideItems(items, pane, all);
  return items;
}
}  // namespace

PhxSlideItemInfoList::PhxSlideItemInfoList(const PhxPane& pane, bool repeat, int start, bool all)
    : PhxSlideItemInfoList(Collected(pane, all), repeat, start) {}

int PhxSlideItemInfoList::IndexOf(const PhxItemInfo* entry) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i] == entry) return i;
  return -1;
}

PhxItemInfo* PhxSlideItemInfoList::Next() {
  // With 3 photos and the cursor at 2, Next gives photo 0 on a repeating list; otherwise it gives
  // null and the cursor stays at 2.
  if (cursor_ + 1 >= Count()) {
    if (!repeat_) return nullptr;
    cursor_ = 0;
    return items_[0];
  }
  return items_[++cursor_];
}

PhxItemInfo* PhxSlideItemInfoList::Previous() {
  if (cursor_ <= 0) {
    if (!repeat_) return nullptr;
    cursor_ = Count() - 1;
    return items_[cursor_];
  }
  return items_[--cursor_];
}
