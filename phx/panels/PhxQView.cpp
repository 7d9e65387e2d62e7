// The quick viewer's control, state and three windows.
#include "phx/panels/PhxQView.h"
#include "phx/search/KeywordDialogs.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/base/ProgramCursors.h"
#include "phx/core/catalog/PhotoDisplay.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/DisplayPicture.h"
#include "albumpicture/ImageRecord.h"
#include "phx/output/SendFiles.h"
#include "phx/output/SendToDialog.h"
#include "phx/panels/ViewerDelete.h"
#include "phx/windows/ItemMemoDialog.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxPasteLib.h"
#include "phx/windows/PictRenameDialog.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDC.h"

namespace {

// Timer ids are per window. The selection and dash timers are set on the picture window, the print
// and watch timers on the frame, and each window's WindowProc tests for its own two.
constexpr UINT_PTR kSelectTimer = 1;     // 75 ms while a selection is dragged
constexpr UINT_PTR kDashTimer = 2;       // 500 ms while a selection exists
constexpr UINT_PTR kPrintTimer = 100;    // 500 ms after printing
constexpr UINT_PTR kWatchTimer = 101;    // 1500 ms file watch
// Two strokes drawn, two skipped; -1 marks the end and sends the index back to 0. The phase
// therefore runs from 0 to 3.
const int kDashPattern[] = {1, 1, 0, 0, -1};

// A zoom step of 1 or more multiplies, a negative one divides: 1000 pixels at step 4 show as 4000,
// at step -4 as 250. Division drops the remainder, so 1001 at -2 gives 500. Step 0 has no meaning
// here and would divide by zero.
int32_t Shown(int32_t size, int32_t zoom) { return zoom >= 1 ? size * zoom : size / -zoom; }

// A part shows its record name as it stands; a photo's record name is cut down to the file name.
std::string DisplayName(const PhxItemInfo& e) {
  std::string name = e.Record().name;
  if (e.IsPart()) return name;
  return sjis::FileNameOf(name);
}

bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool CtrlHeld() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// Runs f and shows whatever it throws to the user with owner as the parent, so the exception goes
// no further. Code after the call runs on failure too; Print relies on that to set its timer.
template <class F>
void ShowingFailure(HWND owner, F f) {
  try {
    f();
  } catch (...) {
    ShowCaughtException(owner);
  }
}

}  // namespace

// ---- small rules ----------------------------------------------------------------------------

int32_t NextZoomIn(int32_t step) {
  const int32_t next = step == -2 ? 1 : step > 0 ? step * 2 : step / 2;
  return next > 16 || next < -16 ? 0 : next;
}

// The mirror of NextZoomIn: 1 jumps to -2, 8 goes to 4, -4 goes to -8, and -16 gives 0 because -32
// is out of range.
int32_t NextZoomOut(int32_t step) {
  const int32_t next = step == 1 ? -2 : step < 0 ? step * 2 : step / 2;
  return next > 16 || next < -16 ? 0 : next;
}

std::string QViewTitle(const char* name, int32_t step) {
  // A name too long for the buffer is cut by snprintf, which still ends the string. Step 2 reads
  // "(x2)", step -4 reads "(1/4)".
  char buf[400];
  if (step > 0)
    std::snprintf(buf, sizeof buf, "%s (x%d)", name, int(step));
  else
    std::snprintf(buf, sizeof buf, "%s (1/%d)", name, int(-step));
  return buf;
}

// Stretches the shorter side to the longer one and keeps the direction of the drag. From anchor
// (10,10) to end (14,3) the differences are 4 and -7, so the side is 7 and the end becomes (17,3).
// The result can lie outside the picture; NormaliseSelection clamps it when the drag ends.
void SquareSelection(int32_t ax, int32_t ay, int32_t& ex, int32_t& ey) {
  const int32_t dx = ex - ax, dy = ey - ay;
  const int32_t side = std::max(std::abs(dx), std::abs(dy));
  ex = ax + (dx < 0 ? -side : side);
  ey = ay + (dy < 0 ? -side : side);
}

// Orders the corners as left, top, right, bottom, then clamps each into the picture. Both corners
// are inclusive, hence the limit of width - 1: in a picture 100 wide, an end at 105 becomes 99.
// DrawDashes and CopySelection need this order.
void NormaliseSelection(int32_t s[4], int32_t width, int32_t height) {
  const int32_t x0 = std::min(s[0], s[2]), x1 = std::max(s[0], s[2]);
  const int32_t y0 = std::min(s[1], s[3]), y1 = std::max(s[1], s[3]);
  auto clamp = [](int32_t v, int32_t hi) { return std::max<int32_t>(0, std::min(v, hi)); };
  s[0] = clamp(x0, width - 1);
  s[1] = clamp(y0, height - 1);
  s[2] = clamp(x1, width - 1);
  s[3] = clamp(y1, height - 1);
}

// Builds one movable block holding header, colour table and pixels, in that order. GetDIBits is
// called twice: first without a pixel buffer to fill the header and the image size, then, once the
// block has grown, to fetch the rows. The bitmap must not be selected into a DC meanwhile. The
// caller owns the returned block; null means failure.
HGLOBAL BitmapToPackedDib(HBITMAP bitmap, DWORD compression, int bits, HPALETTE palette) {
  if (!bitmap) return nullptr;
  if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  BITMAP bm{};
  if (!GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
  if (bits == 0) bits = bm.bmPlanes * bm.bmBitsPixel;
  // Rounds up to a depth that is written here: 1, 4, 8 or 24 bits. A 16 or 32-bit screen bitmap
  // becomes 24 and needs no colour table, while 8 bits need 256 entries.
  const int depth = bits >= 9 ? 24 : bits >= 5 ? 8 : bits >= 2 ? 4 : 1;
  const int colours = depth == 24 ? 0 : 1 << depth;
  BITMAPINFOHEADER head{};
  head.biSize = sizeof head;
  head.biWidth = bm.bmWidth;
  head.biHeight = bm.bmHeight;
  head.biPlanes = 1;
  head.biBitCount = WORD(depth);
  head.biCompression = compression;
  const size_t tableBytes = size_t(colours) * sizeof(RGBQUAD);
  ScopedGlobal block(GlobalAlloc(GMEM_MOVEABLE, head.biSize + tableBytes));
  if (!block) return nullptr;
  ScopedGetDC screen(nullptr);
  HPALETTE old = SelectPalette(screen.Get(), palette, FALSE);
  RealizePalette(screen.Get());
  bool ok = false;
  // The lock lives only as long as this if statement, so the block is unlocked again before it is
  // resized. The header is copied back to head because the block may move.
  if (ScopedGlobalLock lock(block.Get()); auto* info = lock.As<BITMAPINFOHEADER>()) {
    *info = head;
    ok = GetDIBits(screen.Get(), bitmap, 0, bm.bmHeight, nullptr, reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS) != 0;
    head = *info;
  }
  if (ok) {
    if (head.biSizeImage == 0) {
      // Used when GetDIBits leaves the size at 0. Rows are padded to whole 32-bit units: 5 pixels
      // at 24 bits are 120 bits, (120 + 31) / 32 = 4 units, so 16 bytes a row. Compressed data
      // gets half as much again.
      head.biSizeImage = DWORD(head.biHeight) * ((DWORD(depth) * head.biWidth + 31) / 32) * 4;
      if (compression != BI_RGB) head.biSizeImage = head.biSizeImage * 3 / 2;
    }
    HGLOBAL bigger = GlobalReAlloc(block.Get(), head.biSize + tableBytes + head.biSizeImage, GMEM_MOVEABLE);
    ok = bigger != nullptr;
    // The grown block replaces the old handle, which is not freed on its own.
    if (ok) {
      block.Release();
      block.Reset(bigger);
    }
  }
  if (ok) {
    ScopedGlobalLock lock(block.Get());
    auto* info = lock.As<BITMAPINFOHEADER>();
    ok = info && GetDIBits(screen.Get(), bitmap, 0, bm.bmHeight, reinterpret_cast<char*>(info) + head.biSize + tableBytes,
                           reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS) != 0;
  }
  // The old palette goes back while the screen DC is still held, on the failing path as well.
  SelectPalette(screen.Get(), old, FALSE);
  if (!ok) return nullptr;
  return block.Release();
}

// ---- the state ----------------------------------------------------------------------------------

PhxQViewData::PhxQViewData(PhxItemInfo* e, PhxCategory* a) : entry(e), album(a) {
  // The picture comes from the cache and is handed back in the destructor or in Reload. If none
  // comes, the constructor throws and the destructor never runs, but then there is nothing to hand
  // back.
  picture = GetCachedPhoto(*entry, false, false, nullptr);
  if (!picture) ThrowMessage(kMsgInternalError);
  zoom = picture->zoom;
}

PhxQViewData::~PhxQViewData() { ReleaseCachedPicture(picture); }

// The scale lives in this object and is copied into the picture at each call. Any ViewScale call
// or Blit must therefore get its picture through here, or it would work with an outdated zoom or
// fit size.
PhxDrawPicture& PhxQViewData::Pic() {
  picture->zoom = zoom;
  picture->fitWidth = fitWidth;
  picture->fitHeight = fitHeight;
  return *picture;
}

int32_t PhxQViewData::Width() const { return picture->width; }
int32_t PhxQViewData::Height() const { return picture->height; }
// A non-zero fitWidth means that both fit sizes are valid and overrule the zoom step. ShownHeight
// tests fitWidth as well, so the two sizes have to be set and cleared together.
int32_t PhxQViewData::ShownWidth() const { return fitWidth ? fitWidth : Shown(picture->width, zoom); }
int32_t PhxQViewData::ShownHeight() const { return fitWidth ? fitHeight : Shown(picture->height, zoom); }

void PhxQViewData::Fit(int32_t boxWidth, int32_t boxHeight) {
  PhxDrawPicture& p = Pic();
  // The box is kept at 1 by 1 or more, since a very small window less its margins can come out at
  // zero or below.
  ViewScale::Fit(p, std::max(1, boxWidth), std::max(1, boxHeight));
  zoom = p.zoom;
  fitWidth = p.fitWidth;
  fitHeight = p.fitHeight;
  // Remembers which step the fit came to, so that SetZoom can return to fit mode when zooming
  // lands on that step.
  fitStep = zoom;
}

// Clearing the fit sizes is what makes ShownWidth and ShownHeight follow the step again.
void PhxQViewData::SetStep(int32_t step) {
  zoom = step;
  fitWidth = fitHeight = 0;
}

// Loads the new picture before letting go of the old one, so a file that can't be read leaves the
// view as it was and returns false. The reloading flag makes the windows show the wait cursor
// meanwhile. On success the fit sizes are cleared because the picture may have changed size; the
// caller must fit again if it is in fit mode.
bool PhxQViewData::Reload() {
  reloading = true;
  PhxDrawPicture* fresh = nullptr;
  try {
    fresh = CreateCachedPhoto(*entry, false, false, nullptr);
  } catch (...) {
    fresh = nullptr;
  }
  reloading = false;
  if (!fresh) return false;
  ReleaseCachedPicture(picture);
  picture = fresh;
  fitWidth = fitHeight = 0;
  return true;
}

// ---- the control ------------------------------------------------------------------------------

PhxQViewControl::PhxQViewControl(PhxQViewManager* manager, PhxItemInfo* entry, PhxCategory* album)
    : manager_(manager), data_(std::make_unique<PhxQViewData>(entry, album)) {
  // The three windows are nested: the frame holds the client, and the client is the parent of the
  // picture window. They share one PhxQViewData through this control. Creating the frame last lets
  // all three objects exist before window messages start to arrive.
  try {
    client_ = new PhxQViewClient(this);
    frame_ = new PhxQViewFrame(this, client_);
    child_ = new PhxQViewChild(this, client_);
    if (!frame_->Create()) ThrowMessage(kMsgInternalError);
  } catch (...) {
    // Once the frame object exists, the client is treated as belonging to it and goes with it;
    // before that the client has to be deleted by hand. The frame is detached first so that
    // messages sent while it is destroyed don't reach a control that was never finished.
    if (frame_) {
      frame_->Detach();
      if (frame_->HWindow) frame_->Destroy();
      delete frame_;
    } else {
      delete client_;
    }
    throw;
  }
  // Comes after everything that can throw. A constructor that fails never runs the destructor, so
  // an earlier call would leave the guard count without its release.
  AddDialogGuardUser();
  guardUser_ = true;
}

PhxQViewControl::~PhxQViewControl() {
  data_.reset();
  if (guardUser_) ReleaseDialogGuardUser();
}

HWND PhxQViewControl::FrameHandle() const { return frame_ ? frame_->HWindow : nullptr; }

// Runs at the end of WM_CLOSE. The windows are detached first so that a late message finds no
// control, then the manager forgets this viewer, and the object deletes itself. The caller must
// not use the control afterwards.
void PhxQViewControl::FrameClosed() {
  if (frame_) frame_->Detach();
  if (client_) client_->Detach();
  if (child_) child_->Detach();
  if (manager_) manager_->Remove(this);
  delete this;
}

// Shared by the three windows, so the keys work wherever the focus is; true means the key was
// used. Keys become WM_COMMAND messages to the frame and so pass the same IsCommandEnabled test as
// menu commands.
bool PhxQViewControl::OnKeyDown(UINT key) {
  const HWND f = FrameHandle();
  if (CtrlHeld() && key == 'C') {
    SendMessageA(f, WM_COMMAND, CM_QV_COPY, 0);
  } else if (CtrlHeld() && key == 'A') {
    SendMessageA(f, WM_COMMAND, CM_QV_SELECT_ALL, 0);
  } else if (key == 'I') {
    SendMessageA(f, WM_COMMAND, CM_QV_ZOOM_IN, 0);
  } else if (key == 'O') {
    SendMessageA(f, WM_COMMAND, CM_QV_ZOOM_OUT, 0);
  } else if (key == 'V') {
    SendMessageA(f, WM_COMMAND, CM_QV_TOGGLE_ZOOM, 0);
  } else if (key == VK_ESCAPE) {
    SendMessageA(f, WM_COMMAND, CM_QV_EXIT, 0);
  } else if (key == VK_DELETE) {
    // Posted, not sent: deleting can close the viewer and free this control, which must not happen
    // while this method is still running.
    PostMessageA(f, WM_COMMAND, CM_QV_DELETE, 0);
  } else if (key == VK_SHIFT) {
    // Pressing Shift moves no mouse, so no cursor message would follow. The cursor is changed here
    // at once, but only when the pointer is over the picture.
    if (data_->tool == CM_QV_ZOOM_TOOL && !data_->helpMode && child_ && child_->HWindow) {
      POINT p;
      GetCursorPos(&p);
      if (WindowFromPoint(p) == child_->HWindow) {
        data_->cursor = GetProgramCursor(1);
        ::SetCursor(data_->cursor);
      }
    }
  } else {
    return false;
  }
  return true;
}

void PhxQViewControl::OnKeyUp(UINT key) {
  // Undoes the Shift cursor of OnKeyDown. A pointer that has left the picture meanwhile gets the
  // arrow.
  if (key != VK_SHIFT || data_->tool != CM_QV_ZOOM_TOOL || data_->helpMode || !child_ || !child_->HWindow) return;
  POINT p;
  GetCursorPos(&p);
  data_->cursor = WindowFromPoint(p) == child_->HWindow ? GetProgramCursor(0) : LoadCursor(nullptr, IDC_ARROW);
  ::SetCursor(data_->cursor);
}

// Chooses and stores the cursor; the WM_SETCURSOR handlers put it on screen. Help mode wins over
// the tool, and any cursor that fails to load falls back to the arrow.
void PhxQViewControl::PickCursor() {
  PhxQViewData& d = *data_;
  if (d.helpMode)
    d.cursor = LoadCursor(nullptr, IDC_HELP);
  else if (d.tool == CM_QV_ZOOM_TOOL)
    d.cursor = GetProgramCursor(ShiftHeld() ? 1 : 0);
  else if (d.tool == CM_QV_SELECT_TOOL)
    d.cursor = GetProgramCursor(4);
  else if (d.tool == CM_QV_SCROLL_TOOL)
    d.cursor = GetProgramCursor((GetKeyState(VK_LBUTTON) & 0x8000) && d.dragging ? 3 : 2);
  else
    d.cursor = nullptr;
  if (!d.cursor) d.cursor = LoadCursor(nullptr, IDC_ARROW);
}

// Also serves to drop the selection: Cancel and Copy call it with the select tool that is already
// active. The dashes are drawn in inverting mode, so drawing them again with the same phase
// removes them. This must happen before the selection or the scale changes.
void PhxQViewControl::SetTool(int32_t tool) {
  PhxQViewData& d = *data_;
  if (d.hasSelection && child_ && child_->HWindow) {
    child_->KillTimer(kDashTimer);
    ScopedGetDC dc(child_->HWindow);
    child_->DrawDashes(dc.Get(), d.antsPhase);
  }
  d.hasSelection = false;
  d.tool = tool;
  PickCursor();
}

// Changes the step while bringing the picture point under "at" to the middle of the view, then
// fits the frame to the picture. Step 0, the end of the zoom range, does nothing.
void PhxQViewControl::SetZoom(int32_t step, POINT at) {
  if (!step || !client_ || !child_) return;
  PhxQViewData& d = *data_;
  // During a selection drag this takes the outline off at the old scale; the call at the end draws
  // it at the new one. Without a drag both calls return at once.
  child_->DrawOutline();
  // Must be read before the scale changes, because ToPicture uses the current zoom and scroll
  // position.
  const POINT picture = child_->ToPicture(at);
  const TRect rc = client_->GetClientRect();
  if (step == d.fitStep) {
    d.fitMode = true;
    // The 6 is the 3-pixel margin on both sides that Inner takes off.
    d.Fit(rc.Width() - 6, rc.Height() - 6);
  } else {
    d.SetStep(step);
    d.fitMode = false;
  }
  frame_->UpdateTitle();
  client_->CentreOn(ViewScale::ToWindow(d.Pic(), picture));
  if (!frame_->IsFullScreen() && !frame_->IsIconic()) {
    // Measured again after CentreOn, since the scroll bars may have come or gone. If the client is
    // 500 wide and the picture 794, dx is 794 + 6 - 500 = 300 and the frame grows by that much.
    const TRect now = client_->GetClientRect();
    const int dx = d.ShownWidth() + 6 - now.Width(), dy = d.ShownHeight() + 6 - now.Height();
    RECT f;
    GetWindowRect(frame_->HWindow, &f);
    RECT work;
    GetWorkArea(work);
    int w = f.right - f.left + dx, h = f.bottom - f.top + dy;
    // The top left corner stays put, so only the right and bottom edges can leave the work area.
    // If either would, the frame is stretched to the work area's edge in both directions and the
    // client scrolls the rest.
    if (f.left + w <= work.right && f.top + h <= work.bottom) {
      w = std::max(w, 240);
    } else {
      w = work.right - f.left;
      h = work.bottom - f.top;
    }
    SetWindowPos(frame_->HWindow, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    client_->Layout();
  }
  child_->UpdateWindow();
  child_->DrawOutline();
}

void PhxQViewControl::ZoomIn(POINT at) { SetZoom(NextZoomIn(data_->zoom), at); }
void PhxQViewControl::ZoomOut(POINT at) { SetZoom(NextZoomOut(data_->zoom), at); }

// Keeps the middle of the visible picture in the middle and, unlike SetZoom, leaves the frame's
// size alone. Step 0 here means "fit to the window".
void PhxQViewControl::SetZoomCentred(int32_t step) {
  if (!client_ || !child_) return;
  PhxQViewData& d = *data_;
  const TRect c = child_->GetClientRect();
  const POINT picture = child_->ToPicture(POINT{c.Width() / 2, c.Height() / 2});
  if (step) {
    d.SetStep(step);
    d.fitMode = false;
  } else {
    const TRect rc = client_->GetClientRect();
    d.fitMode = true;
    d.Fit(rc.Width() - 6, rc.Height() - 6);
  }
  client_->CentreOn(ViewScale::ToWindow(d.Pic(), picture));
  child_->Invalidate(true);
  child_->UpdateWindow();
  frame_->UpdateTitle();
}

void PhxQViewControl::SelectAll() {
  // Clears an earlier selection and its dashes first, so the new dashes start on a clean picture.
  SetTool(CM_QV_SELECT_TOOL);
  PhxQViewData& d = *data_;
  d.selection[0] = d.selection[1] = 0;
  // The corners are inclusive: a picture 640 wide is selected from 0 to 639.
  d.selection[2] = d.Width() - 1;
  d.selection[3] = d.Height() - 1;
  d.hasSelection = true;
  if (child_ && child_->HWindow) {
    ScopedGetDC dc(child_->HWindow);
    child_->DrawDashes(dc.Get(), d.antsPhase);
    child_->SetTimer(kDashTimer, 500);
  }
}

bool PhxQViewControl::CopySelection() {
  PhxQViewData& d = *data_;
  if (!d.hasSelection) return false;
  const int32_t* s = d.selection;
  // Inclusive corners again: from 10 to 19 is 10 pixels wide. The source rectangle passed to Blit
  // has an exclusive right and bottom, hence its + 1.
  const int w = s[2] - s[0] + 1, h = s[3] - s[1] + 1;
  HPALETTE palette = CachedPicturePalette(d.picture);
  ScopedGetDC screen(nullptr);
  ScopedCreateDC memory(CreateCompatibleDC(screen.Get()));
  ScopedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), w, h));
  ScopedGlobal dib;
  if (memory.Get() && bitmap.Get()) {
    HGDIOBJ oldBitmap = SelectObject(memory.Get(), bitmap.Get());
    HPALETTE oldPalette = palette ? SelectPalette(memory.Get(), palette, FALSE) : nullptr;
    if (palette) RealizePalette(memory.Get());
    d.Pic().Blit(memory.Get(), RECT{0, 0, w, h}, RECT{s[0], s[1], s[2] + 1, s[3] + 1});
    if (oldPalette) SelectPalette(memory.Get(), oldPalette, FALSE);
    // The bitmap has to leave the memory DC before BitmapToPackedDib, because GetDIBits needs a
    // bitmap that isn't selected.
    SelectObject(memory.Get(), oldBitmap);
    // A picture without a palette of its own takes the default one: the DIB is made
    // before the clipboard is touched, so a failure leaves what the clipboard held.
    dib.Reset(BitmapToPackedDib(bitmap.Get(), BI_RGB, 0, palette));
  }
  if (!dib) return false;
  bool put = false;
  if (OpenClipboard(FrameHandle())) {
    EmptyClipboard();
    // The clipboard owns the block once it takes it.
    put = SetClipboardData(CF_DIB, dib.Get()) != nullptr;
    // Ownership is given up only on success; if the clipboard refuses the block, the scoped handle
    // still frees it.
    if (put) dib.Release();
    CloseClipboard();
  }
  return put;
}

// Returns a popup that the caller must destroy, or null if the menu resource can't be loaded.
HMENU PhxQViewControl::BuildContextMenu() {
  HMENU bar = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kQViewMenuId));
  if (!bar) return nullptr;
  HMENU popup = GetSubMenu(bar, 0);
  // Destroying a menu destroys its submenus too, so the popup is taken off the bar first.
  RemoveMenu(bar, 0, MF_BYPOSITION);
  DestroyMenu(bar);
  const PhxQViewData& d = *data_;
  if (!(d.tool == CM_QV_SELECT_TOOL && d.hasSelection)) {
    DeleteMenu(popup, CM_QV_COPY, MF_BYCOMMAND);
    DeleteMenu(popup, CM_QV_CANCEL, MF_BYCOMMAND);
  }
  // A picture without an album is treated like one in a folder album, here and in
  // IsCommandEnabled.
  const int kind = d.album ? d.album->Kind() : kFolderAlbum;
  if (kind == kReferenceAlbum) {
    DeleteMenu(popup, CM_QV_RENAME, MF_BYCOMMAND);
    // The delete command stays the same, but in a reference album its text speaks of removal from
    // the album, and otherwise of deleting the picture.
    ModifyMenuA(popup, CM_QV_DELETE, MF_BYCOMMAND | MF_STRING, CM_QV_DELETE, "アルバム抹消(&D)\tDel");
  } else if (kind == kPartsAlbum) {
    DeleteMenu(popup, CM_QV_DELETE, MF_BYCOMMAND);
  } else {
    ModifyMenuA(popup, CM_QV_DELETE, MF_BYCOMMAND | MF_STRING, CM_QV_DELETE, "画像削除(&D)\tDel");
  }
  // Item states as the frame's enablers give them.
  struct Walk {
    static void Apply(HMENU m, const PhxQViewFrame& f) {
      for (int i = 0, n = GetMenuItemCount(m); i < n; ++i) {
        if (HMENU sub = GetSubMenu(m, i)) {
          Apply(sub, f);
          continue;
        }
        const UINT id = GetMenuItemID(m, i);
        // Separators have id 0, and -1 stands for an item that has no id of its own; neither has a
        // state to set.
        if (id == 0 || id == UINT(-1)) continue;
        EnableMenuItem(m, i, MF_BYPOSITION | (f.IsCommandEnabled(id) ? MF_ENABLED : MF_GRAYED));
        CheckMenuItem(m, i, MF_BYPOSITION | (f.IsCommandChecked(id) ? MF_CHECKED : MF_UNCHECKED));
      }
    }
  };
  Walk::Apply(popup, *frame_);
  return popup;
}

void PhxQViewControl::ShowContextMenu(POINT screen) {
  ShowingFailure(FrameHandle(), [&] {
    HMENU popup = BuildContextMenu();
    if (!popup) return;
    // The frame is the menu's owner, so the chosen command arrives there as WM_COMMAND.
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, FrameHandle(), nullptr);
    DestroyMenu(popup);
  });
}

// ---- the frame ---------------------------------------------------------------------------------

PhxQViewFrame::PhxQViewFrame(PhxQViewControl* control, PhxQViewClient* client)
    : TWindow(static_cast<TWindow*>(nullptr), nullptr, nullptr),
      TFrameWindow(nullptr, nullptr, client),
      control_(control) {
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  SetBkgndColor(TColor(GetSysColor(COLOR_APPWORKSPACE)));
  // The path is kept here because the file watch compares times by path. Rename must refresh it
  // together with seenTime_.
  path_ = control->Data().entry->FullPath();
  madeTime_ = seenTime_ = FileTime(path_);
  SetCaption(QViewTitle(DisplayName(*control->Data().entry).c_str(), control->Data().zoom).c_str());
}

PhxQViewFrame::~PhxQViewFrame() = default;

// Packs the last write time into one 64-bit number, high half first. A file whose attributes can't
// be read gives 0, which CheckFile sees as a change like any other.
uint64_t PhxQViewFrame::FileTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

void PhxQViewFrame::SetupWindow() {
  TFrameWindow::SetupWindow();
  if (HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)))
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  ime_.Attach(HWindow);
  // The first tool is set only once the windows exist.
  if (control_) control_->SetTool(CM_QV_ZOOM_TOOL);
  SetTimer(kWatchTimer, 1500);
}

// Timers are stopped while the window handles are still valid. The picture window's timers run
// only during a drag or while a selection exists, so the same flags decide what to stop.
void PhxQViewFrame::CleanupWindow() {
  ime_.Restore();
  KillTimer(kWatchTimer);
  KillTimer(kPrintTimer);
  if (control_ && control_->Child() && control_->Child()->HWindow) {
    const PhxQViewData& d = control_->Data();
    if (d.selecting) control_->Child()->KillTimer(kSelectTimer);
    if (d.hasSelection) control_->Child()->KillTimer(kDashTimer);
  }
  TFrameWindow::CleanupWindow();
}

void PhxQViewFrame::UpdateTitle() {
  if (!control_) return;
  SetCaption(QViewTitle(DisplayName(*control_->Data().entry).c_str(), control_->Data().zoom).c_str());
}

// Makes the frame so large that its borders and caption lie off the screen and the client area
// covers it exactly. Further calls return at once.
void PhxQViewFrame::FullScreen() {
  if (fullScreen_ || !control_) return;
  fullScreen_ = true;
  control_->SetTool(CM_QV_SCROLL_TOOL);
  PhxQViewClient* client = control_->Client();
  client->ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
  // Taking scroll bar styles off has no effect on the window's measurements until the frame is
  // recalculated, and the rectangles read below depend on it.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  ::SetWindowPos(client->HWindow, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  RECT c, f;
  ::GetWindowRect(client->HWindow, &c);
  ::GetWindowRect(HWindow, &f);
  // place_ holds left, top, width and height, not four edges. If the client starts 8 right of and
  // 50 below the frame's corner and ends 8 before its right edge, x is -8 and y is -50, and on a
  // screen 1920 wide the width is 1920 + 8 + 8 = 1936.
  const int x = f.left - c.left, y = f.top - c.top;
  place_.left = x;
  place_.top = y;
  place_.right = GetSystemMetrics(SM_CXSCREEN) + (f.right - c.right) - x;   // width
  place_.bottom = GetSystemMetrics(SM_CYSCREEN) + (f.bottom - c.bottom) - y;  // height
  control_->Data().fitMode = true;
  control_->Data().fitWidth = 0;
  ::ShowWindow(client->HWindow, SW_HIDE);
  ::ShowWindow(HWindow, SW_SHOWMAXIMIZED);
  MoveWindow(place_.left, place_.top, place_.right, place_.bottom, true);
  ::ShowWindow(client->HWindow, SW_SHOW);
  client->Layout();
  UpdateTitle();
}

void PhxQViewFrame::CheckFile() {
  // The timer is stopped for the length of the check and started again at the end, so a slow
  // reload can't overlap the next check.
  KillTimer(kWatchTimer);
  const uint64_t now = FileTime(path_);
  // Any difference counts, not just a later time, so a file replaced by an older one is noticed
  // too.
  if (now != seenTime_ && control_) {
    PhxQViewData& d = control_->Data();
    PhxQViewChild* child = control_->Child();
    PhxQViewClient* client = control_->Client();
    reloading_ = true;
    PostMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(HWindow), HTCLIENT);
    const TRect c = child->GetClientRect();
    // The middle point and the step are read before Reload and put back after it, so the view
    // stays where it was when the picture is replaced.
    const POINT centre = child->ToPicture(POINT{c.Width() / 2, c.Height() / 2});
    const int32_t step = d.zoom;
    if (d.Reload()) {
      d.SetStep(step);
      if (d.fitMode) {
        const TRect rc = client->GetClientRect();
        d.Fit(rc.Width() - 6, rc.Height() - 6);
      }
      client->CentreOn(ViewScale::ToWindow(d.Pic(), centre));
      Invalidate(true);
      child->Invalidate(true);
      UpdateWindow();
      // Updated only after a successful reload, so a file that is still being written is tried
      // again 1500 ms later. As "now" was read before loading, a write during the load shows up as
      // another change.
      seenTime_ = now;
    }
    PostMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(HWindow), HTCLIENT);
    reloading_ = false;
  }
  SetTimer(kWatchTimer, 1500);
}

// Decides both the menu's grey items and whether WM_COMMAND runs a command. Ids not named here are
// enabled; help mode isn't looked at here but in Command.
bool PhxQViewFrame::IsCommandEnabled(UINT id) const {
  if (!control_) return false;
  const PhxQViewData& d = control_->Data();
  const int kind = d.album ? d.album->Kind() : kFolderAlbum;
  switch (id) {
    case CM_QV_COPY:
      return d.hasSelection;
    case CM_QV_SEND:
      return true;
    case CM_QV_RENAME:
      return d.album && (d.album->Capabilities() & kCanRenamePictures);
    case CM_QV_PRINT:
      return true;
    default:
      break;
  }
  if (id >= CM_ADJUST_AUTO_LEVEL && id <= CM_ADJUST_WHITE_BALANCE) {
    // The adjust commands work on a photo file, so parts are refused before the colour format is
    // even looked at.
    if (d.entry->IsPart() || kind == kPartsAlbum) return false;
    return IsRetouchCommandAllowed(id, d.entry->Record().colorType, d.entry->Record().colors);
  }
  return true;
}

bool PhxQViewFrame::IsCommandChecked(UINT id) const {
  if (!control_) return false;
  const PhxQViewData& d = control_->Data();
  switch (id) {
    case CM_QV_ZOOM_TOOL:
    case CM_QV_SELECT_TOOL:
    case CM_QV_SCROLL_TOOL:
      // In help mode no tool is checked, though the tool is remembered.
      return d.tool == int32_t(id) && !d.helpMode;
    case CM_QV_HELP_MODE:
      return d.helpMode;
    case CM_QV_FIT:
      return d.fitMode;
    default:
      break;
  }
  // In fit mode no fixed step is checked, even if the fit happens to come to that step.
  if (id >= CM_QV_ZOOM_X16 && id <= CM_QV_ZOOM_X1_16) return !d.fitMode && d.zoom == ZoomStepOfCommand(id);
  return false;
}

// The table is indexed by the distance from the first zoom command, so the ids must stay
// consecutive and in this order. The sixth id, at distance 5, gives -2. Other ids give 0.
int32_t ZoomStepOfCommand(UINT id) {
  static const int32_t kSteps[] = {16, 8, 4, 2, 1, -2, -4, -8, -16};
  return id >= CM_QV_ZOOM_X16 && id <= CM_QV_ZOOM_X1_16 ? kSteps[id - CM_QV_ZOOM_X16] : 0;
}

void PhxQViewFrame::Command(UINT id) {
  if (!control_) return;
  PhxQViewControl& c = *control_;
  PhxQViewData& d = c.Data();
  // The middle of the picture window in its own coordinates, which is what SetZoom expects.
  auto centre = [&] {
    const TRect r = c.Child()->GetClientRect();
    return POINT{r.Width() / 2, r.Height() / 2};
  };
  switch (id) {
    case CM_QV_ZOOM_TOOL:
      if (!d.helpMode) c.SetTool(CM_QV_ZOOM_TOOL);
      return;
    case CM_QV_SELECT_TOOL:
    case CM_QV_SCROLL_TOOL:
      c.SetTool(int32_t(id));
      return;
    case CM_QV_COPY:
      c.CopySelection();
      // Choosing the select tool again removes the selection after copying, whether or not the
      // copy worked.
      c.SetTool(CM_QV_SELECT_TOOL);
      return;
    case CM_QV_SELECT_ALL:
      if (!d.helpMode) c.SelectAll();
      return;
    case CM_QV_ZOOM_IN:
      if (!d.helpMode) c.ZoomIn(centre());
      return;
    case CM_QV_ZOOM_OUT:
      if (!d.helpMode) c.ZoomOut(centre());
      return;
    case CM_QV_TOGGLE_ZOOM:
      if (d.helpMode) return;
      // Switches between full size and the last other step. At -4 it stores -4 and goes to 1; the
      // next call goes back to -4. If the stored step is the fit step, SetZoom returns to fit
      // mode.
      if (d.zoom == 1) {
        c.SetZoom(otherZoom_, centre());
      } else {
        otherZoom_ = d.zoom;
        c.SetZoom(1, centre());
      }
      return;
    case CM_QV_CANCEL:
      // One call ends one thing: help mode first, and a selection only if help mode was off.
      if (d.helpMode) {
        d.helpMode = false;
        ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
      } else if (d.hasSelection) {
        c.SetTool(CM_QV_SELECT_TOOL);
      }
      return;
    case CM_QV_HELP_MODE:
      d.helpMode = true;
      return;
    case CM_QV_RETOUCH:
      OpenInRetouch();
      return;
    case CM_QV_PRINT:
      Print();
      return;
    case CM_QV_SEND:
      SendPictureCommand(d.entry, HWindow);
      return;
    case CM_QV_DELETE: {
      // A deleted file's entry goes, and its going closes this viewer already.
      const HWND self = HWindow;
      // After the deletion this object may be gone, so only the saved handle is used, and IsWindow
      // tells whether there is still a window to close.
      if (DeletePhotoFromViewer(d.album, d.entry, self) && ::IsWindow(self)) ::PostMessageA(self, WM_CLOSE, 0, 0);
      return;
    }
    case CM_QV_FULL_SCREEN:
      FullScreen();
      return;
    case CM_QV_EXIT:
    case CM_QV_CLOSE:
      // Posted so that Command has returned before WM_CLOSE deletes the control it is using.
      PostMessage(WM_CLOSE);
      return;
    case CM_QV_MINIMISE:
      ::ShowWindow(HWindow, SW_MINIMIZE);
      return;
    case CM_QV_RENAME:
      if (!IsCommandEnabled(id)) return;
      ShowingFailure(HWindow, [&] {
        RenameItem(d.entry, this, PhxPane::ForAlbum(d.album));
        // Without the new path the watch would look for the old name, get time 0 and try to
        // reload.
        path_ = d.entry->FullPath();
        seenTime_ = FileTime(path_);
        UpdateTitle();
      });
      return;
    case CM_QV_MEMO:
      ShowingFailure(HWindow, [&] {
        PhxPane* pane = PhxPane::ForAlbum(d.album);
        if (ShowMemoDialog(pane, d.entry, this) && pane) {
          // The picture's album may have no open pane, and the pane may not list the entry, so
          // both are checked before redrawing the thumbnail.
          const int i = pane->IndexOf(d.entry);
          if (i >= 0) pane->RedrawItem(i);
        }
      });
      return;
    case CM_QV_KEYWORDS: {
      PhxPane* pane = PhxPane::ForAlbum(d.album);
      if (AddKeywordsToItem(d.entry, this) && pane) {
        const int i = pane->IndexOf(d.entry);
        if (i >= 0) pane->RedrawItem(i);
      }
      return;
    }
    case CM_QV_FIT:
      c.SetZoomCentred(0);
      return;
    default:
      break;
  }
  if (id >= CM_QV_ZOOM_X16 && id <= CM_QV_ZOOM_X1_16) {
    c.SetZoomCentred(ZoomStepOfCommand(id));
  } else if (id >= CM_ADJUST_AUTO_LEVEL && id <= CM_ADJUST_WHITE_BALANCE) {
    if (!IsCommandEnabled(id)) return;
    ShowingFailure(HWindow, [&] {
      if (d.album->Kind() != kReferenceAlbum && !d.album->CheckReachable(true)) return;
      if (d.album->Kind() == kReferenceAlbum && !d.entry->CheckReachable(true)) return;
      // Each adjust command is passed as one bit: the first id gives 1, the fourth gives 1 << 3 =
      // 8.
      OpenInRetouchProgram(nullptr, d.entry->FullPath().c_str(), d.entry->GetRotationDegrees(),
                           1u << (id - CM_ADJUST_AUTO_LEVEL), kNoWait, 0);
    });
  }
}

void PhxQViewFrame::OpenInRetouch() {
  PhxQViewData& d = control_->Data();
  ShowingFailure(HWindow, [&] {
    // A photo is opened by its path together with its rotation. A part is not opened by a path:
    // the retouch program is started if it isn't running, with up to 10000 ms for it to become
    // ready, and the part is pasted into it.
    if (!d.entry->IsPart()) {
      PhxMonitoringLock lock;
      OpenInRetouchProgram(nullptr, d.entry->FullPath().c_str(), d.entry->GetRotationDegrees(), 0, kNoWait, 0);
      return;
    }
    if (!FindRetouchWindow()) LaunchRetouchProgram(nullptr, nullptr, kWaitInputIdle, 10000);
    // A part goes over by pasting into the program whose window lies under the foreground.
    PasteToTargetUnderForeground(d.entry, HWindow);
  });
}

// A photo is printed straight from its file. A part is first written to a temporary BMP. Both wait
// for the program to exit, which for the part also means that its file isn't deleted while still
// in use.
void PhxQViewFrame::Print() {
  PhxQViewData& d = control_->Data();
  ShowingFailure(HWindow, [&] {
    if (!d.entry->IsPart()) {
      LaunchRetouchProgram("/p", d.entry->FullPath().c_str(), kWaitExit, INFINITE);
      return;
    }
    // The part is staged where the photos to send are staged.
    StagedPath staged;
    MakeSendTempPath(staged, d.entry, ".BMP");
    const std::string temp = staged.Current();
    ScopedImage picture;
    try {
      d.entry->LoadPictureQuiet(*picture, 0);
      XTDList* formats = d.album && d.album->Catalog() ? d.album->Catalog()->Formats() : nullptr;
      if (!formats) ThrowMessage(kMsgInternalError);
      char title[256] = {};
      WriteImageFile(*formats, temp.c_str(), title, *picture, 0, nullptr, HWindow);
      LaunchRetouchProgram("/p", temp.c_str(), kWaitExit, INFINITE);
    } catch (...) {
      DeleteFileA(temp.c_str());
      throw;
    }
    DeleteFileA(temp.c_str());
  });
  // Set after a failure as well; when it fires, the frame is made the active window again.
  SetTimer(kPrintTimer, 500);
}

LRESULT PhxQViewFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE: {
      // The control is read before the window is shut down, and FrameClosed then deletes it. For
      // that reason the branch returns directly and doesn't go on to the base class.
      PhxQViewControl* c = control_;
      ShutDownWindow();
      if (c) c->FrameClosed();
      return 0;
    }
    case WM_KEYDOWN:
      if (control_ && control_->OnKeyDown(UINT(wp))) return 0;
      break;
    case WM_KEYUP:
      if (control_) control_->OnKeyUp(UINT(wp));
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && control_ && control_->Child() && control_->Child()->HWindow) {
        control_->Child()->Invalidate(false);
        control_->Child()->UpdateWindow();
      }
      break;
    case WM_SETCURSOR:
      if (reloading_ || (control_ && control_->Data().reloading)) {
        ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
      }
      // Limited to the client area so that the borders keep their sizing cursors. The wait cursor
      // above has precedence over help.
      if (control_ && control_->Data().helpMode && LOWORD(lp) == HTCLIENT) {
        ::SetCursor(LoadCursor(nullptr, IDC_HELP));
        return TRUE;
      }
      break;
    case WM_PALETTECHANGED:
      // The window ignores a palette change it caused itself; answering it would realise the
      // palette again and could go on without end.
      if (reinterpret_cast<HWND>(wp) == HWindow) return 0;
      [[fallthrough]];
    case WM_QUERYNEWPALETTE: {
      HPALETTE palette = control_ ? CachedPicturePalette(control_->Data().picture) : nullptr;
      if (palette && control_->Child() && control_->Child()->HWindow) {
        ScopedGetDC dc(HWindow);
        HPALETTE old = SelectPalette(dc.Get(), palette, TRUE);
        // A repaint is needed only if realising the palette changed some entries.
        if (RealizePalette(dc.Get())) control_->Child()->Invalidate(false);
        SelectPalette(dc.Get(), old, TRUE);
      }
      return msg == WM_QUERYNEWPALETTE ? TRUE : 0;
    }
    case WM_TIMER:
      if (wp == kWatchTimer) {
        CheckFile();
        return 0;
      }
      if (wp == kPrintTimer) {
        KillTimer(kPrintTimer);
        SetActiveWindow(HWindow);
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      if (control_ && control_->Child() && control_->Child()->HWindow) {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // The position -1, -1 means the menu was called from the keyboard. The cursor position is
        // then pulled into the picture window: with edges at 100 and 500, a cursor at x 700 gives
        // 499.
        if (p.x == -1 && p.y == -1) {
          GetCursorPos(&p);
          RECT r;
          ::GetWindowRect(control_->Child()->HWindow, &r);
          p.x = std::max<LONG>(r.left, std::min<LONG>(p.x, r.right - 1));
          p.y = std::max<LONG>(r.top, std::min<LONG>(p.y, r.bottom - 1));
        }
        control_->ShowContextMenu(p);
      }
      return 0;
    case WM_GETMINMAXINFO:
      if (fullScreen_) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        // Without these values the system would hold the maximised frame to its usual size, and
        // the borders would stay visible.
        info->ptMaxSize = POINT{place_.right, place_.bottom};
        info->ptMaxTrackSize = POINT{place_.right, place_.bottom};
        info->ptMaxPosition = POINT{place_.left, place_.top};
        return 0;
      }
      break;
    case WM_COMMAND:
      // An lp of 0 means a menu, an accelerator or the viewer's own key messages, not a control. A
      // disabled command is swallowed here instead of reaching the base class.
      if (lp == 0 && control_ && IsQViewCommand(LOWORD(wp))) {
        if (IsCommandEnabled(LOWORD(wp))) Command(LOWORD(wp));
        return 0;
      }
      break;
    default:
      break;
  }
  return TFrameWindow::WindowProc(msg, wp, lp);
}

// Tests two id ranges, so a new viewer command must get an id inside one of them to reach Command.
bool IsQViewCommand(UINT id) {
  return (id >= CM_QV_ZOOM_TOOL && id <= CM_QV_ZOOM_X1_16) || (id >= CM_ADJUST_AUTO_LEVEL && id <= CM_ADJUST_WHITE_BALANCE);
}

// ---- the client ---------------------------------------------------------------------------------

PhxQViewClient::PhxQViewClient(PhxQViewControl* control) : TWindow(static_cast<TWindow*>(nullptr)), control_(control) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
}

// The client area less a margin of 3 pixels on each side. The additions and subtractions of 6
// elsewhere match this margin and must change with it.
RECT PhxQViewClient::Inner() const {
  RECT r;
  ::GetClientRect(HWindow, &r);
  InflateRect(&r, -3, -3);
  return r;
}

// Where the picture's top left corner lies, in the picture window's coordinates. Layout places
// that window one pixel outside the picture or the inner area, which gives the 1; a direction that
// scrolls also subtracts its scroll position.
POINT PhxQViewClient::Origin() const {
  const PhxQViewData& d = control_->Data();
  const RECT in = Inner();
  return POINT{d.ShownWidth() > in.right - in.left ? 1 - d.scroll.x : 1,
               d.ShownHeight() > in.bottom - in.top ? 1 - d.scroll.y : 1};
}

void PhxQViewClient::Layout() {
  // Setting the scroll bars can resize the client and so send WM_SIZE, which calls Layout again.
  // The flag stops that inner call; the loop below deals with the new size instead.
  if (!control_ || !HWindow || laying_) return;
  laying_ = true;
  PhxQViewData& d = control_->Data();
  // A scroll bar that appears takes room and may call for the other one. The rounds repeat until
  // the client size holds still, three at most.
  for (int round = 0; round < 3; ++round) {
    RECT rc;
    ::GetClientRect(HWindow, &rc);
    const int cw = rc.right, ch = rc.bottom;
    if (d.fitMode)
      d.Fit(cw - 6, ch - 6);
    else
      d.fitWidth = d.fitHeight = 0;
    const RECT in = Inner();
    const int iw = in.right - in.left, ih = in.bottom - in.top;
    const int sw = d.ShownWidth(), sh = d.ShownHeight();
    // The scroll position is limited again each time, as a smaller zoom or a larger window can
    // leave it past the end.
    d.scroll.x = sw > iw ? std::max(0, std::min<int>(d.scroll.x, sw - iw)) : 0;
    d.scroll.y = sh > ih ? std::max(0, std::min<int>(d.scroll.y, sh - ih)) : 0;
    // With a client 400 wide the inner width is 394. A picture 200 wide starts at 3 + (394 - 200)
    // / 2 = 100, so its window runs from 99 to 301; one 600 wide gets a window from 2 to 398 and
    // scrolls by up to 206.
    const int left = in.left + (iw - sw) / 2, top = in.top + (ih - sh) / 2;
    RECT place;
    if (sw > iw) {
      place.left = 2;
      place.right = cw - 2;
    } else {
      place.left = left - 1;
      place.right = left + sw + 1;
    }
    if (sh > ih) {
      place.top = 2;
      place.bottom = ch - 2;
    } else {
      place.top = top - 1;
      place.bottom = top + sh + 1;
    }
    if (PhxQViewChild* child = control_->Child())
      if (child->HWindow)
        ::MoveWindow(child->HWindow, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    // Without scroll bar styles, as in full screen, the bars can't change the size, so one round
    // is enough.
    if (!(GetStyle() & (WS_HSCROLL | WS_VSCROLL))) break;
    for (int bar : {SB_HORZ, SB_VERT}) {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      const int shown = bar == SB_HORZ ? sw : sh;
      si.nMax = shown + 6;
      si.nPage = UINT(bar == SB_HORZ ? cw : ch);
      si.nPos = bar == SB_HORZ ? d.scroll.x : d.scroll.y;
      // An empty range makes the system hide the bar when the whole picture fits.
      if (int(si.nPage) >= si.nMax) si.nMax = si.nPage = si.nPos = 0;
      SetScrollInfo(HWindow, bar, &si, TRUE);
    }
    RECT after;
    ::GetClientRect(HWindow, &after);
    if (after.right == cw && after.bottom == ch) break;
  }
  laying_ = false;
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

// Takes a point in shown (scaled) coordinates. With an inner width of 394 and a picture 1000 wide,
// x = 500 gives a scroll of 500 - 197 = 303. Near the edges the limits win and the point ends up
// off centre.
void PhxQViewClient::CentreOn(POINT shown) {
  PhxQViewData& d = control_->Data();
  const RECT in = Inner();
  const int iw = in.right - in.left, ih = in.bottom - in.top;
  const int sw = d.ShownWidth(), sh = d.ShownHeight();
  d.scroll.x = sw > iw ? std::max(0, std::min<int>(shown.x - iw / 2, sw - iw)) : 0;
  d.scroll.y = sh > ih ? std::max(0, std::min<int>(shown.y - ih / 2, sh - ih)) : 0;
  Layout();
  if (PhxQViewChild* child = control_->Child())
    if (child->HWindow) child->Invalidate(true);
}

void PhxQViewClient::MoveThumbs() {
  // In full screen the bars are gone, so there are no thumbs to move.
  if (!(GetStyle() & (WS_HSCROLL | WS_VSCROLL))) return;
  const PhxQViewData& d = control_->Data();
  SetScrollPos(HWindow, SB_HORZ, d.scroll.x, TRUE);
  SetScrollPos(HWindow, SB_VERT, d.scroll.y, TRUE);
}

// Works out the new position and gives the picture window the difference. ScrollBy then moves the
// pixels, stores the position and sets the thumbs, so dragging with the mouse and using the bars
// take the same path.
void PhxQViewClient::Scroll(int bar, int code, int thumb) {
  PhxQViewData& d = control_->Data();
  const int now = bar == SB_HORZ ? d.scroll.x : d.scroll.y;
  int next = now;
  switch (code) {
    case SB_LINEUP: next = now - 10; break;
    case SB_LINEDOWN: next = now + 10; break;
    case SB_PAGEUP: next = now - 100; break;
    case SB_PAGEDOWN: next = now + 100; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = thumb; break;
    default: return;
  }
  const RECT in = Inner();
  const int shown = bar == SB_HORZ ? d.ShownWidth() : d.ShownHeight();
  const int inner = bar == SB_HORZ ? in.right - in.left : in.bottom - in.top;
  next = std::max(0, std::min(next, std::max(0, shown - inner)));
  if (next == now) return;
  if (bar == SB_HORZ)
    control_->Child()->ScrollBy(next - now, 0);
  else
    control_->Child()->ScrollBy(0, next - now);
}

LRESULT PhxQViewClient::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Messages can arrive while no control is attached; they go to the base class.
  if (!control_) return TWindow::WindowProc(msg, wp, lp);
  PhxQViewData& d = control_->Data();
  switch (msg) {
    case WM_KEYDOWN:
      if (control_->OnKeyDown(UINT(wp))) return 0;
      break;
    case WM_KEYUP:
      control_->OnKeyUp(UINT(wp));
      return 0;
    case WM_LBUTTONDOWN:
      if (d.tool == CM_QV_SELECT_TOOL && !d.helpMode) {
        // With a selection present, a click beside the picture only cancels it; the next one
        // starts a new selection.
        if (d.hasSelection) {
          ::SendMessageA(control_->FrameHandle(), WM_COMMAND, CM_QV_CANCEL, 0);
          return 0;
        }
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ::MapWindowPoints(HWindow, control_->Child()->HWindow, &p, 1);
        control_->Child()->HandleMessage(WM_LBUTTONDOWN, wp, MAKELPARAM(p.x, p.y));
        control_->PickCursor();
        SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(HWindow), HTCLIENT);
      }
      return 0;
    case WM_MOUSEMOVE:
      control_->PickCursor();
      SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(HWindow), HTCLIENT);
      return 0;
    case WM_SETCURSOR:
      if (d.reloading) {
        ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
      }
      if (d.helpMode) {
        ::SetCursor(LoadCursor(nullptr, IDC_HELP));
        return TRUE;
      }
      // The select cursor is shown over the margin too, because a selection can be started there.
      if (d.tool == CM_QV_SELECT_TOOL) {
        POINT p;
        GetCursorPos(&p);
        ::ScreenToClient(HWindow, &p);
        RECT r;
        ::GetClientRect(HWindow, &r);
        ::SetCursor(PtInRect(&r, p) && d.cursor ? d.cursor : LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      // The message carries just 16 bits of thumb position, so while the thumb is dragged the full
      // value is fetched here.
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(HWindow, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, &si);
      const int code = LOWORD(wp);
      Scroll(msg == WM_HSCROLL ? SB_HORZ : SB_VERT, code, code == SB_THUMBTRACK ? si.nTrackPos : HIWORD(wp));
      return 0;
    }
    case WM_SIZE: {
      // The base class handles the size first, then the picture is placed for the new client area.
      LRESULT r = TWindow::WindowProc(msg, wp, lp);
      Layout();
      return r;
    }
    case WM_ERASEBKGND: {
      RECT r;
      ::GetClientRect(HWindow, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      return TRUE;
    }
    default:
      break;
  }
  return TWindow::WindowProc(msg, wp, lp);
}

// ---- the picture window ---------------------------------------------------------------------------

PhxQViewChild::PhxQViewChild(PhxQViewControl* control, TWindow* parent) : TWindow(parent), control_(control) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  SetBkgndColor(TColor(GetSysColor(COLOR_APPWORKSPACE)));
}

// Goes from window to picture coordinates: takes off the origin, then undoes the scale. ToWindow
// does the reverse, and both hold only for the current zoom and scroll position.
POINT PhxQViewChild::ToPicture(POINT w) const {
  PhxQViewData& d = control_->Data();
  const POINT o = control_->Client()->Origin();
  return ViewScale::ToImage(d.Pic(), POINT{w.x - o.x, w.y - o.y});
}

POINT PhxQViewChild::ToWindow(POINT p) const {
  PhxQViewData& d = control_->Data();
  const POINT o = control_->Client()->Origin();
  const POINT s = ViewScale::ToWindow(d.Pic(), p);
  return POINT{s.x + o.x, s.y + o.y};
}

void PhxQViewChild::Paint(TDC& tdc, bool, TRect& rect) {
  if (!control_) return;
  PhxQViewData& d = control_->Data();
  HDC dc = tdc.GetHDC();
  HPALETTE palette = CachedPicturePalette(d.picture);
  HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
  if (palette) RealizePalette(dc);
  const POINT o = control_->Client()->Origin();
  // The area to paint is moved into shown-picture coordinates and cut to the picture. The viewport
  // origin is shifted to match, so ViewScale::Paint can work as if the picture began at 0, 0.
  RECT clip{rect.left - o.x, rect.top - o.y, rect.right - o.x, rect.bottom - o.y};
  RECT whole{0, 0, d.ShownWidth(), d.ShownHeight()};
  if (IntersectRect(&clip, &clip, &whole)) {
    POINT oldOrigin;
    SetViewportOrgEx(dc, o.x, o.y, &oldOrigin);
    ViewScale::Paint(d.Pic(), dc, clip, POINT{clip.left, clip.top});
    SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  }
  if (old) SelectPalette(dc, old, FALSE);
  // Comes last because the dashes invert what lies under them. The stored phase is used so that
  // StepDashes can later remove exactly these strokes.
  if (d.hasSelection) DrawDashes(dc, d.antsPhase);
}

// Moves by as much as the limits allow and returns the distance really moved: at position 200 with
// a limit of 206, a request for 30 moves 6.
POINT PhxQViewChild::ScrollBy(int dx, int dy) {
  PhxQViewData& d = control_->Data();
  const RECT in = control_->Client()->Inner();
  const int maxX = std::max(0, int(d.ShownWidth() - (in.right - in.left)));
  const int maxY = std::max(0, int(d.ShownHeight() - (in.bottom - in.top)));
  const int nx = std::max(0, std::min<int>(d.scroll.x + dx, maxX));
  const int ny = std::max(0, std::min<int>(d.scroll.y + dy, maxY));
  const POINT applied{nx - d.scroll.x, ny - d.scroll.y};
  if (applied.x == 0 && applied.y == 0) return applied;
  const bool outline = d.selecting && outlineShown_;
  // The outline must be off while the pixels move, or its inverted copy would move with the
  // picture and stay there.
  if (outline) DrawOutline();
  d.scroll.x = nx;
  d.scroll.y = ny;
  ScrollWindow(HWindow, -applied.x, -applied.y, nullptr, nullptr);
  // The uncovered strip has to be painted before the outline is drawn again; a later paint would
  // wipe out part of it.
  UpdateWindow();
  control_->Client()->MoveThumbs();
  if (outline) DrawOutline();
  return applied;
}

// Inverts a hollow frame, so a second call with the same selection, scale and scroll position
// removes it. outlineShown_ follows each call. Whoever changes one of the three must call this
// before and after.
void PhxQViewChild::DrawOutline() {
  PhxQViewData& d = control_->Data();
  if (!d.selecting || !HWindow) return;
  int32_t s[4] = {d.selection[0], d.selection[1], d.selection[2], d.selection[3]};
  const int32_t x0 = std::min(s[0], s[2]), x1 = std::max(s[0], s[2]);
  const int32_t y0 = std::min(s[1], s[3]), y1 = std::max(s[1], s[3]);
  // The far corner is inclusive, so one is added to reach its outer edge.
  const POINT a = ToWindow(POINT{x0, y0}), b = ToWindow(POINT{x1 + 1, y1 + 1});
  POINT ia = ToWindow(POINT{x0 + 1, y0 + 1}), ib = ToWindow(POINT{x1, y1});
  // The frame is one picture pixel thick: 4 window pixels at step 4. At reduced scales
  // neighbouring picture pixels can fall on the same spot, so at least one window pixel is forced.
  ia.x = std::max(ia.x, a.x + 1);
  ia.y = std::max(ia.y, a.y + 1);
  ib.x = std::min(ib.x, b.x - 1);
  ib.y = std::min(ib.y, b.y - 1);
  ScopedGdiObject<HRGN> outer(CreateRectRgn(a.x, a.y, b.x, b.y));
  // For a selection too small to have an inside, the inner region becomes empty and the whole area
  // is inverted.
  ScopedGdiObject<HRGN> inner(CreateRectRgn(ia.x, ia.y, std::max(ia.x, ib.x), std::max(ia.y, ib.y)));
  CombineRgn(outer.Get(), outer.Get(), inner.Get(), RGN_DIFF);
  ScopedGetDC dc(HWindow);
  InvertRgn(dc.Get(), outer.Get());
  outlineShown_ = !outlineShown_;
}

// Draws the selection's border stroke by stroke in inverting mode; a second call with the same
// phase removes it. It doesn't test hasSelection and expects ordered corners.
void PhxQViewChild::DrawDashes(HDC dc, int32_t phase) {
  PhxQViewData& d = control_->Data();
  const int32_t step = d.zoom;
  // When magnified, each stroke is a rectangle over one whole picture pixel, and a pen of twice
  // the step is wide enough to fill it.
  ScopedGdiObject<HPEN> pen(CreatePen(PS_INSIDEFRAME, step < 2 ? 1 : 2 * step, RGB(0, 0, 0)));
  HGDIOBJ oldPen = SelectObject(dc, pen.Get());
  const int oldRop = SetROP2(dc, R2_NOTXORPEN);
  const int32_t x0 = d.selection[0], y0 = d.selection[1], x1 = d.selection[2], y1 = d.selection[3];
  // At reduced scales one stroke covers several picture pixels, 4 at step -4. The far edges are
  // moved back to a whole number of strides: from 0 to 10 with stride 4, the right edge is drawn
  // at 8.
  const int32_t stride = step < 0 ? -step : 1;
  const int32_t xr = x0 + (x1 - x0) / stride * stride, yb = y0 + (y1 - y0) / stride * stride;
  int index = phase;
  auto stroke = [&](int32_t px, int32_t py, bool horizontal) {
    if (kDashPattern[++index] < 0) index = 0;
    if (kDashPattern[index] != 1) return;
    const POINT a = ToWindow(POINT{px, py});
    const POINT b = ToWindow(POINT{px + (horizontal ? stride : 0) + (step >= 2 && !horizontal ? 1 : 0),
                                   py + (horizontal ? 0 : stride) + (step >= 2 && horizontal ? 1 : 0)});
    if (step < 2) {
      MoveToEx(dc, a.x, a.y, nullptr);
      LineTo(dc, b.x, b.y);
    } else {
      Rectangle(dc, a.x, a.y, std::max(b.x, a.x + 1), std::max(b.y, a.y + 1));
    }
  };
  // The index is advanced before use, so starting at phase - 1 makes the first stroke use the
  // pattern entry at phase. One run goes along the top and down the right side, the other down the
  // left side and along the bottom.
  index = phase - 1;
  for (int32_t x = x0 + stride; x <= x1; x += stride) stroke(x, y0, true);
  for (int32_t y = y0; y <= y1; y += stride) stroke(xr, y, false);
  index = phase - 1;
  // In a selection one pixel wide the left and right sides are the same line, and drawing it twice
  // would erase it. The test for height below does the same for top and bottom.
  if (x1 > x0)
    for (int32_t y = y0 + stride; y <= y1; y += stride) stroke(x0, y, false);
  if (y1 > y0)
    for (int32_t x = x0; x <= x1; x += stride) stroke(x, yb, true);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldPen);
}

void PhxQViewChild::StepDashes() {
  PhxQViewData& d = control_->Data();
  if (!d.hasSelection) return;
  ScopedGetDC dc(HWindow);
  // Removes the old dashes by drawing them again, then draws them one phase further. The phase is
  // stored last, so it names what is on screen.
  DrawDashes(dc.Get(), d.antsPhase);
  int32_t next = d.antsPhase + 1;
  if (kDashPattern[next] < 0) next = 0;
  DrawDashes(dc.Get(), next);
  d.antsPhase = next;
}

// The outline is taken off with the old end point and drawn with the new one, so the change has to
// stay between the two calls.
void PhxQViewChild::MoveEnd(POINT w, bool shift) {
  PhxQViewData& d = control_->Data();
  DrawOutline();
  const POINT p = ToPicture(w);
  d.selection[2] = p.x;
  d.selection[3] = p.y;
  if (shift) SquareSelection(d.selection[0], d.selection[1], d.selection[2], d.selection[3]);
  DrawOutline();
}

void PhxQViewChild::LButtonDown(POINT p) {
  PhxQViewData& d = control_->Data();
  if (d.helpMode) return;
  if (d.tool == CM_QV_ZOOM_TOOL) {
    // The zoom tool acts on release, and only if the press found the capture already here.
    // MouseMove takes it while the pointer is over the picture and the focus is in this viewer, so
    // a press without that does not zoom.
    armed_ = GetCapture() == HWindow;
    if (armed_) SetActiveWindow(control_->FrameHandle());
  } else if (d.tool == CM_QV_SCROLL_TOOL) {
    // The anchor is kept in screen coordinates, the same as MouseMove compares it with.
    POINT s = p;
    ::ClientToScreen(HWindow, &s);
    d.dragAnchor = s;
    d.dragging = true;
    SetCapture();
    control_->PickCursor();
  } else if (d.tool == CM_QV_SELECT_TOOL) {
    if (d.hasSelection) {
      const POINT a = ToWindow(POINT{d.selection[0], d.selection[1]});
      const POINT b = ToWindow(POINT{d.selection[2] + 1, d.selection[3] + 1});
      const RECT r{a.x, a.y, b.x, b.y};
      // A press inside an existing selection changes nothing; one outside it cancels it.
      if (!PtInRect(&r, p)) ::SendMessageA(control_->FrameHandle(), WM_COMMAND, CM_QV_CANCEL, 0);
      return;
    }
    if (d.selecting) return;
    RECT c;
    ::GetClientRect(HWindow, &c);
    p.x = std::max<LONG>(0, std::min<LONG>(p.x, c.right - 1));
    p.y = std::max<LONG>(0, std::min<LONG>(p.y, c.bottom - 1));
    const POINT q = ToPicture(p);
    // Both corners start on the same pixel, so a click without a drag selects a single pixel.
    d.selection[0] = d.selection[2] = q.x;
    d.selection[1] = d.selection[3] = q.y;
    d.selecting = true;
    // Nothing is on screen yet; the flag is reset so that the first DrawOutline sets it to true.
    outlineShown_ = false;
    SetTimer(kSelectTimer, 75);
    DrawOutline();
    SetCapture();
  }
}

void PhxQViewChild::LButtonUp(POINT p) {
  PhxQViewData& d = control_->Data();
  if (d.tool == CM_QV_ZOOM_TOOL) {
    if (armed_) {
      armed_ = false;
      if (ShiftHeld())
        control_->ZoomOut(p);
      else
        control_->ZoomIn(p);
    }
  } else if (d.tool == CM_QV_SCROLL_TOOL) {
    if (d.dragging) {
      d.dragging = false;
      ReleaseCapture();
      control_->PickCursor();
    }
  } else if (d.tool == CM_QV_SELECT_TOOL && d.selecting) {
    KillTimer(kSelectTimer);
    // Must come before selecting is cleared, because DrawOutline does nothing once it is false.
    if (outlineShown_) DrawOutline();
    d.selecting = false;
    // Puts the corners in order and inside the picture before the dashes are drawn and Copy can
    // use them.
    NormaliseSelection(d.selection, d.Width(), d.Height());
    d.hasSelection = true;
    ScopedGetDC dc(HWindow);
    DrawDashes(dc.Get(), d.antsPhase);
    SetTimer(kDashTimer, 500);
    ReleaseCapture();
  }
}

void PhxQViewChild::MouseMove(POINT p, WPARAM keys) {
  PhxQViewData& d = control_->Data();
  RECT c;
  ::GetClientRect(HWindow, &c);
  if (d.tool == CM_QV_ZOOM_TOOL && !d.helpMode) {
    const HWND focus = GetFocus();
    const HWND frame = control_->FrameHandle();
    const bool focused = focus && (focus == frame || IsChild(frame, focus));
    if (PtInRect(&c, p)) {
      // Holding the capture lets the window see the pointer leave the picture, and LButtonDown
      // takes it as the sign that a click may zoom.
      if (focused && GetCapture() != HWindow) SetCapture();
    } else if (GetCapture() == HWindow) {
      ReleaseCapture();
    }
  } else if (d.tool == CM_QV_SCROLL_TOOL && d.dragging) {
    POINT s = p;
    ::ClientToScreen(HWindow, &s);
    // Anchor minus pointer makes the picture follow the hand: from 300 to 310 the scroll changes
    // by -10 and the picture moves 10 to the right.
    ScrollBy(d.dragAnchor.x - s.x, d.dragAnchor.y - s.y);
    d.dragAnchor = s;
  } else if (d.tool == CM_QV_SELECT_TOOL && d.selecting && PtInRect(&c, p)) {
    // Inside the window the end point follows the mouse directly; outside it, SelectionTimer takes
    // over.
    MoveEnd(p, (keys & MK_SHIFT) != 0);
  }
}

// Scrolls while a selection is dragged beyond the window, even if the mouse is held still, as it
// runs on the timer.
void PhxQViewChild::SelectionTimer() {
  PhxQViewData& d = control_->Data();
  if (!d.selecting) return;
  POINT p;
  GetCursorPos(&p);
  ::ScreenToClient(HWindow, &p);
  RECT c;
  ::GetClientRect(HWindow, &c);
  if (PtInRect(&c, p)) return;
  // The distance past the edge sets the speed: in a window 400 wide, a pointer at 410 scrolls by
  // 11 a tick and one at -5 by -5.
  const int dx = p.x < 0 ? p.x : p.x >= c.right ? p.x - c.right + 1 : 0;
  const int dy = p.y < 0 ? p.y : p.y >= c.bottom ? p.y - c.bottom + 1 : 0;
  ScrollBy(dx, dy);
  // After the scroll the same pointer position means another picture point, so the end is worked
  // out again.
  MoveEnd(p, ShiftHeld());
}

LRESULT PhxQViewChild::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (!control_) return TWindow::WindowProc(msg, wp, lp);
  PhxQViewData& d = control_->Data();
  const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_KEYDOWN:
      if (control_->OnKeyDown(UINT(wp))) return 0;
      break;
    case WM_SETCURSOR:
      ::SetCursor(d.reloading ? LoadCursor(nullptr, IDC_WAIT) : d.cursor ? d.cursor : LoadCursor(nullptr, IDC_ARROW));
      return TRUE;
    case WM_LBUTTONDOWN:
      LButtonDown(p);
      return 0;
    case WM_LBUTTONUP:
      LButtonUp(p);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The second press of a quick pair arrives as a double click. It is turned back into a
      // press, so that its release zooms as well; arming twice has the same result as once.
      if (d.tool == CM_QV_ZOOM_TOOL) {
        SendMessage(WM_LBUTTONDOWN, wp, lp);
        SendMessage(WM_LBUTTONDOWN, wp, lp);
      }
      return 0;
    case WM_RBUTTONDOWN:
      control_->PickCursor();
      return 0;
    case WM_RBUTTONUP: {
      // The default handling of this message produces WM_CONTEXTMENU, so the menu opens from
      // inside this call and the cursor is picked again afterwards.
      const LRESULT r = ::DefWindowProcA(HWindow, msg, wp, lp);
      control_->PickCursor();
      return r;
    }
    case WM_RBUTTONDBLCLK:
      if (d.tool == CM_QV_ZOOM_TOOL) {
        SendMessage(WM_RBUTTONDOWN, wp, lp);
        SendMessage(WM_RBUTTONDOWN, wp, lp);
      }
      control_->PickCursor();
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(p, wp);
      return 0;
    case WM_TIMER:
      if (wp == kSelectTimer) {
        SelectionTimer();
        return 0;
      }
      if (wp == kDashTimer) {
        StepDashes();
        return 0;
      }
      break;
    case WM_CONTEXTMENU: {
      POINT s{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (s.x == -1 && s.y == -1) {
        GetCursorPos(&s);
        RECT r;
        ::GetWindowRect(HWindow, &r);
        // Called from the keyboard with the pointer elsewhere, the menu opens at the picture
        // window's top left corner.
        if (!PtInRect(&r, s)) s = POINT{r.left, r.top};
      }
      control_->ShowContextMenu(s);
      return 0;
    }
    default:
      break;
  }
  return TWindow::WindowProc(msg, wp, lp);
}
