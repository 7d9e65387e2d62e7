// How an album pane turns keys and mouse actions into marks, caret moves, scrolling and
// commands. Marks are the entries' own flags (every view of an entry shares them); the caret
// is the pane's current index. Commands go to the main window, posted.
#include <windows.h>

#include <algorithm>
#include <exception>

#include "phx/controls/Progress.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxIds.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/search/SearchRun.h"
#include "phx/windows/PaneMenu.h"
#include "phx/core/catalog/PhxColumnHeader.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxTreeWin.h"

namespace {
constexpr WORD kInputPictureCursor = 7;

// GetKeyState sets the high bit of its SHORT for a held key, which makes the value negative. It
// answers for the message being handled, not for the keyboard at this instant.
bool IsKeyHeld(int key) { return GetKeyState(key) < 0; }

// The casts to short keep the sign: while the mouse is captured, a point left of or above the pane
// is negative (0xFFFF is -1, not 65535). The keyboard's (-1, -1) in WM_CONTEXTMENU depends on it
// too.
POINT PanePoint(LPARAM lp) { return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}; }

bool IsThumbnailView(int mode) { return mode == kViewList || mode == kViewWallpaper; }

// The album tree pane is the parent of the two tree controls; the focus goes to it.
HWND FindTreePane(HWND main) {
  // The order decides: the folder tree is looked for only when no visible album tree is found.
  for (int id : {PhxTreeWin::kAlbumTreeId, PhxTreeWin::kFolderTreeId}) {
    HWND found = nullptr;
    struct Search {
      int id;
      HWND* out;
    } search{id, &found};
    // EnumChildWindows takes a plain function pointer, so the callback captures nothing; the
    // wanted id and the place for the result travel through LPARAM.
    struct Visit {
      static BOOL CALLBACK Child(HWND w, LPARAM p) {
        auto* s = reinterpret_cast<Search*>(p);
        char cls[32] = {};
        GetClassNameA(w, cls, sizeof cls);
        // The enumeration also visits nested children, where a control id need not be unique, so
        // the class is checked as well. A tree inside a hidden parent does not count as visible.
        if (GetDlgCtrlID(w) == s->id && lstrcmpiA(cls, "SysTreeView32") == 0 && IsWindowVisible(w)) {
          *s->out = w;
          return FALSE;
        }
        return TRUE;
      }
    };
    EnumChildWindows(main, &Visit::Child, reinterpret_cast<LPARAM>(&search));
    if (found) return GetParent(found);
  }
  return nullptr;
}

}  // namespace

// ---- marking ------------------------------------------------------------------------------

void PhxPane::Select(int index, int mode) {
  if (Count() == 0 || mode < kSelectSingle || mode > kSelectRemove) return;
  // Clearing comes before the range check because callers pass -1 with it. It returns before
  // SetCurrent, so the caret is not moved.
  if (mode == kSelectClear) {
    anchor_ = -1;
    ClearSelection();
    return;
  }
  if (index < 0 || index >= Count()) return;
  switch (mode) {
    case kSelectSingle:
      // Dropping the anchor makes the next range start from the caret that this call sets.
      anchor_ = -1;
      for (int i = 0; i < Count(); ++i) {
        // Entries already in the wanted state are skipped, so only cells that change are redrawn.
        if (entries_[static_cast<size_t>(i)]->IsMarked() == (i == index)) continue;
        SetMark(i, i == index);
        RedrawItem(i);
      }
      break;
    case kSelectAdd:
    case kSelectRemove:
      anchor_ = -1;
      if (entries_[static_cast<size_t>(index)]->IsMarked() != (mode == kSelectAdd)) {
        SetMark(index, mode == kSelectAdd);
        RedrawItem(index);
      }
      break;
    case kSelectRange: {
      // A block of the grid between the anchor's and the index's cells, not a run of
      // positions.
      if (anchor_ < 0) anchor_ = current_;
      // At least one column, since the positions below are divided by it.
      const int columns = std::max(1, static_cast<int>(layout_.columns));
      // With five columns, anchor 1 is column 1, row 0 and index 13 is column 3, row 2. The block
      // is columns 1 to 3 in rows 0 to 2: entries 1, 2, 3, 6, 7, 8, 11, 12 and 13.
      const int c0 = std::min(anchor_ % columns, index % columns), c1 = std::max(anchor_ % columns, index % columns);
      const int r0 = std::min(anchor_ / columns, index / columns), r1 = std::max(anchor_ / columns, index / columns);
      for (int i = 0; i < Count(); ++i) {
        const int c = i % columns, r = i / columns;
        const bool inside = c >= c0 && c <= c1 && r >= r0 && r <= r1;
        // Marks outside the block are taken off too, so a range that shrinks around the same
        // anchor lets go of what it no longer covers.
        if (entries_[static_cast<size_t>(i)]->IsMarked() == inside) continue;
        SetMark(i, inside);
        RedrawItem(i);
      }
      CountMarks();
      break;
    }
  }
  // The caret moves last: a range without an anchor still needs the old caret as its start.
  SetCurrent(index);
}

// Reads Shift and Ctrl itself, so callers holding their own copies need not pass them. The index
// must already be within the list, since the Ctrl path hands it to SetCurrent unchecked here.
void PhxPane::MoveTo(int index) {
  ThreeWayMove(index, IsKeyHeld(VK_SHIFT), IsKeyHeld(VK_CONTROL));
  EnsureVisible(index);
}

// Shift wins when both keys are held. Ctrl alone moves the caret and leaves the marks, so that
// Space or a later range can act from there.
void PhxPane::ThreeWayMove(int index, bool shift, bool ctrl) {
  if (shift)
    Select(index, kSelectRange);
  else if (ctrl)
    SetCurrent(index);
  else
    Select(index, kSelectSingle);
}

// ---- mouse ----------------------------------------------------------------------------------

LRESULT PhxPane::EvLButtonDownMsg(WPARAM wp, LPARAM lp) {
  ::SetFocus(HWindow);
  // These three fields carry the press over to the move and release handlers. They are reset on
  // each press, so a deferred click whose release never arrived is not carried out later.
  buttonPressed_ = true;
  deferredClick_ = false;
  pressedIndex_ = -1;
  const POINT p = PanePoint(lp);
  const int i = HitTest(p.x, p.y);
  if (i < 0) {
    Select(-1, kSelectClear);
    return 0;
  }
  pressedIndex_ = i;
  ::SetCapture(HWindow);
  const bool shift = (wp & MK_SHIFT) != 0, ctrl = (wp & MK_CONTROL) != 0;
  int mode;
  // Ctrl+Shift is treated as Ctrl. A plain Shift click sets the range at once, even on a marked
  // entry.
  if (shift && !ctrl) {
    mode = kSelectRange;
  } else if (Entry(i)->IsMarked()) {
    // Decided when the button comes up, so that a drag can take every marked entry along.
    deferredClick_ = true;
    return 0;
  } else {
    mode = ctrl ? kSelectAdd : kSelectSingle;
  }
  Select(i, mode);
  return 0;
}

LRESULT PhxPane::EvMouseMoveMsg(WPARAM wp, LPARAM lp) {
  if (!buttonPressed_) return 0;
  if (wp & MK_LBUTTON) {
    const POINT p = PanePoint(lp);
    const RECT content = ContentRect();
    // There is no distance threshold: movement over the pressed entry starts nothing, while
    // leaving it or the content area does. After a press on 3, reaching 4 is enough.
    if (!PtInRect(&content, p) || HitTest(p.x, p.y) != pressedIndex_) {
      if (::GetCapture() == HWindow) ::ReleaseCapture();
      // A press on empty space has cleared the marks, so moving on from it drags nothing.
      if (markedCount_ > 0) {
        // EvContextMenuMsg ignores requests while this is false, which keeps the menu closed
        // during the drag.
        contextMenuEnabled_ = false;
        StartDrag();
        contextMenuEnabled_ = true;
        // The press is used up: a release arriving after the drag finds no deferred click and
        // leaves the marks alone.
        buttonPressed_ = false;
        deferredClick_ = false;
      }
    }
  }
  // Windows sends no WM_SETCURSOR while the mouse is captured, so the pane asks itself for the
  // cursor.
  if (buttonPressed_) ::SendMessageA(HWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(HWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return 0;
}

LRESULT PhxPane::EvLButtonUpMsg(WPARAM wp, LPARAM lp) {
  if (::GetCapture() == HWindow) ::ReleaseCapture();
  if (deferredClick_) {
    deferredClick_ = false;
    const POINT p = PanePoint(lp);
    const int i = HitTest(p.x, p.y);
    // The entry under the pointer at release counts. With 3 and 8 marked, a plain click on 3
    // leaves only 3, and a Ctrl click on 3 leaves only 8.
    if (i >= 0 && Entry(i)->IsMarked()) Select(i, (wp & MK_CONTROL) ? kSelectRemove : kSelectSingle);
  }
  buttonPressed_ = false;
  return 0;
}

LRESULT PhxPane::EvLButtonDblClkMsg(WPARAM, LPARAM lp) {
  if (::GetCapture() == HWindow) ::ReleaseCapture();
  const POINT p = PanePoint(lp);
  const int i = HitTest(p.x, p.y);
  // The first click of the pair has already set the marks. If it was a Ctrl click that unmarked
  // the entry, nothing opens.
  if (i >= 0 && Entry(i)->IsMarked()) PostMainCommand(CM_OPEN_ENTRIES);
  return 0;
}

LRESULT PhxPane::EvRButtonDownMsg(WPARAM wp, LPARAM lp) {
  // With Shift or Ctrl held, focus, marks and caret stay as they are.
  if (!(wp & (MK_SHIFT | MK_CONTROL))) {
    ::SetFocus(HWindow);
    const POINT p = PanePoint(lp);
    const int i = HitTest(p.x, p.y);
    if (i < 0)
      Select(-1, kSelectClear);
    else if (Entry(i)->IsMarked())
      SetCurrent(i);  // the marks stay for the menu
    else
      Select(i, kSelectSingle);
  }
  return DefWindowProc(WM_RBUTTONDOWN, wp, lp);
}

LRESULT PhxPane::EvSetCursorMsg(WPARAM, LPARAM) {
  if (Progress::IsActive()) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    return TRUE;
  }
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(HWindow, &p);
  const RECT content = ContentRect();
  const int i = PtInRect(&content, p) ? HitTest(p.x, p.y) : -1;
  if (i >= 0) {
    const POINT origin = CellOrigin(i);
    // PictureRect is relative to the cell, so the pointer is converted first: with a cell at (130,
    // 84), the point (150, 100) becomes (20, 16).
    const POINT inCell{p.x - origin.x, p.y - origin.y};
    const RECT picture = PictureRect(i);
    static const HCURSOR pictureCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kInputPictureCursor));
    // If the cursor resource did not load, the arrow below is shown instead.
    if (pictureCursor && PtInRect(&picture, inCell)) {
      ::SetCursor(pictureCursor);
      return TRUE;
    }
  }
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  return TRUE;
}

// ---- keys -----------------------------------------------------------------------------------

LRESULT PhxPane::EvKeyDownMsg(WPARAM wp, LPARAM lp) {
  const bool shift = IsKeyHeld(VK_SHIFT), ctrl = IsKeyHeld(VK_CONTROL);
  const int columns = std::max(1, static_cast<int>(layout_.columns));
  const int count = Count();
  switch (wp) {
    case VK_TAB:
      if (ctrl) {
        if (PhxPane* other = OtherPane()) ::SetFocus(other->HWindow);
      } else if (HWND tree = FindTreePane(GetMainWindowHandle())) {
        ::SetFocus(tree);
      }
      return 0;
    case VK_RETURN:
      if (IsKeyHeld(VK_MENU)) {
        // Alt+Enter needs exactly one marked entry; with none or several the key is consumed
        // without effect.
        if (markedCount_ == 1) PostMainCommand(CM_ENTRY_INFORMATION);
      } else if (markedCount_ > 0) {
        PostMainCommand(CM_OPEN_ENTRIES);
      }
      return 0;
    case VK_SPACE:
      // With nothing marked, Space marks the caret's entry and the next Space opens the viewer. In
      // an empty pane Select returns at once.
      if (markedCount_ == 0)
        Select(current_, kSelectAdd);
      else
        PostMainCommand(shift ? CM_VIEWER_TWO : CM_VIEWER_ONE);
      return 0;
    case VK_PRIOR:
    case VK_NEXT:
      if (count > 0) KeyPage(wp == VK_NEXT, shift, ctrl);
      return 0;
    case VK_END:
      if (count > 0) MoveTo(count - 1);
      return 0;
    case VK_HOME:
      if (count > 0) MoveTo(0);
      return 0;
    case VK_LEFT:
      KeyLeft(shift, ctrl);
      return 0;
    case VK_RIGHT:
      KeyRight();
      return 0;
    case VK_UP:
      // Up does nothing in the first row, whereas Down is clamped to the last entry: from 9 of 14
      // entries in five columns it goes to 13.
      if (count > 0 && current_ - columns >= 0) {
        ThreeWayMove(current_ - columns, shift, ctrl);
        if (current_ / columns < layout_.FirstRow()) ::SendMessageA(HWindow, WM_VSCROLL, SB_LINEUP, 0);
      }
      return 0;
    case VK_DOWN:
      if (count > 0) MoveTo(std::min(current_ + columns, count - 1));
      return 0;
    case 'I':
      PostMainCommand(CM_ENTRY_INFORMATION);
      return 0;
    case 'K':
      PostMainCommand(CM_INPUT_KEYWORDS);
      return 0;
    case 'M':
      PostMainCommand(CM_EDIT_MEMO);
      return 0;
    case 'S':
      PostMainCommand(CM_SLIDE_SHOW);
      return 0;
    case VK_F3: {
      // The next (Shift: previous) photo that the last find's conditions match.
      const int found = FindNextInView(FocusIndex(), count, [this](int32_t i) { return Entry(i); }, !shift);
      if (found >= 0) {
        // Shift only turns the direction: the found photo is selected alone.
        ThreeWayMove(found, false, false);
        EnsureVisible(found);
      }
      return 0;
    }
    case 'W':
      // W without Ctrl is consumed as well and posts nothing.
      if (ctrl) PostMainCommand(CM_CLOSE_ALBUM_WINDOWS);
      return 0;
  }
  return DefWindowProc(WM_KEYDOWN, wp, lp);
}

// A wide detail row is read from its right end back to its start before the caret moves on.
void PhxPane::KeyLeft(bool shift, bool ctrl) {
  if (layout_.horizontal.position > 0) {
    ::SendMessageA(HWindow, WM_HSCROLL, SB_LINELEFT, 0);
    return;
  }
  if (current_ <= 0 || Count() == 0) return;
  const int columns = std::max(1, static_cast<int>(layout_.columns));
  ThreeWayMove(current_ - 1, shift, ctrl);
  if (current_ / columns < layout_.FirstRow()) ::SendMessageA(HWindow, WM_VSCROLL, SB_LINEUP, 0);
  // The previous row is shown from its right end, so that further Left presses read it backwards.
  if (layout_.horizontal.maximum > 0) ::SendMessageA(HWindow, WM_HSCROLL, SB_RIGHT, 0);
}

void PhxPane::KeyRight() {
  // The furthest scroll position is maximum minus page: with 900 and 400, Right scrolls until 500
  // and only then moves the caret.
  if (layout_.horizontal.position < layout_.horizontal.maximum - layout_.horizontal.page) {
    ::SendMessageA(HWindow, WM_HSCROLL, SB_LINERIGHT, 0);
    return;
  }
  if (current_ >= Count() - 1) return;
  MoveTo(current_ + 1);
  // Thumb position 0 puts the next row back at its left end.
  if (layout_.horizontal.position > 0) ::SendMessageA(HWindow, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
}

void PhxPane::KeyPage(bool down, bool shift, bool ctrl) {
  const int columns = std::max(1, static_cast<int>(layout_.columns));
  const int h = layout_.cellHeight > 0 ? layout_.cellHeight : 1;
  // Only whole rows count: a height of 250 with cells of 100 gives 2.
  const int shown = ContentRect().Height() / h;
  const int row = current_ / columns, column = current_ % columns;
  const int first = layout_.FirstRow();
  // With one whole row the page steps below would be zero rows long, so the keys act as Up and
  // Down.
  if (shown <= 1) {
    if (down) {
      MoveTo(std::min(current_ + columns, Count() - 1));
    } else if (current_ - columns >= 0) {
      ThreeWayMove(current_ - columns, shift, ctrl);
      if (current_ / columns < layout_.FirstRow()) ::SendMessageA(HWindow, WM_VSCROLL, SB_LINEUP, 0);
    }
    return;
  }
  if (!down) {
    // Below the first row shown, the caret goes up to it; otherwise it goes back one row less than
    // a page. With 4 rows shown, row 10 leads to row 7. The target is never below the caret's row,
    // so no upper limit is needed.
    const int target = row > first ? first : std::max(0, row - shown + 1);
    MoveTo(target * columns + column);
    return;
  }
  int last = first + shown - 1;
  if (row >= last) last = row + shown - 1;
  const int lastRow = std::max(0, static_cast<int>(layout_.rows) - 1);
  // The row is limited first, then the index, because the last row may be short. From entry 9 of
  // 14 in five columns, column 4 of row 2 would be 14, so the caret lands on 13.
  MoveTo(std::min(column + columns * std::min(lastRow, last), Count() - 1));
}

// ---- context menu ---------------------------------------------------------------------------

LRESULT PhxPane::EvContextMenuMsg(WPARAM, LPARAM lp) {
  if (!contextMenuEnabled_) return 0;
  HWND window = ::GetParent(HWindow);
  HWND outer = window ? ::GetParent(window) : nullptr;
  HWND focus = ::GetFocus();
  // A click that belonged to another window of the frame leaves the focus where it is.
  if (outer && focus && ::IsChild(outer, focus) && focus != window && !::IsChild(window, focus)) return 0;
  ::SetFocus(HWindow);
  POINT p = PanePoint(lp);
  // Windows sends (-1, -1) when the menu is asked for from the keyboard. The menu then opens at
  // the middle of the caret's cell, or of the first column in a detail row, which may be wider
  // than the pane.
  if (p.x == -1 && p.y == -1) {
    p = POINT{0, 0};
    if (::GetFocus() == HWindow && Count() > 0) {
      p = CellOrigin(current_);
      p.y += layout_.cellHeight / 2;
      if (IsThumbnailView(ViewMode())) {
        p.x += layout_.cellWidth / 2;
      } else if (const PhxColumn* first = DetailColumn(0)) {
        p.x += first->width / 2;
      }
    }
    ::ClientToScreen(HWindow, &p);
  }
  ShowContextMenu(p);
  return 0;
}

void PhxPane::ShowContextMenu(POINT screen) {
  // Declared outside the try so that the menu is destroyed after an exception too. Destroying it
  // also frees the popup, which is part of it.
  HMENU menu = nullptr;
  try {
    menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kPaneMenuResource));
    HMENU popup = menu ? ::GetSubMenu(menu, kPaneContextPopup) : nullptr;
    if (popup && album_) {
      // Trimming changes the menu itself, so a fresh copy is loaded each time it is shown.
      TrimPaneContextMenu(popup, album_->Kind(), album_->Capabilities());
      HWND owner = GetMainWindowHandle();
      ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner ? owner : HWindow, nullptr);
    }
  } catch (...) {
    ShowCaughtException(HWindow);
  }
  if (menu) ::DestroyMenu(menu);
}

// ---- focus ----------------------------------------------------------------------------------

void PhxPane::RedrawFrame() {
  // Nothing is moved, resized or activated: SWP_FRAMECHANGED alone makes Windows recalculate and
  // repaint the album window's frame.
  if (HWND window = ::GetParent(HWindow))
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

LRESULT PhxPane::EvSetFocusMsg(WPARAM wp, LPARAM lp) {
  HWND window = ::GetParent(HWindow);
  HWND from = reinterpret_cast<HWND>(wp);
  // The album window activates itself first and hands the focus back.
  if (window && from != window) {
    ::SetFocus(window);
    return 0;
  }
  DefWindowProc(WM_SETFOCUS, wp, lp);
  NoteAlbumPaneFocused(this);
  ViewHooks().RefreshFrame();
  Invalidate(false);
  RedrawFrame();
  return 0;
}

LRESULT PhxPane::EvKillFocusMsg(WPARAM wp, LPARAM lp) {
  DefWindowProc(WM_KILLFOCUS, wp, lp);
  RedrawFrame();
  ViewHooks().RefreshFrame();
  Invalidate(false);
  return 0;
}
