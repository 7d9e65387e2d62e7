/*
 * Shows one catalog photo in a child window, fitted or at natural size, and lets the user pan,
 * align, delete or replace it. Photos arrive by the follow timer, ShowEntry or a drop, and all
 * three end in Display, which loads through LoadPicture and records the key in shown_. Drawing and
 * hit tests derive from width_, height_ and pan_, which Origin turns into the picture's top left
 * corner, so a new size must be followed by centring or clamping the pan. Work that the timer must
 * not disturb is put between StopTimer and StartTimer, which also restarts the follow delay.
 */
#include <algorithm>
#include <vector>

#include "phx/core/base/PhxIds.h"
#include "phx/controls/Progress.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhotoDisplay.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/panels/PhxBuiltInView.h"
#include "phx/panels/ViewerDelete.h"
#include "phx/windows/CellDC.h"
#include "phx/windows/PhxOle.h"
#include "phx/windows/PhxPane.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"

// ---- pan arithmetic ---------------------------------------------------------------------------

void FitViewerPicture(int cw, int ch, int pw, int ph, int& w, int& h) {
  // A picture without extent gets size 0 x 0, which also keeps the divisions below from dividing
  // by zero.
  if (pw <= 0 || ph <= 0) {
    w = h = 0;
    return;
  }
  // The full width is tried first, then the full height if the result is too tall. In a 400 x 300
  // pane an 800 x 400 picture becomes 400 x 200; a 400 x 800 one would be 800 high, so it becomes
  // 150 x 300. Small pictures are enlarged the same way.
  w = cw;
  h = ph * cw / pw;
  if (ch < h) {
    h = ch;
    w = pw * ch / ph;
  }
}

// Gives the picture's left or top edge for client extent c, displayed extent s and pan p. A
// smaller picture is centred and p is ignored. Otherwise p = s / 2 is the centre and a larger p
// moves the picture right or down: with c = 100 and s = 300, p = 150 gives -100, p = 250 gives 0
// and p = 50 gives -200.
int ViewerOrigin(int c, int s, int p) {
  if (c > s) return (c - s) / 2;
  return (c - s) / 2 - (s / 2 - p);
}

// The range of the pan in which a larger picture leaves no gap at the pane's edges. For c = 100
// and s = 300 the overhang is 200, so the pan runs from 50 to 250. When the picture fits, both
// limits are s / 2 and it cannot be moved.
void ViewerPanLimits(int c, int s, int& low, int& high) {
  const int e = s - c > 0 ? s - c : 0;
  low = s / 2 - e / 2;
  high = low + e;
}

// Shortens the step d so that p + d stays within the limits: with p = 240, d = 30 and a high limit
// of 250 the result is 10. Called with d = 0 it gives the correction that brings a pan lying
// outside back in, such as -50 for p = 300.
int ViewerClampOffset(int p, int d, int low, int high) {
  const int v = p + d;
  if (v < low) d += low - v;
  if (v > high) d -= v - high;
  return d;
}

// ---- the drop target ------------------------------------------------------------------------

class PhxBuiltInPane::Target : public IDropTarget {
 public:
  // The reference count starts at 1 for the pane, which gives that reference up in its destructor.
  // OLE may hold further references, so the target can outlive the pane.
  explicit Target(PhxBuiltInPane* pane) : pane_(pane) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
      *out = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG c = --count_;
    if (c == 0) delete this;
    return c;
  }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    return pane_ ? pane_->DragEnter(data, effect) : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    return pane_ ? pane_->DragOver(effect) : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    return pane_ ? pane_->Drop(data, effect) : E_FAIL;
  }
  // Cuts the link to a pane being destroyed; drag calls that still arrive afterwards answer E_FAIL
  // instead of reaching it.
  void Detach() { pane_ = nullptr; }
  // The verdict of the last DragEnter. DragOver gets no data object, so it repeats this answer.
  bool accept = false;

 private:
  ~Target() = default;
  PhxBuiltInPane* pane_;
  ULONG count_ = 1;
};

namespace {

// The one photo a selected-pictures block offers, when the block is one this program may
// act on: its size holds the count it gives, its pane is one of the live album panes and
// its pair names that pane's shown entry. Any process can offer the format, so nothing in
// the block is used before these checks.
struct OfferedPhoto {
  // Holds a failure only when GetData itself failed. A missing format or a refused block leaves
  // S_OK with count 0, so the drag is turned down without an error.
  HRESULT result = S_OK;
  int count = 0;  // pairs of a sound block; 0 when the block is refused
  PhxPane* pane = nullptr;
  PhxItemInfo* entry = nullptr;
};

OfferedPhoto ReadOffer(IDataObject* data) {
  OfferedPhoto offer;
  FORMATETC format{SelectedPicturesClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  if (!data || data->QueryGetData(&format) != S_OK) return offer;
  STGMEDIUM medium{};
  offer.result = data->GetData(&format, &medium);
  if (FAILED(offer.result)) return offer;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    // The lock has its own scope so that the memory is unlocked before ReleaseStgMedium frees it.
    ScopedGlobalLock lock(medium.hGlobal);
    if (lock && SelectionMatchesPane(lock.Get(), ::GlobalSize(medium.hGlobal), PhxPane::LivePanes())) {
      const auto* block = lock.As<const SelectedPicturesBlock>();
      offer.count = block->count;
      offer.pane = block->pane;
      // The first pair is taken even when the block holds several; callers must test for count ==
      // 1 before using the entry.
      offer.entry = block->count >= 1 ? block->pairs[0].entry : nullptr;
    }
  }
  ::ReleaseStgMedium(&medium);
  return offer;
}

// Shared by the panes and loaded when the pane count rises from 0. They come from LoadCursor,
// which hands out shared cursors, so they are not destroyed with the last pane.
HCURSOR gHover = nullptr, gDragging = nullptr, gLinkedHover = nullptr, gLinkedDragging = nullptr;
int gPaneCount = 0;

// Falls back to a system cursor when the program's resources lack the wanted one.
HCURSOR ProgramCursor(WORD id, LPCSTR fallback) {
  HCURSOR c = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
  return c ? c : ::LoadCursorA(nullptr, fallback);
}

}  // namespace

void PrepareViewerMenu(HMENU popup, bool hasPhoto, bool referenceAlbum) {
  // Without a photo the item keeps the text from the menu resource. The command id is passed again
  // as the new id because ModifyMenu replaces the whole item.
  if (hasPhoto)
    ::ModifyMenuA(popup, CM_VIEWER_DELETE, MF_BYCOMMAND | MF_STRING, CM_VIEWER_DELETE,
                  referenceAlbum ? "アルバム抹消(&D)\tDel" : "画像削除(&D)\tDel");
}

// ---- the pane -----------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxBuiltInPane, TWindow)
  EV_MESSAGE(WM_TIMER, EvTimerMsg),
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursorMsg),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMoveMsg),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUpMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
  EV_MESSAGE(WM_SETFOCUS, EvFocusMsg),
  EV_MESSAGE(WM_KILLFOCUS, EvFocusMsg),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDownMsg),
  EV_MESSAGE(WM_CONTEXTMENU, EvContextMenuMsg),
  EV_COMMAND(CM_VIEWER_FOLLOW, CmFollow),
  EV_COMMAND_ENABLE(CM_VIEWER_FOLLOW, CeFollow),
  EV_COMMAND(CM_VIEWER_LINKED, CmLinked),
  EV_COMMAND_ENABLE(CM_VIEWER_LINKED, CeLinked),
  EV_COMMAND(CM_VIEWER_FIT, CmFit),
  EV_COMMAND_ENABLE(CM_VIEWER_FIT, CeFit),
  EV_COMMAND(CM_VIEWER_FULL_SCREEN, CmFullScreen),
  EV_COMMAND(CM_VIEWER_ALIGN, CmAlign),
  EV_COMMAND_ENABLE(CM_VIEWER_ALIGN, CeAlign),
  EV_COMMAND(CM_VIEWER_DELETE, CmDelete),
  EV_COMMAND_ENABLE(CM_VIEWER_DELETE, CeDelete),
  EV_COMMAND(CM_VIEWER_CLOSE, CmClose),
END_RESPONSE_TABLE;

PhxBuiltInPane::PhxBuiltInPane(PhxBuiltInWindow* parent, int id, PhxData* catalog)
    : TWindow(parent, nullptr), viewer_(parent), catalog_(catalog) {
  Attr.Id = id;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  // With this style cleared, the parent receives WM_PARENTNOTIFY for the pane, for instance when a
  // mouse button is pressed in it.
  Attr.ExStyle &= ~WS_EX_NOPARENTNOTIFY;
  SetBkgndColor(TColor::None);
  if (gPaneCount++ == 0) {
    gHover = ProgramCursor(10002, IDC_HAND);
    gDragging = ProgramCursor(10003, IDC_SIZEALL);
    gLinkedHover = ProgramCursor(10005, IDC_HAND);
    gLinkedDragging = ProgramCursor(10006, IDC_SIZEALL);
  }
  // The external lock taken here keeps the target alive for OLE calls regardless of other
  // references; the destructor must undo it with a matching unlock.
  dropTarget_ = new Target(this);
  ::CoLockObjectExternal(dropTarget_, TRUE, FALSE);
}

IDropTarget* PhxBuiltInPane::DropTarget() const { return dropTarget_; }

PhxBuiltInPane::~PhxBuiltInPane() {
  ReleasePicture();
  // Detach has to come before the references are given up, since the target may live on in other
  // hands and would keep a pointer to the destroyed pane.
  dropTarget_->Detach();
  ::CoLockObjectExternal(dropTarget_, FALSE, TRUE);
  dropTarget_->Release();
  --gPaneCount;
}

void PhxBuiltInPane::SetupWindow() {
  TWindow::SetupWindow();
  // Registration needs the window handle, so it happens here and not in the constructor. The
  // result is kept so that CleanupWindow revokes only a registration that succeeded.
  registered_ = ::RegisterDragDrop(HWindow, dropTarget_) == S_OK;
  StartTimer();
}

void PhxBuiltInPane::CleanupWindow() {
  StopTimer();
  if (registered_) ::RevokeDragDrop(HWindow);
  registered_ = false;
  TWindow::CleanupWindow();
}

int PhxBuiltInPane::ViewerIndex() const { return viewer_ ? viewer_->Index() : 0; }

// shown_ keeps plain pointers that can outlast the entry, so they are checked against the catalog
// before use. Code that needs the entry itself should go through here instead of reading
// shown_.entry.
PhxItemInfo* PhxBuiltInPane::LiveEntry() const {
  return IsEntryInCatalog(catalog_, shown_.album, shown_.entry) ? shown_.entry : nullptr;
}

// A partner squeezed to an empty client area does not count as showing, even if it holds a
// picture.
bool PhxBuiltInPane::PartnerShows() const {
  if (!partner_ || !partner_->HWindow || !::IsWindow(partner_->HWindow) || !partner_->HasPicture()) return false;
  RECT r;
  ::GetClientRect(partner_->HWindow, &r);
  return !::IsRectEmpty(&r);
}

void PhxBuiltInPane::SetEdgeCursors(HCURSOR left, HCURSOR right, HCURSOR top, HCURSOR bottom) {
  // The order left, right, top, bottom must match the atEdge array in EvSetCursorMsg, which uses
  // the same indexes.
  edges_[0] = left;
  edges_[1] = right;
  edges_[2] = top;
  edges_[3] = bottom;
}

// ---- timer ------------------------------------------------------------------------------------

void PhxBuiltInPane::StopTimer() {
  if (HWindow) KillTimer(kFollowTimer);
}

void PhxBuiltInPane::StartTimer() {
  // The count goes back to 0 even when no timer is started, so each stop and start makes the
  // follow delay begin again.
  followCount_ = 0;
  if (!HWindow || !follow_) return;
  RECT r;
  ::GetClientRect(HWindow, &r);
  // A pane with an empty client area does not follow; EvSizeMsg calls this again once the pane
  // gets a size.
  if (::IsRectEmpty(&r)) return;
  SetTimer(kFollowTimer, 100);
}

LRESULT PhxBuiltInPane::EvTimerMsg(WPARAM wp, LPARAM) {
  if (wp == kFollowTimer) FollowTick();
  return 0;
}

void PhxBuiltInPane::FollowTick() {
  // The timer is stopped for the length of the tick, so that a slow load in Display is not
  // overlapped by further ticks.
  KillTimer(kFollowTimer);
  // The count advances only while the viewer may act. At 100 ms a tick, a delay_ of 5 lets the
  // sixth tick through, after about 600 ms; a delay_ of 0 lets every such tick through.
  if (ViewerMayAct() && ++followCount_ > delay_) {
    followCount_ = 0;
    PhxPane* pane = ActiveAlbumPane();
    // The focused photo is taken over only while the album pane has the keyboard focus. Otherwise
    // pending_ keeps its value, which may have been set by SetPending.
    if (pane && pane->HWindow && ::GetFocus() == pane->HWindow) {
      PhxItemInfo* e = pane->Entry(pane->FocusIndex());
      if (IsEntryInCatalog(catalog_, pane->Album(), e)) pending_ = DisplayKey::Of(pane->Album(), e);
    }
    Display(pending_, false);
  }
  if (follow_) SetTimer(kFollowTimer, 100);
}

// ---- showing ----------------------------------------------------------------------------------

void PhxBuiltInPane::ReleasePicture() {
  // The picture belongs to the cache and is handed back there. shown_ is left alone, so a caller
  // that empties the pane has to reset it as well.
  if (picture_) ReleaseCachedPicture(picture_);
  picture_ = nullptr;
  width_ = height_ = 0;
}

void PhxBuiltInPane::ComputeDisplaySize() {
  if (!picture_) {
    width_ = height_ = 0;
    return;
  }
  if (!fit_) {
    width_ = picture_->width;
    height_ = picture_->height;
    return;
  }
  RECT c{};
  if (HWindow) ::GetClientRect(HWindow, &c);
  // The client rectangle starts at 0, 0, so right and bottom are its width and height. Without a
  // window both are 0 and the displayed size becomes 0 too.
  FitViewerPicture(c.right, c.bottom, picture_->width, picture_->height, width_, height_);
}

// The pan counts in displayed pixels, so this must run after ComputeDisplaySize.
void PhxBuiltInPane::CentrePan() { pan_ = POINT{width_ / 2, height_ / 2}; }

POINT PhxBuiltInPane::Origin() const {
  RECT c{};
  if (HWindow) ::GetClientRect(HWindow, &c);
  return POINT{ViewerOrigin(c.right, width_, pan_.x), ViewerOrigin(c.bottom, height_, pan_.y)};
}

// Relies on shown_ still naming the previous photo: the comparison below decides between a fresh
// read and the cache. Display therefore changes shown_ only after this call.
void PhxBuiltInPane::LoadPicture(const DisplayKey& key) {
  PhxDrawPicture* made = nullptr;
  try {
    Progress progress(" ﾋﾞｭｰｱﾃﾞｰﾀ更新中...", 0);
    // The same photo with another rotation or file time is read anew.
    if (key.album == shown_.album && key.entry == shown_.entry)
      made = CreateCachedPhoto(*key.entry, false, false, nullptr, " ﾋﾞｭｰｱﾃﾞｰﾀ更新中...");
    else
      made = GetCachedPhoto(*key.entry, false, false, nullptr, " ﾋﾞｭｰｱﾃﾞｰﾀ更新中...");
  } catch (...) {
    // A failed load is not reported; the pane is left without a picture and paints just its
    // background.
    made = nullptr;
  }
  ReleasePicture();
  picture_ = made;
  ComputeDisplaySize();
  CentrePan();
}

void PhxBuiltInPane::Display(const DisplayKey& key, bool mayAsk) {
  // An unchanged key is a no-op, which makes the repeated calls from FollowTick cheap.
  if (key == shown_) return;
  bool reachable = key.HasPhoto() && IsEntryInCatalog(catalog_, key.album, key.entry);
  if (reachable) {
    // Entries of a reference album are checked one by one, those of other albums through the
    // album. mayAsk is false for the timer and true for ShowEntry.
    if (key.album->Kind() == kReferenceAlbum)
      reachable = key.entry->CheckReachable(mayAsk);
    else
      reachable = key.album->CheckReachable(mayAsk);
  }
  if (reachable)
    LoadPicture(key);
  else
    ReleasePicture();
  // The key is recorded even when the photo could not be reached or loaded. Otherwise the follow
  // timer would try it again at every due tick. The title likewise names the photo without a
  // picture.
  shown_ = key;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
  if (viewer_) viewer_->SetTitle(key.HasPhoto() ? key.name.c_str() : "");
}

// False means that the viewer may not act and nothing was changed. True does not promise a
// picture, since an unreachable photo also ends here.
bool PhxBuiltInPane::ShowEntry(PhxCategory* album, PhxItemInfo* entry) {
  if (!ViewerMayAct()) return false;
  StopTimer();
  {
    // The lock's scope closes before the timer is started again.
    PhxMonitoringLock lock;
    Display(DisplayKey::Of(album, entry), true);
  }
  StartTimer();
  return true;
}

void PhxBuiltInPane::Clear() {
  StopTimer();
  ReleasePicture();
  // With an empty key, a later request for the same photo differs from shown_ and is loaded again.
  shown_ = DisplayKey();
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
  if (viewer_) viewer_->SetTitle("");
  StartTimer();
}

// Only notes the photo; FollowTick shows it once the delay has passed. As each call restarts the
// delay, moving quickly through an album loads just the photo where the user pauses.
void PhxBuiltInPane::SetPending(PhxCategory* album, PhxItemInfo* entry) {
  StopTimer();
  pending_ = DisplayKey::Of(album, entry);
  StartTimer();
}

void PhxBuiltInPane::SetFollow(bool on) {
  StopTimer();
  // Set between stop and start because StartTimer reads it: switched off, the timer stays stopped.
  follow_ = on ? 1 : 0;
  StartTimer();
}

void PhxBuiltInPane::SetFit(bool on) {
  if ((fit_ != 0) == on) return;
  StopTimer();
  fit_ = on ? 1 : 0;
  if (picture_) {
    ComputeDisplaySize();
    CentrePan();
    if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
  }
  StartTimer();
}

// The mask tells which fields are valid; settings outside it keep their values. GetSettings reads
// the same mask to decide which fields to fill, so its caller must set it beforehand.
void PhxBuiltInPane::ApplySettings(const ViewerSettings& s) {
  if (s.mask & kViewerFit) SetFit(s.fit != 0);
  if (s.mask & kViewerFollow) SetFollow(s.follow != 0);
  if (s.mask & kViewerDelay) delay_ = s.delay;
  if (s.mask & kViewerLinked) linked_ = s.linked ? 1 : 0;
  if (s.mask & kViewerBackground) {
    backKind_ = s.backgroundKind;
    backColour_ = static_cast<COLORREF>(s.colour);
    wallpaper_ = s.wallpaper;
    if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
  }
  if ((s.mask & kViewerBarPosition) && viewer_) viewer_->SetBarPosition(s.barPosition);
}

void PhxBuiltInPane::GetSettings(ViewerSettings& s) const {
  if (s.mask & kViewerFit) s.fit = fit_;
  if (s.mask & kViewerFollow) s.follow = follow_;
  if (s.mask & kViewerDelay) s.delay = delay_;
  if (s.mask & kViewerLinked) s.linked = linked_;
  if (s.mask & kViewerBackground) {
    s.backgroundKind = backKind_;
    s.colour = static_cast<int32_t>(backColour_);
    s.wallpaper = wallpaper_;
  }
  if ((s.mask & kViewerBarPosition) && viewer_) s.barPosition = viewer_->IsBarAtBottom() ? 1 : 0;
}

// ---- panning ----------------------------------------------------------------------------------

void PhxBuiltInPane::ScrollBy(POINT& d) {
  RECT c{};
  if (HWindow) ::GetClientRect(HWindow, &c);
  int low, high;
  ViewerPanLimits(c.right, width_, low, high);
  d.x = ViewerClampOffset(pan_.x, d.x, low, high);
  ViewerPanLimits(c.bottom, height_, low, high);
  d.y = ViewerClampOffset(pan_.y, d.y, low, high);
  if (d.x == 0 && d.y == 0) return;
  // The pan and the window contents must move by the same amount, or the scrolled pixels would not
  // fit the strip painted afterwards.
  pan_.x += d.x;
  pan_.y += d.y;
  if (HWindow) {
    ::ScrollWindow(HWindow, d.x, d.y, nullptr, nullptr);
    ::UpdateWindow(HWindow);
  }
}

// Moves the picture so that its top left corner comes to q, as far as the limits allow. The origin
// shifts one for one with the pan: with c = 100, s = 300 and pan 150 the origin is -100, and q =
// -180 gives pan 70. A picture that fits ends up centred whatever q is.
void PhxBuiltInPane::AlignTo(POINT q) {
  const POINT o = Origin();
  pan_.x += q.x - o.x;
  pan_.y += q.y - o.y;
  RECT c{};
  if (HWindow) ::GetClientRect(HWindow, &c);
  int low, high;
  ViewerPanLimits(c.right, width_, low, high);
  pan_.x = std::clamp<LONG>(pan_.x, low, high);
  ViewerPanLimits(c.bottom, height_, low, high);
  pan_.y = std::clamp<LONG>(pan_.y, low, high);
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

LRESULT PhxBuiltInPane::EvSizeMsg(WPARAM, LPARAM) {
  DefaultProcessing();
  StopTimer();
  if (picture_) {
    if (fit_) {
      ComputeDisplaySize();
      CentrePan();
    } else {
      // At natural size the user's position is kept and only pulled back into the new range. If a
      // 300 pixel picture stands at pan 250 and the pane grows from 100 to 200, the range becomes
      // 100 to 200 and the pan is corrected by -50.
      RECT c;
      ::GetClientRect(HWindow, &c);
      int low, high;
      ViewerPanLimits(c.right, width_, low, high);
      pan_.x += ViewerClampOffset(pan_.x, 0, low, high);
      ViewerPanLimits(c.bottom, height_, low, high);
      pan_.y += ViewerClampOffset(pan_.y, 0, low, high);
    }
  }
  ::InvalidateRect(HWindow, nullptr, TRUE);
  StartTimer();
  return 0;
}

// ---- painting ---------------------------------------------------------------------------------

void PhxBuiltInPane::PaintBackground(HDC dc, const RECT& r) {
  const POINT o = picture_ ? Origin() : POINT{0, 0};
  PaintPaneBackgroundKind(dc, r, backKind_, backColour_, wallpaper_, o);
}

LRESULT PhxBuiltInPane::EvEraseMsg(WPARAM wp, LPARAM) {
  // While there is a picture, Paint fills the area around it. Erasing here as well would make the
  // background flash through before each blit.
  if (picture_) return 1;
  RECT r;
  ::GetClientRect(HWindow, &r);
  PaintBackground(reinterpret_cast<HDC>(wp), r);
  return 1;
}

void PhxBuiltInPane::Paint(TDC& dc, bool, TRect&) {
  HDC h = dc.GetHDC();
  RECT client;
  ::GetClientRect(HWindow, &client);
  if (!picture_) {
    PaintBackground(h, client);
    return;
  }
  const POINT o = Origin();
  const RECT dest{o.x, o.y, o.x + width_, o.y + height_};
  HPALETTE palette = catalog_ ? catalog_->ScreenPalette() : nullptr;
  // The palette belongs to the catalog and is selected as a background palette; the old one is put
  // back right after the blit.
  HPALETTE old = palette ? ::SelectPalette(h, palette, TRUE) : nullptr;
  if (palette) ::RealizePalette(h);
  const RECT source{0, 0, picture_->width, picture_->height};
  picture_->Blit(h, dest, source);
  if (old) ::SelectPalette(h, old, TRUE);
  // The picture's rectangle is cut out of the clipping region so that the background goes around
  // it and not over it. An empty region then means nothing is left to fill. RestoreDC brings the
  // old clipping back.
  const int saved = ::SaveDC(h);
  ::ExcludeClipRect(h, dest.left, dest.top, dest.right, dest.bottom);
  RECT box;
  if (::GetClipBox(h, &box) != NULLREGION) PaintBackground(h, client);
  ::RestoreDC(h, saved);
}

// ---- mouse, keys, menu --------------------------------------------------------------------------

LRESULT PhxBuiltInPane::EvLButtonDownMsg(WPARAM, LPARAM lp) {
  // A capture held by any window of the thread means that some mouse action is already running.
  if (::GetCapture()) return 0;
  ::SetFocus(HWindow);
  // The casts to short keep the sign; coordinates turn negative when the pointer leaves the window
  // during a drag.
  const POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
  RECT c;
  ::GetClientRect(HWindow, &c);
  const POINT o = Origin();
  const bool onPicture = picture_ && p.x >= o.x && p.x < o.x + width_ && p.y >= o.y && p.y < o.y + height_;
  if (onPicture && (width_ > c.right || height_ > c.bottom)) {
    // A drag starts only where the picture overhangs the pane. The timer stays off until the
    // button is released, so that following cannot swap the picture under the drag.
    StopTimer();
    ::SetCapture(HWindow);
    dragging_ = 1;
    anchor_ = p;
  }
  ::SendMessageA(HWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(HWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return 0;
}

LRESULT PhxBuiltInPane::EvMouseMoveMsg(WPARAM, LPARAM lp) {
  if (::GetCapture() != HWindow || !dragging_ || inScroll_) return 0;
  // Guards against a nested mouse message, since ScrollBy paints at once through UpdateWindow.
  inScroll_ = 1;
  const POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
  POINT d{p.x - anchor_.x, p.y - anchor_.y};
  ScrollBy(d);
  if (linked_ && partner_ && partner_->HWindow && ::IsWindow(partner_->HWindow)) partner_->ScrollBy(d);
  // The anchor follows the pointer even when the step was cut short, so the picture moves back as
  // soon as the pointer turns round.
  anchor_ = p;
  inScroll_ = 0;
  ::SendMessageA(HWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(HWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return 0;
}

LRESULT PhxBuiltInPane::EvLButtonUpMsg(WPARAM, LPARAM) {
  if (::GetCapture() == HWindow) {
    ::ReleaseCapture();
    // Cleared before the cursor message, which would otherwise be answered from the dragging
    // state.
    dragging_ = 0;
    ::SendMessageA(HWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(HWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    StartTimer();
  }
  dragging_ = 0;
  return 0;
}

LRESULT PhxBuiltInPane::EvSetCursorMsg(WPARAM wp, LPARAM lp) {
  // The tests run by priority: open menu, running drag, pane edge, movable picture, plain arrow.
  if (menuOpen_) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
  }
  const bool linkedLook = linked_ && PartnerShows();
  if (dragging_ && ::GetCapture() == HWindow) {
    ::SetCursor(linkedLook ? gLinkedDragging : gDragging);
    return TRUE;
  }
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(HWindow, &p);
  RECT c;
  ::GetClientRect(HWindow, &c);
  if (!::PtInRect(&c, p)) return DefWindowProc(WM_SETCURSOR, wp, lp);
  // The edge zones are 5 pixels wide: in a pane 400 wide, x from 0 to 4 is left and 395 to 399 is
  // right. In a corner the first match in array order wins, so left goes before top. An edge
  // without a cursor is passed over.
  const bool atEdge[4] = {p.x < c.left + 5, p.x >= c.right - 5, p.y < c.top + 5, p.y >= c.bottom - 5};
  for (int i = 0; i < 4; ++i)
    if (atEdge[i] && edges_[i]) {
      ::SetCursor(edges_[i]);
      return TRUE;
    }
  const POINT o = Origin();
  const bool onPicture = picture_ && p.x >= o.x && p.x < o.x + width_ && p.y >= o.y && p.y < o.y + height_;
  if (onPicture && (width_ > c.right || height_ > c.bottom))
    ::SetCursor(linkedLook ? gLinkedHover : gHover);
  else
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  return TRUE;
}

LRESULT PhxBuiltInPane::EvFocusMsg(WPARAM, LPARAM) {
  // The main frame's bars follow the focus at idle time.
  return DefaultProcessing();
}

LRESULT PhxBuiltInPane::EvKeyDownMsg(WPARAM wp, LPARAM lp) {
  DefaultProcessing();
  UINT command = 0;
  switch (wp) {
    case VK_RETURN: command = ::GetKeyState(VK_MENU) < 0 ? CM_ENTRY_INFORMATION : CM_OPEN_ENTRIES; break;
    case VK_LEFT: command = CM_VIEWER_PREVIOUS; break;
    case VK_RIGHT: command = CM_VIEWER_NEXT; break;
    case 'I': command = CM_ENTRY_INFORMATION; break;
    case 'K': command = CM_INPUT_KEYWORDS; break;
    case 'M': command = CM_EDIT_MEMO; break;
    default: break;
  }
  // The viewer window carries out these commands. They are posted, so this handler returns before
  // they run.
  if (command && viewer_ && viewer_->HWindow && ::IsWindow(viewer_->HWindow))
    ::PostMessageA(viewer_->HWindow, WM_COMMAND, command, 0);
  (void)lp;
  return 0;
}

LRESULT PhxBuiltInPane::EvContextMenuMsg(WPARAM, LPARAM lp) {
  if (::GetCapture() == HWindow) return 0;
  // Following pauses while the menu is open, so that the timer does not change the photo the menu
  // was prepared for.
  StopTimer();
  POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
  // Both halves are -1 when the menu is called from the keyboard. It then opens at the pointer if
  // that is over the pane, otherwise at the pane's top left corner.
  if (LOWORD(lp) == 0xFFFF && HIWORD(lp) == 0xFFFF) {
    RECT r;
    ::GetWindowRect(HWindow, &r);
    ::GetCursorPos(&p);
    if (!::PtInRect(&r, p)) p = POINT{r.left, r.top};
  }
  try {
    PhxMonitoringLock lock;
    HMENU menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(52));
    if (menu) {
      HMENU popup = ::GetSubMenu(menu, 0);
      PrepareViewerMenu(popup, shown_.HasPhoto(), LiveAlbum() && LiveAlbum()->Kind() == kReferenceAlbum);
      // Makes EvSetCursorMsg show the arrow while the menu is up; it must be reset on the
      // exception path too.
      menuOpen_ = 1;
      HWND main = GetMainWindowHandle();
      // The commands come back to this pane: the menu is tracked for the pane's own window
      // and each chosen item is sent here.
      const UINT chosen = ::TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, p.x, p.y, 0,
                                           main ? main : HWindow, nullptr);
      menuOpen_ = 0;
      ::DestroyMenu(menu);
      if (chosen) ::PostMessageA(HWindow, WM_COMMAND, chosen, 0);
    }
  } catch (...) {
    menuOpen_ = 0;
    ShowCaughtException(GetMainWindowHandle());
  }
  StartTimer();
  return 0;
}

// ---- commands -----------------------------------------------------------------------------------

void PhxBuiltInPane::CmFollow() { SetFollow(!follow_); }
void PhxBuiltInPane::CeFollow(TCommandEnabler& ce) {
  ce.Enable(true);
  ce.SetCheck(follow_ ? 1 : 0);
}

void PhxBuiltInPane::CmLinked() {
  linked_ = linked_ ? 0 : 1;
  ::PostMessageA(HWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(HWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}
void PhxBuiltInPane::CeLinked(TCommandEnabler& ce) {
  ce.Enable(PartnerShows());
  ce.SetCheck(linked_ ? 1 : 0);
}

void PhxBuiltInPane::CmFit() { SetFit(!fit_); }
void PhxBuiltInPane::CeFit(TCommandEnabler& ce) {
  ce.Enable(true);
  ce.SetCheck(fit_ ? 1 : 0);
}

void PhxBuiltInPane::CmFullScreen() {
  // Passed on under the same command id to the viewer window.
  if (viewer_ && viewer_->HWindow) ::PostMessageA(viewer_->HWindow, WM_COMMAND, CM_VIEWER_FULL_SCREEN, 0);
}

void PhxBuiltInPane::CmAlign() {
  StopTimer();
  // The partner is the one that moves: it takes over this pane's origin, while this picture stays
  // where it is.
  if (picture_ && partner_ && partner_->HWindow) partner_->AlignTo(Origin());
  StartTimer();
}
void PhxBuiltInPane::CeAlign(TCommandEnabler& ce) {
  bool ok = picture_ && partner_ && partner_->HWindow && ::IsWindow(partner_->HWindow) && partner_->HasPicture();
  if (ok) {
    RECT r;
    ::GetWindowRect(partner_->HWindow, &r);
    ok = !::IsRectEmpty(&r);
  }
  ce.Enable(ok);
}

void PhxBuiltInPane::CmDelete() {
  PhxItemInfo* entry = LiveEntry();
  // LiveEntry is tested first, because shown_.album may be dereferenced only once the catalog is
  // known to hold it.
  if (!entry || !(shown_.album->Capabilities() & kCanRemoveEntries)) return;
  StopTimer();
  PhxPane* pane = PhxPane::ForAlbum(shown_.album);
  const int index = pane ? pane->IndexOf(entry) : -1;
  // The photo is deleted only through an open album pane that lists it; without one the command
  // does nothing.
  if (index >= 0 && pane->HWindow) {
    ::SetFocus(pane->HWindow);
    int after = -1;
    // Picks the photo to focus afterwards, if the deleted one had the focus. Of five photos,
    // deleting index 2 keeps 2, where the next one moves up, and deleting index 4 goes to 3.
    // Deleting a sole photo gives -1, so none is chosen.
    if (index == pane->FocusIndex()) after = index + 1 < pane->Count() ? index : index - 1;
    // Deleting means what it means for the album's kind; the marks the user set in the
    // album pane stay (a reference album's removal marks the photo alone only while it runs).
    PhxCategory* album = shown_.album;
    if (DeletePhotoFromViewer(album, entry, GetMainWindowHandle())) {
      // The shell's question and the part's question pump messages: the album window may
      // have closed meanwhile.
      pane = PhxPane::ForAlbum(album);
      ReleasePicture();
      shown_ = DisplayKey();
      if (viewer_) viewer_->SetTitle("");
      ::InvalidateRect(HWindow, nullptr, TRUE);
      ::SetFocus(HWindow);
      // The count is read again because the index was worked out before the deletion.
      if (pane && after >= 0 && after < pane->Count()) {
        pane->GoToItem(pane->Entry(after));
        SetBuiltInViewerCurrent(pane, after);
      }
    }
  }
  StartTimer();
}
void PhxBuiltInPane::CeDelete(TCommandEnabler& ce) {
  ce.Enable(LiveEntry() && (shown_.album->Capabilities() & kCanRemoveEntries));
}

void PhxBuiltInPane::CmClose() { CloseBuiltInViewer(ViewerIndex()); }

void PhxBuiltInPane::EvCommandEnable(TCommandEnabler& ce) {
  TWindow::EvCommandEnable(ce);
  if (!ce.GetHandled() && ce.IsReceiver(HWindow) && viewer_) {
    // Commands missing from this pane's table are offered to the viewer. The receiver is changed
    // first, so that the viewer's window is the one the enabler names.
    ce.SetReceiver(viewer_->HWindow);
    viewer_->EvCommandEnable(ce);
  }
}

// ---- drop target --------------------------------------------------------------------------------

HRESULT PhxBuiltInPane::DragEnter(IDataObject* data, DWORD* effect) {
  dropTarget_->accept = false;
  const OfferedPhoto offer = ReadOffer(data);
  // Exactly one photo is accepted; an empty, refused or multiple selection shows the no-drop
  // effect.
  dropTarget_->accept = offer.count == 1;
  *effect = dropTarget_->accept ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return FAILED(offer.result) ? offer.result : S_OK;
}

HRESULT PhxBuiltInPane::DragOver(DWORD* effect) {
  *effect = dropTarget_->accept ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT PhxBuiltInPane::Drop(IDataObject* data, DWORD* effect) {
  // The block is read and checked anew, as the album pane may have closed since DragEnter.
  const OfferedPhoto offer = ReadOffer(data);
  *effect = DROPEFFECT_NONE;
  if (offer.count == 1 && offer.pane->HWindow && ::IsWindow(offer.pane->HWindow) && offer.pane->Album() &&
      offer.entry) {
    *effect = DROPEFFECT_COPY;
    // Following is switched off before the photo is shown; otherwise a later tick could replace it
    // with the album's focused photo or with pending_.
    SetFollow(false);
    ShowEntry(offer.pane->Album(), offer.entry);
  }
  return FAILED(offer.result) ? offer.result : S_OK;
}
