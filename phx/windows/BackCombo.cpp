/*
 * Fills an owner-drawn combo with one record per wallpaper, sizes its field and list, and paints
 * items when the dialog forwards a draw request. Attach comes first: it finds the combo and stores
 * a record pointer as each item's data, which Draw later reads back. While no combo is held, the
 * sizing, drawing and selection methods do nothing and answer 0, false or -1. GrowDialogBelow
 * stands apart and makes room in a dialog, for instance for the growth DropDownHeight reports.
 */
#include "phx/windows/BackCombo.h"

#include <imm.h>

#include <algorithm>
#include <new>

#include "albumbase/PhxMessages.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/imaging/PhxWall.h"
#include "platform/Scoped.h"

// The combo's item data points at these records, so this object must outlive the last draw of the
// combo.
BackCombo::~BackCombo() {
  for (Wallpaper* w : items_) delete w;
}

void BackCombo::Attach(HWND dialog, int id) {
  combo_ = ::GetDlgItem(dialog, id);
  if (!combo_) return;
  // A list of pictures takes no typed text.
  ::ImmAssociateContext(combo_, nullptr);
  PhxWall& papers = PaneWallpapers();
  try {
    for (int i = 0; i < papers.Count(); ++i) {
      const char* name = papers.Name(i);
      // Allocated one by one because the combo keeps each address; records held directly in the
      // vector would move as it grows.
      items_.push_back(new Wallpaper{papers.Bitmap(i), name ? name : ""});
      const LRESULT at = ::SendMessageA(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_.back()));
      if (at == CB_ERR || at == CB_ERRSPACE) throw std::bad_alloc();
    }
  } catch (...) {
    // The close is posted, so the dialog handles it only after the message now being processed.
    ShowCaughtException(dialog);
    ::PostMessageA(dialog, WM_CLOSE, 0, 0);
  }
}

// Compares the closed window before and after: 24 pixels growing to 54 gives 30. Index -1
// addresses the selection field, 0 the list items; shrinking counts as 0.
int BackCombo::DropDownHeight() {
  if (!combo_) return 0;
  RECT before, after;
  ::GetWindowRect(combo_, &before);
  ::SendMessageA(combo_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kItemHeight);
  ::SendMessageA(combo_, CB_SETITEMHEIGHT, 0, kItemHeight);
  ::GetWindowRect(combo_, &after);
  return std::max(0, static_cast<int>((after.bottom - after.top) - (before.bottom - before.top)));
}

void BackCombo::FitDropDown() {
  if (!combo_) return;
  RECT r, work;
  ::GetWindowRect(combo_, &r);
  GetWorkArea(work);
  const int count = static_cast<int>(::SendMessageA(combo_, CB_GETCOUNT, 0, 0));
  int want = (count + 1) * kItemHeight;
  const int room = std::max(static_cast<int>(work.bottom - r.bottom), static_cast<int>(r.top - work.top));
  // Nine items want 480 pixels; if the roomier side of the combo offers 400, the list is cut to
  // 384, a whole number of items.
  if (room < want) want = room / kItemHeight * kItemHeight;
  const int own = static_cast<int>(::SendMessageA(combo_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6;
  ::SetWindowPos(combo_, nullptr, 0, 0, r.right - r.left, want + own + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool BackCombo::Draw(const DRAWITEMSTRUCT& d) const {
  if (!combo_ || d.hwndItem != combo_) return false;
  // DrawFocusRect inverts pixels, so drawing it again removes it. A pure focus change therefore
  // only toggles the rectangle and must not refill the item.
  if (d.itemAction == ODA_FOCUS) {
    ::SetBkColor(d.hDC, RGB(255, 255, 255));
    ::SetTextColor(d.hDC, RGB(0, 0, 0));
    ::DrawFocusRect(d.hDC, &d.rcItem);
    return true;
  }
  const bool selected = (d.itemState & ODS_SELECTED) != 0;
  ::FillRect(d.hDC, &d.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::SetTextColor(d.hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  // Item number -1 means there is no item to show, so its data is not read as a record.
  const auto* paper = d.itemID != static_cast<UINT>(-1) ? reinterpret_cast<const Wallpaper*>(d.itemData) : nullptr;
  if (paper && reinterpret_cast<LRESULT>(paper) != CB_ERR) {
    RECT text = d.rcItem;
    const int side = (d.rcItem.bottom - d.rcItem.top) - 6;
    BITMAP bm{};
    if (paper->bitmap && side > 0 && ::GetObjectA(paper->bitmap, sizeof bm, &bm)) {
      // Scaled down to fit the square, never enlarged, centred.
      const double scale = std::min(1.0, std::min(static_cast<double>(side) / bm.bmWidth,
                                                  static_cast<double>(side) / bm.bmHeight));
      // A 48-pixel item leaves a 42-pixel square: an 84 x 42 bitmap is halved to 42 x 21 and sits
      // 10 pixels lower in it. The minimum of 1 keeps very thin pictures from vanishing.
      const int w = std::max(1, static_cast<int>(bm.bmWidth * scale));
      const int h = std::max(1, static_cast<int>(bm.bmHeight * scale));
      const int x = d.rcItem.left + 3 + (side - w) / 2, y = d.rcItem.top + 3 + (side - h) / 2;
      ScopedCreateDC memory(::CreateCompatibleDC(d.hDC));
      HGDIOBJ old = ::SelectObject(memory.Get(), paper->bitmap);
      ::SetStretchBltMode(d.hDC, COLORONCOLOR);
      ::StretchBlt(d.hDC, x, y, w, h, memory.Get(), 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
      ::SelectObject(memory.Get(), old);
      text.left += 3 + side;
    }
    ::SetBkMode(d.hDC, TRANSPARENT);
    ::DrawTextA(d.hDC, paper->name.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (d.itemState & ODS_FOCUS) {
    ::SetBkColor(d.hDC, RGB(255, 255, 255));
    ::SetTextColor(d.hDC, RGB(0, 0, 0));
    ::DrawFocusRect(d.hDC, &d.rcItem);
  }
  return true;
}

void BackCombo::Select(int index) const {
  if (combo_) ::SendMessageA(combo_, CB_SETCURSEL, index, 0);
}

int BackCombo::Selection() const {
  return combo_ ? static_cast<int>(::SendMessageA(combo_, CB_GETCURSEL, 0, 0)) : -1;
}

void GrowDialogBelow(HWND dialog, int below, int grown, const std::vector<int>& ids) {
  if (grown <= 0) return;
  RECT me;
  ::GetWindowRect(dialog, &me);
  ::SetWindowPos(dialog, nullptr, 0, 0, me.right - me.left, me.bottom - me.top + grown,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  std::vector<HWND> controls;
  if (ids.empty()) {
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) controls.push_back(c);
  } else {
    for (int id : ids)
      if (HWND c = ::GetDlgItem(dialog, id)) controls.push_back(c);
  }
  for (HWND control : controls) {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    // With below at 100 and grown at 30, a control at 120 moves to 150; without an id list, a box
    // from 40 to 200 stretches to 230.
    if (r.top >= below)
      ::SetWindowPos(control, nullptr, r.left, r.top + grown, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else if (ids.empty() && r.bottom >= below)  // a box around the list grows with it
      ::SetWindowPos(control, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + grown,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
