/*
 * Turns the OLE drag calls on a pane into a reorder, a copy or move between albums, or a posted
 * file drop. DragEnter decides what kind of drag it is and leaves the answer in source_ (a pane of
 * this program) or fileDrag_ (the shell's file list). DragOver and Drop branch on those two
 * fields, so DragEnter has to come first. Drop fetches and checks the block again before it acts,
 * and both Drop and DragLeave reset the state for the next drag. The effect rules and the edge
 * scrolling are free functions, sharing nothing with the class but the tick source.
 */
#include "phx/windows/PaneDropHandler.h"

#include <cctype>
#include <cstring>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/PhotoTransfer.h"
#include "phx/windows/PhxOle.h"
#include "phx/windows/PhxPane.h"
#include "platform/Scoped.h"

namespace {

constexpr const char* kHintCtrlCopies = " CTRL : ｺﾋﾟｰ ";
constexpr const char* kHintShiftMoves = " SHIFT : 移動 ";
constexpr DWORD kShift = MK_SHIFT;   // 4
constexpr DWORD kCtrl = MK_CONTROL;  // 8

DWORD PlatformTicks() { return ::GetTickCount(); }
// Shared by all handlers and by DragEdgeScroll, so SetClock changes the time for every pane at
// once.
PaneDropHandler::Clock dropClock = &PlatformTicks;

FORMATETC SelectedFormat() {
  FORMATETC f{};
  f.cfFormat = SelectedPicturesClipboardFormat();
  f.dwAspect = DVASPECT_CONTENT;
  f.lindex = -1;
  f.tymed = TYMED_HGLOBAL;
  return f;
}

FORMATETC FileListFormat() {
  FORMATETC f{};
  f.cfFormat = CF_HDROP;
  f.dwAspect = DVASPECT_CONTENT;
  f.lindex = -1;
  f.tymed = TYMED_HGLOBAL;
  return f;
}

bool OffersFileList(IDataObject* data) {
  FORMATETC format = FileListFormat();
  return data && data->QueryGetData(&format) == S_OK;
}

// A copy of the shell's file list that the window's drop handling may finish (free) itself;
// the data object keeps its own.
HDROP CopyFileList(IDataObject* data, HRESULT& result) {
  FORMATETC format = FileListFormat();
  STGMEDIUM medium{};
  result = data->GetData(&format, &medium);
  if (FAILED(result)) return nullptr;
  HGLOBAL copy = nullptr;
  // The locks end with this block, before ReleaseStgMedium may free the memory they point into.
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    const SIZE_T size = ::GlobalSize(medium.hGlobal);
    ScopedGlobalLock from(medium.hGlobal);
    // A source that is empty or cannot be locked gives no copy. The function then returns null
    // with a successful result, which is why Drop tests the handle as well.
    copy = from && size ? ::GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    if (ScopedGlobalLock to(copy); to) std::memcpy(to.Get(), from.Get(), size);
  }
  ::ReleaseStgMedium(&medium);
  return static_cast<HDROP>(copy);
}

// Feeds DropSides::markedFile, which matters only when photos go from a reference album to a
// folder album: parts alone are refused there.
bool HasMarkedFile(PhxPane* pane) {
  for (int i = 0; i < pane->Count(); ++i) {
    PhxItemInfo* e = pane->Entry(i);
    if (e && e->IsMarked() && !e->IsPart()) return true;
  }
  return false;
}

}  // namespace

// The refusals and forced copies come first, and the hint stays null for them because no key
// changes their outcome. With Ctrl and Shift both held (keys 12) the one-volume branch tests only
// Ctrl and copies, while the two-volume branch tests only Shift and moves.
DWORD DropEffectFor(const DropSides& s, DWORD keys, const char** hint) {
  *hint = nullptr;
  if (!(s.targetCapabilities & kCanAddEntries)) return DROPEFFECT_NONE;
  if (s.targetKind != s.sourceKind) {
    if (s.targetKind == kFolderAlbum && s.sourceKind == kPartsAlbum) return DROPEFFECT_NONE;
    if (s.targetKind == kFolderAlbum && s.sourceKind == kReferenceAlbum)
      return s.markedFile ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return DROPEFFECT_COPY;
  }
  if (!(s.sourceCapabilities & kCanRemoveEntries)) return DROPEFFECT_COPY;
  // The volume counts only between folder albums: two reference albums move by default even when
  // sameVolume is false.
  if (s.targetKind != kFolderAlbum || s.sameVolume) {
    *hint = kHintCtrlCopies;
    return (keys & kCtrl) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  }
  *hint = kHintShiftMoves;
  return (keys & kShift) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

bool AlbumsOnSameVolume(const PhxCategory& a, const PhxCategory& b) {
  const std::string& pa = a.Location().Path();
  const std::string& pb = b.Location().Path();
  // A place that is not known counts as another volume, so between folder albums the default
  // becomes a copy.
  if (pa.empty() || pb.empty()) return false;
  // toupper needs a value in the unsigned char range, hence the casts. "c:" and "C:" match, and
  // the serials must then agree too.
  return std::toupper(static_cast<unsigned char>(pa[0])) == std::toupper(static_cast<unsigned char>(pb[0])) &&
         a.Location().Serial() == b.Location().Serial();
}

// The wait is five times DragScrollDelay(): 50 gives the 250 ms that the scroll test expects.
PaneDropHandler::PaneDropHandler(PhxPane* pane, Reorder reorder)
    : pane_(pane), reorder_(std::move(reorder)), inset_(DragScrollInset()), delay_(5u * DragScrollDelay()) {}

PaneDropHandler::~PaneDropHandler() = default;

void PaneDropHandler::SetClock(Clock c) { dropClock = c ? c : &PlatformTicks; }

// Leaves fileDrag_ alone: DragEnter assigns it, and DragLeave and Drop put it back to false.
void PaneDropHandler::Clear() {
  if (!source_) return;
  source_ = nullptr;
  hint_ = nullptr;
  scrollTick_ = 0;
  ShowFrameStatusText(nullptr);
}

bool PaneDropHandler::DropFiles(HDROP drop) { return DropFilesOnAlbum(pane_, drop); }

void PaneDropHandler::ShowHint(const char* text) {
  // Comparing pointers is enough, since a hint is null or one of the two constants. It keeps
  // repeated DragOver calls from setting the same status text again.
  if (text == hint_) return;
  hint_ = text;
  ShowFrameStatusText(text);
}

DWORD PaneDropHandler::ComputeEffect(DWORD keys, const char** hint) const {
  PhxCategory* target = pane_->Album();
  PhxCategory* from = source_ ? source_->Album() : nullptr;
  *hint = nullptr;
  if (!target || !from) return DROPEFFECT_NONE;
  const DropSides sides{target->Kind(), target->Capabilities(), from->Kind(), from->Capabilities(),
                        HasMarkedFile(source_), AlbumsOnSameVolume(*target, *from)};
  return DropEffectFor(sides, keys, hint);
}

// An empty lock with S_OK means that there is no usable block, and a failure code means that
// fetching it failed. The medium may be filled even when the block is refused, so the caller
// releases it in both cases.
ScopedGlobalLock LockSelectedPictures(IDataObject* data, STGMEDIUM& medium, HRESULT& result) {
  FORMATETC format = SelectedFormat();
  result = S_OK;
  if (!data || data->QueryGetData(&format) != S_OK) return {};
  result = data->GetData(&format, &medium);
  if (FAILED(result)) return {};
  if (medium.tymed != TYMED_HGLOBAL || !medium.hGlobal) return {};
  ScopedGlobalLock lock(medium.hGlobal);
  // Any program can offer a block under this format name: only a block naming one of our
  // live panes, with every pair matching that pane's list, is acted on.
  if (!lock || !SelectionMatchesPane(lock.Get(), ::GlobalSize(medium.hGlobal), PhxPane::LivePanes())) return {};
  return lock;
}

void DragEdgeScroll(HWND window, POINTL point, int inset, DWORD delay, DWORD& tick, DWORD* effect) {
  if (!window) return;
  POINT p{point.x, point.y};
  ::ScreenToClient(window, &p);
  RECT client;
  ::GetClientRect(window, &client);
  // For a 200 by 100 client and an inset of 11, inner spans 11 to 189 across and 11 to 89 down.
  // PtInRect leaves out the right and bottom edges, so x = 189 is already in the band.
  RECT inner = client;
  ::InflateRect(&inner, -inset, -inset);
  if (!::PtInRect(&client, p) || ::PtInRect(&inner, p)) {
    tick = 0;
    return;
  }
  *effect |= DROPEFFECT_SCROLL;
  const DWORD now = dropClock();
  if (tick == 0) {
    tick = now;
    return;
  }
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32.
  if (now - tick <= delay) return;
  // The two directions are tested apart, so a cursor in a corner scrolls both ways.
  if (p.x <= inner.left)
    ::SendMessageA(window, WM_HSCROLL, SB_LINELEFT, 0);
  else if (p.x >= inner.right)
    ::SendMessageA(window, WM_HSCROLL, SB_LINERIGHT, 0);
  if (p.y <= inner.top)
    ::SendMessageA(window, WM_VSCROLL, SB_LINEUP, 0);
  else if (p.y >= inner.bottom)
    ::SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
  tick = now;
}

HRESULT PaneDropHandler::DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) {
  *effect = DROPEFFECT_MOVE;
  Clear();
  HRESULT result = S_OK;
  const bool taken = WithSelectedPictures(data, result, [&](const SelectedPicturesBlock& block) {
    source_ = block.pane;
    const char* hint = nullptr;
    *effect = ComputeEffect(keys, &hint);
    ShowHint(hint);
  });
  // The file manager's files are taken too: the album's window registers or copies them. A
  // drag that offers the program's own format is judged by that format alone, so a block
  // that is not ours is never read as a file list either.
  FORMATETC own = SelectedFormat();
  fileDrag_ = !taken && !FAILED(result) && pane_->Album() && data && data->QueryGetData(&own) != S_OK &&
              OffersFileList(data);
  if (!taken) *effect = fileDrag_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  // A refused drag is still S_OK with no effect; an error is returned only when fetching the block
  // failed.
  return taken || !FAILED(result) ? S_OK : result;
}

// OLE passes no data object here, so the answer rests on what DragEnter stored. The effect is
// worked out anew at each call because the keys may change during the drag.
HRESULT PaneDropHandler::DragOver(DWORD keys, POINTL point, DWORD* effect) {
  const char* hint = nullptr;
  if (fileDrag_)
    *effect = DROPEFFECT_COPY;
  else if (!source_)
    *effect = DROPEFFECT_NONE;
  else if (source_ == pane_)
    *effect = DROPEFFECT_MOVE;
  else
    *effect = ComputeEffect(keys, &hint);
  ShowHint(hint);
  AutoScroll(point, effect);
  return S_OK;
}

HRESULT PaneDropHandler::DragLeave() {
  fileDrag_ = false;
  Clear();
  return S_OK;
}

HRESULT PaneDropHandler::Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  if (fileDrag_) {
    fileDrag_ = false;
    HRESULT result = S_OK;
    ScopedGlobal files(CopyFileList(data, result));
    HWND window = pane_->HWindow ? ::GetParent(pane_->HWindow) : nullptr;
    // Posted, so that the program that dragged is not held while the files are copied; the
    // window that takes the message frees the list.
    const bool posted =
        files && window && ::PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(files.Get()), 0);
    // Once posted, the list belongs to the receiving window, so the scoped owner must let go or
    // the memory would be freed twice. If posting fails, the owner frees it.
    if (posted) files.Release();
    *effect = posted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return FAILED(result) ? result : S_OK;
  }
  if (!source_) {
    *effect = DROPEFFECT_NONE;
    return E_FAIL;
  }
  HRESULT result = S_OK;
  // The block must still match its pane and name the source noted by DragEnter; otherwise nothing
  // is dropped. PerformDrop reads source_, so Clear has to wait until after this call.
  const bool dropped = WithOwnSelectedPictures(data, source_, result, [&](const SelectedPicturesBlock& block) {
    const char* hint = nullptr;
    *effect = source_ == pane_ ? DROPEFFECT_MOVE : ComputeEffect(keys, &hint);
    ShowHint(hint);
    PerformDrop(block, *effect, point);
  });
  if (!dropped) *effect = DROPEFFECT_NONE;
  Clear();
  return dropped || !FAILED(result) ? S_OK : result;
}

void PaneDropHandler::AutoScroll(POINTL point, DWORD* effect) {
  // A refused drop neither scrolls the pane nor gains the scroll flag.
  if (*effect == DROPEFFECT_NONE) return;
  DragEdgeScroll(pane_->HWindow, point, inset_, delay_, scrollTick_, effect);
}

void PaneDropHandler::PerformDrop(const SelectedPicturesBlock& block, DWORD effect, POINTL point) {
  if (effect == DROPEFFECT_NONE) return;
  try {
    if (source_ == pane_) {
      ReorderDropped(block, point);
    } else {
      PhxCategory* target = pane_->Album();
      // The plain comparison works because Drop never calls AutoScroll, so no scroll flag is mixed
      // into the effect.
      const bool copy = effect == DROPEFFECT_COPY;
      switch (target->Kind()) {
        case kReferenceAlbum: (copy ? CopyToReferenceAlbum : MoveToReferenceAlbum)(block, target, pane_); break;
        case kFolderAlbum: (copy ? CopyToFolderAlbum : MoveToFolderAlbum)(block, target, pane_); break;
        case kPartsAlbum: (copy ? CopyToPartsAlbum : MoveToPartsAlbum)(block, target, pane_); break;
        default: break;
      }
    }
    if (pane_->HWindow && ::GetFocus() == pane_->HWindow && pane_->Current() >= pane_->Count() && pane_->Count() > 0)
      pane_->SetCurrent(pane_->Count() - 1);
    ViewHooks().RefreshFrame();
  } catch (...) {
    ShowCaughtException();
  }
}

void PaneDropHandler::ReorderDropped(const SelectedPicturesBlock& block, POINTL point) {
  POINT p{point.x, point.y};
  if (pane_->HWindow) ::ScreenToClient(pane_->HWindow, &p);
  int position = pane_->HitTest(p.x, p.y);
  // A drop beside the cells means the last place: with three photos, position 2.
  if (position < 0) position = pane_->Count() - 1;
  // A single photo dropped on its own place ends here, so no empty edit reaches the undo history.
  if (block.count == 1 && block.pairs[0].index == position) return;
  if (reorder_)
    reorder_(block, position);
  else
    ReorderInPane(pane_, position);
}

void PaneDropHandler::DragPictures() {
  // Lives until the drag loop has returned, so the second Clear runs even when the drag ends by an
  // exception.
  Reset clean(this);
  StartDragPictures(pane_);
}

std::unique_ptr<PaneDragDrop> MakePaneDropHandler(PhxPane* pane) { return std::make_unique<PaneDropHandler>(pane); }

void ReorderInPane(PhxPane* pane, int position) {
  if (!pane || !pane->Catalog()) return;
  KeepCommand(*pane->Catalog(), new ItemInfoMovePos(EntriesOf(pane), position));
}
