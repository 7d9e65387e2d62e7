/*
 * Constructing a PhxCategoryAccess rescans the album at once, and the pane pointer decides how.
 * With a pane, Rescan gets the two callbacks for repainting and status; without one, the entries
 * are loaded first and released by the destructor. SelectedItems copies positions once, and At
 * looks up the entry on each call.
 */
#include "phx/windows/PhxCategoryAccess.h"

#include <windows.h>

#include "framework/StatusWindow.h"
#include "phx/controls/Progress.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/PhxPane.h"

namespace {

// The catalog calls this before each change; the pane's user is told once per change.
void RefreshStatusBeforeChange(void*, PhxItemInfo*) { RefreshStatusCallback(); }

}  // namespace

void RedrawEntryCallback(void* window, PhxItemInfo* entry) {
  PhxPane* pane = static_cast<PhxPane*>(window);
  if (!pane) return;
  if (!entry) {
    pane->Reload();
    return;
  }
  // A full reload runs even without a window handle; the single-cell repaint is skipped.
  if (!pane->HWindow) return;
  const int i = pane->IndexOf(entry);
  if (i >= 0 && pane->IsItemVisible(i)) pane->RedrawItem(i);
}

void RefreshStatusCallback() {
  ShowStatusText("最新の情報に更新中...");
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
}

PhxCategoryAccess::PhxCategoryAccess(PhxCategory* album) : album_(album), pane_(PhxPane::ForAlbum(album)) {
  Begin();
}

PhxCategoryAccess::PhxCategoryAccess(PhxCategory* album, PhxPane* pane) : album_(album), pane_(pane) { Begin(); }

PhxCategoryAccess::~PhxCategoryAccess() { End(); }

void PhxCategoryAccess::Begin() {
  if (!album_) return;
  if (!pane_) album_->LoadItems();
  const char* text = GetStatusText();
  Guidance keep(text ? text : "");
  if (pane_)
    album_->Rescan(pane_, RedrawEntryCallback, RefreshStatusBeforeChange);
  else
    album_->Rescan(nullptr, nullptr, nullptr);
}

void PhxCategoryAccess::End() {
  // The pane pointer is not reassigned after construction, so ReleaseItems pairs with the
  // LoadItems in Begin.
  if (!album_ || pane_) return;
  album_->ReleaseItems();
}

SelectedItems::SelectedItems(PhxPane* pane) : pane_(pane) {
  if (!pane) return;
  const int marked = pane->MarkedCount();
  if (marked <= 0) {
    count_ = static_cast<uint32_t>(pane->Count());
    if (count_ == 0) return;
    indexes_ = new int32_t[count_];
    for (uint32_t i = 0; i < count_; ++i) indexes_[i] = static_cast<int32_t>(i);
    return;
  }
  indexes_ = new int32_t[static_cast<size_t>(marked)];
  uint32_t n = 0;
  // The second bound protects the array: with room for 2 and marks at 1, 4 and 6, it stores 1 and
  // 4.
  for (int i = 0; i < pane->Count() && n < static_cast<uint32_t>(marked); ++i) {
    PhxItemInfo* e = pane->Entry(i);
    if (e && e->IsMarked()) indexes_[n++] = i;
  }
  // Fewer matches than MarkedCount reported leave unfilled slots, which this count keeps At from
  // reading.
  count_ = n;
}

SelectedItems::~SelectedItems() { delete[] indexes_; }

PhxItemInfo* SelectedItems::At(unsigned i) const {
  return i < count_ && pane_ ? pane_->Entry(indexes_[i]) : nullptr;
}
