/*
 * Builds and runs the tool bar that doubles as the divider between two albums. BuildGadgets throws
 * away the old gadgets and makes the whole set anew for one direction; RebuildForDirection wraps
 * it, carrying the two names' text and enabled state across. SetAlbum fills one group's name and
 * marks that side as the enabled one. Clicks are sorted by the gadget under the pointer: buttons
 * keep the tool bar's own handling, names ask the host for focus, and the remaining area starts a
 * split drag, with CursorAt showing a move cursor for just that last case.
 */
#include "phx/controls/PhxSpaceSplitBar.h"

#include <string>

#include "phx/controls/BarDrawing.h"
#include "phx/controls/SplitBarGadgets.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/catalog/PhxCategory.h"
#include "albumbase/PhxException.h"
#include "phx/controls/PhxDesign.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxAppLink.h"
#include "platform/classlib/TCommCtrl.h"

namespace {

constexpr int kButtonCursor = 4, kHorizontalMoveCursor = 5, kVerticalMoveCursor = 6;

// Bitmaps by group and direction: {horizontal bar, vertical bar}.
struct ButtonPictures {
  int copy[2], move[2], hold[2];
};
constexpr ButtonPictures kFirstPictures{{440, 441}, {444, 445}, {453, 452}};
constexpr ButtonPictures kSecondPictures{{442, 443}, {446, 447}, {451, 454}};
// Added to a hold picture's number to get its second picture: the first group's 453 becomes 457 on
// a horizontal bar.
constexpr int kPressedOffset = 4;

HINSTANCE SplitBarProgramModule() { return ::GetModuleHandleA(nullptr); }

// The buttons' pictures: the design's own when it brings split-bar pictures.
HINSTANCE BarModule() {
  HINSTANCE design = PictureModule(kDesignSplitBarPictures);
  return design ? design : SplitBarProgramModule();
}

// A button of the design's picture, or of the program's own when the design lacks it.
template <class Make>
auto WithPicture(Make make) -> decltype(make(SplitBarProgramModule())) {
  // make may run twice: first with the design's module, then with the program's if that throws or
  // gives null. A failure of the second call is not caught here and reaches BuildGadgets.
  const HINSTANCE module = BarModule();
  decltype(make(module)) g = nullptr;
  if (module != SplitBarProgramModule()) {
    try {
      g = make(module);
    } catch (const std::exception&) {
      g = nullptr;
    }
  }
  if (!g) g = make(SplitBarProgramModule());
  g->AddOptions(PhxFlatButtonGadget::kRaisedAlways);
  return g;
}

PhxFlatButtonGadget* Button(int bitmap, int command) {
  return WithPicture([&](HINSTANCE m) { return new PhxFlatButtonGadget(bitmap, command, nullptr, kBarMaskColour, m); });
}

}  // namespace

DEFINE_RESPONSE_TABLE1(PhxSpaceSplitBar, PhxFlatToolBar)
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMoveMsg),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursorMsg),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
END_RESPONSE_TABLE;

PhxSpaceSplitBar::PhxSpaceSplitBar(TWindow* parent, SplitBarHost* host)
    : TWindow(parent, nullptr), PhxFlatToolBar(parent, 0, false), host_(host) {
  Attr.Id = 0;
  Attr.Style = WS_CHILD | WS_CLIPSIBLINGS;
  SetShrinkWrap(false, false);
  Margins = TGadget::TMargins(TGadget::TMargins::Pixels, 0, 0, 0, 0);
  BuildGadgets(false);
}

PhxSpaceSplitBar::~PhxSpaceSplitBar() { delete tooltip_; }

void PhxSpaceSplitBar::SetupWindow() {
  PhxFlatToolBar::SetupWindow();
  // Tooltips are optional: if making one fails, the exception stops here and the bar goes on
  // without them.
  try {
    tooltip_ = new TTooltip(this);
    tooltip_->Create();
    SetTooltip(tooltip_);
  } catch (...) {
    delete tooltip_;
    tooltip_ = nullptr;
  }
}

void PhxSpaceSplitBar::DeleteGadgets() {
  // Null entries are skipped, so this also works on the first build. Removing comes before
  // deleting, so the window keeps no pointer to a dead gadget, and the members are cleared so that
  // later comparisons and the cleanup in BuildGadgets find null.
  TGadget* all[] = {first_.copy, first_.move, first_.hold, first_.name, second_.copy, second_.move,
                    second_.hold, second_.name, collapse_, separator_, startLine_};
  for (TGadget* g : all) {
    if (!g) continue;
    Remove(*g);
    delete g;
  }
  first_ = SplitBarGroup();
  second_ = SplitBarGroup();
  collapse_ = nullptr;
  separator_ = nullptr;
  startLine_ = nullptr;
}

// The groups meet at the slanted piece with their names: on a horizontal bar the first
// group comes first along the bar, on a vertical bar the second.
void PhxSpaceSplitBar::BuildGadgets(bool vertical) {
  // Clears the members first, so in the handler below a pointer is either null or a gadget made in
  // this run. If making fails, the bar is left without gadgets, since the old ones are already
  // gone.
  DeleteGadgets();
  const int d = vertical ? 1 : 0;
  try {
    startLine_ = new PhxOneLineGadget(!vertical);
    first_.copy = Button(kFirstPictures.copy[d], CM_COPY_FIRST_TO_SECOND);
    first_.move = Button(kFirstPictures.move[d], CM_MOVE_FIRST_TO_SECOND);
    first_.hold = WithPicture([&](HINSTANCE m) {
      return new PhxBlackLineGadget(kFirstPictures.hold[d], CM_MAXIMISE_FIRST, kFirstPictures.hold[d] + kPressedOffset, m,
                                    !vertical);
    });
    first_.name = new PhxCategoryNameGadget(true, !vertical);
    collapse_ = WithPicture([&](HINSTANCE m) { return new PhxSplitGadget(vertical ? 449 : 448, CM_SLIM_SPLIT, m, !vertical); });
    second_.copy = Button(kSecondPictures.copy[d], CM_COPY_SECOND_TO_FIRST);
    second_.move = Button(kSecondPictures.move[d], CM_MOVE_SECOND_TO_FIRST);
    second_.hold = WithPicture([&](HINSTANCE m) {
      return new PhxSinkImageGadget(kSecondPictures.hold[d], CM_MAXIMISE_SECOND, kSecondPictures.hold[d] + kPressedOffset, m);
    });
    second_.name = new PhxCategoryNameGadget(false, !vertical);
    separator_ = new PhxPaddingGadget(!vertical);
  } catch (...) {
    // Whatever was made is deleted; none of it was inserted yet.
    TGadget* made[] = {startLine_, first_.copy, first_.move, first_.hold, first_.name, collapse_,
                       second_.copy, second_.move, second_.hold, second_.name, separator_};
    for (TGadget* g : made) delete g;
    first_ = SplitBarGroup();
    second_ = SplitBarGroup();
    collapse_ = nullptr;
    separator_ = nullptr;
    startLine_ = nullptr;
    throw;
  }
  const SplitBarGroup& lead = vertical ? second_ : first_;
  const SplitBarGroup& other = vertical ? first_ : second_;
  Insert(*startLine_);
  Insert(*collapse_);
  Insert(*lead.move);
  Insert(*lead.copy);
  Insert(*lead.hold);
  Insert(*lead.name);
  Insert(*separator_);
  Insert(*other.name);
  Insert(*other.move);
  Insert(*other.copy);
  Insert(*other.hold);
  vertical_ = vertical;
}

void PhxSpaceSplitBar::SetDirection(bool vertical) {
  if (vertical == vertical_) return;
  RebuildForDirection(vertical);
}

// Goes past the equality test in SetDirection, so the gadgets are made again even though the
// direction stays.
void PhxSpaceSplitBar::Rebuild() { RebuildForDirection(vertical_); }

void PhxSpaceSplitBar::RebuildForDirection(bool vertical) {
  ++rebuilds_;
  try {
    // Copies are taken because BuildGadgets deletes the name gadgets; afterwards names dangles,
    // and the new gadgets must be read from the members. Text is cut to 260 characters.
    std::string texts[2];
    bool enabled[2] = {true, true};
    PhxCategoryNameGadget* names[2] = {first_.name, second_.name};
    for (int i = 0; i < 2; ++i)
      if (names[i]) {
        texts[i] = std::string(names[i]->GetText()).substr(0, 260);
        enabled[i] = names[i]->GetEnabled();
      }
    BuildGadgets(vertical);
    PhxCategoryNameGadget* made[2] = {first_.name, second_.name};
    for (int i = 0; i < 2; ++i) {
      made[i]->SetText(texts[i].c_str());
      made[i]->SetEnabled(enabled[i]);
    }
    // BuildGadgets has already set vertical_, so this class's own SetDirection would return at
    // once; the qualified call reaches the base.
    TGadgetWindow::SetDirection(vertical ? Vertical : Horizontal);
    if (HWindow) LayoutSession();
  } catch (...) {
    ShowCaughtException();
    // Posted rather than sent, so the close is handled after this function has returned.
    if (HWND main = GetMainWindowHandle()) ::PostMessageA(main, WM_CLOSE, 0, 0);
  }
}

// Enabling one name and disabling the other happens for a null album too, so the side set last is
// the enabled one.
void PhxSpaceSplitBar::SetAlbum(bool first, PhxCategory* album) {
  PhxCategoryNameGadget* own = first ? first_.name : second_.name;
  PhxCategoryNameGadget* other = first ? second_.name : first_.name;
  if (own) {
    own->SetEnabled(true);
    if (album) {
      const AlbumRecord& r = album->Record();
      // facts holds a pointer into this string, so it must live until the SetAlbum call below has
      // returned.
      const std::string name = album->Name();
      const CategoryNameFacts facts{r.iconNumber, r.kind, r.subKind, r.flags, album->Location().DriveType(),
                                    name.c_str()};
      own->SetAlbum(&facts);
    } else {
      own->SetAlbum(nullptr);
    }
  }
  if (other) other->SetEnabled(false);
  if (HWindow) LayoutSession();
}

void PhxSpaceSplitBar::SetFirstAlbum(PhxCategory* album) { SetAlbum(true, album); }
void PhxSpaceSplitBar::SetSecondAlbum(PhxCategory* album) { SetAlbum(false, album); }

bool PhxSpaceSplitBar::IsGroupButton(TGadget* g) const {
  // The test of g matters: the members are null while no gadgets exist, and a null g from an empty
  // spot would equal them.
  return g && (g == first_.copy || g == first_.move || g == first_.hold || g == second_.copy ||
               g == second_.move || g == second_.hold);
}

bool PhxSpaceSplitBar::IsGroupGadget(TGadget* g) const {
  return g && (IsGroupButton(g) || g == first_.name || g == second_.name);
}

int PhxSpaceSplitBar::NamePlace(TGadget* g) const {
  if (g && g == first_.name) return 0;
  if (g && g == second_.name) return 1;
  return -1;
}

int PhxSpaceSplitBar::CursorAt(const TPoint& p) const {
  TGadget* g = GadgetFromPoint(p);
  if (g && (IsGroupGadget(g) || g == collapse_)) return kButtonCursor;
  return vertical_ ? kVerticalMoveCursor : kHorizontalMoveCursor;
}

// The layout decides first, then the main window; the bar's own default only without a
// parent.
void PhxSpaceSplitBar::EvCommandEnable(TCommandEnabler& ce) {
  TWindow* parent = GetParentO();
  if (parent && parent->HWindow) {
    ce.SetHandled(false);
    parent->EvCommandEnable(ce);
    return;
  }
  PhxFlatToolBar::EvCommandEnable(ce);
}

LRESULT PhxSpaceSplitBar::EvMouseMoveMsg(WPARAM wp, LPARAM lp) {
  // The response table sends this message here, so the gadget window's own mouse tracking has to
  // be called by hand.
  TGadgetWindow::EvMouseMove((UINT)wp, TPoint((short)LOWORD(lp), (short)HIWORD(lp)));
  SendMessage(WM_SETCURSOR, (WPARAM)HWindow, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return 0;
}

LRESULT PhxSpaceSplitBar::EvSetCursorMsg(WPARAM, LPARAM) {
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(HWindow, &p);
  ::SetCursor(::LoadCursorA(SplitBarProgramModule(), MAKEINTRESOURCEA(CursorAt(TPoint(p.x, p.y)))));
  return TRUE;
}

LRESULT PhxSpaceSplitBar::EvLButtonDownMsg(WPARAM wp, LPARAM lp) {
  const TPoint p((short)LOWORD(lp), (short)HIWORD(lp));
  TGadget* g = GadgetFromPoint(p);
  // The collapse piece is named separately because IsGroupButton leaves it out. The start line,
  // the separator and the bare bar fall through to the drag; without a host, those clicks and
  // clicks on names do nothing.
  if (g && (IsGroupButton(g) || g == collapse_)) {
    TGadgetWindow::EvLButtonDown((UINT)wp, p);
    return 0;
  }
  const int place = NamePlace(g);
  if (place >= 0) {
    if (host_) host_->FocusPlace(place);
    return 0;
  }
  if (host_) host_->BeginSplitDrag(vertical_);
  return 0;
}

LRESULT PhxSpaceSplitBar::EvEraseMsg(WPARAM wp, LPARAM) {
  RECT r;
  ::GetClientRect(HWindow, &r);
  PaintPaneBackground((HDC)wp, r, MainWindowOffset(HWindow));
  // A nonzero answer tells Windows the background is done, so it is not erased again.
  return 1;
}
