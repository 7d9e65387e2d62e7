/*
 * Builds the two-page option panel for the text tools and carries values between its controls and
 * the shared text settings. LetterTool owns the tab strip and a single page at a time, either
 * BasicLetterTool or DetailLetterTool. A page fills its controls from the settings with loading_
 * set, and its EvCommand writes user changes back. Most changes then reach the text tool through
 * LetterTool::Schedule and a timer that ends in FirePending, while a new size goes there directly.
 * In the other direction the text tools call the hooks registered at the end, which look up the
 * open panel and refresh it.
 */
#include "rtx/toolwindows/palettes/TextPanel.h"
#include "rtx/toolwindows/palettes/SymbolWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TGadgetWindow.h"
#include "rtx/controls/RButton.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/LayerList.h"
#include "rtx/text/FontChooser.h"
#include "rtx/files/TextObject.h"
#include "rtx/text/tools/LetterLineGet.h"
#include "rtx/text/tools/TextToolNotices.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/EditState.h"

namespace {

// The page the panel opens with, for the run of the program.
int gLetterPage = 0;

// Indexed by button id minus kLetterBold, so the order must match the ids: kLetterShadow is 5546,
// 5546 - 5544 = 2, and entry 2 is kTextShadow.
constexpr uint16_t kLetterStyleBits[5] = {kTextBold, kTextItalic, kTextShadow, kTextOutline, kTextBorder};

// A row of five picture buttons (the bitmap of each has the button's id). Their commands go
// to the page that holds the row, and the page alone decides which can be used: the idle
// pass asks the row, never the frame, which knows none of these ids.
class LetterButtonRow : public TToolBox {
 public:
  LetterButtonRow(TWindow* page, int x, int y, int firstId, TButtonGadget::TType type,
                  std::function<bool(int)> usable)
      : TWindow(page, nullptr), TToolBox(page, 5, 1, Horizontal), usable_(std::move(usable)) {
    Attr.X = x;
    Attr.Y = y;
    for (int i = 0; i < 5; ++i) {
      // The unique_ptr holds the gadget only until Insert has taken it; release then leaves it to
      // the row, so it is not deleted twice.
      std::unique_ptr<TButtonGadget> g(new TButtonGadget(TResId(firstId + i), firstId + i, type, true));
      Insert(*g);
      g.release();
    }
  }
  const char* GetClassName() override { return "RtxLetterButtons"; }
  void EvCommandEnable(TCommandEnabler& ce) override {
    ce.Enable(usable_(int(ce.GetId())));
  }
  TButtonGadget* Button(int id) const { return dynamic_cast<TButtonGadget*>(GadgetWithId(id)); }
  // Changes only the picture of the button; the setting behind it is left alone. An id without a
  // button is ignored.
  void Show(int id, bool down) {
    if (TButtonGadget* b = Button(id)) b->SetButtonState(down ? TButtonGadget::Down : TButtonGadget::Up);
  }
  bool Down(int id) const {
    TButtonGadget* b = Button(id);
    return b && b->GetButtonState() == TButtonGadget::Down;
  }
  // Follows the page's rule at once (the idle pass only keeps it so).
  void Follow() {
    // Enables or disables each gadget right after the state behind usable_ has changed, without
    // waiting for idle time.
    for (TGadget* g = FirstGadget(); g; g = NextGadget(*g)) g->SetEnabled(usable_(g->GetId()));
  }

 private:
  std::function<bool(int)> usable_;
};

// The header knows the rows only as TGadgetWindow. The unchecked cast holds because styles_ and
// aligns_ are both created as LetterButtonRow; a row of another class must not be passed here.
LetterButtonRow* Row(TGadgetWindow* w) { return static_cast<LetterButtonRow*>(w); }

// The box-text tool is the current text tool (it takes no symbols and keeps no per-character
// attributes).
bool LetterBoxCurrent() {
  // A running text tool decides by its id. With any other tool the stored option tells which kind
  // of text is meant.
  if (ToolEvents.toolId == kBoxTextTool) return true;
  if (ToolEvents.toolId == kLineTextTool) return false;
  return (TextOptions.Get() & kTextOptBoxText) != 0;
}
bool LetterVertical() { return TextLayoutMode.Get() == 3 || TextLayoutMode.Get() == 4; }
// False when there is no picture, so callers treat "no picture" like one with more than one bit.
bool LetterOneBit() { return gCurrentPicture && gCurrentPicture->bits == 1; }

// The border needs a full-colour or grey picture, the shadow any picture but a 1-bit one.
bool LetterStyleUsable(int id) {
  // Border and shadow must be tested before the general id range, which contains them both.
  // Without a picture the border is refused but the shadow is allowed.
  if (id == kLetterBorder) return gCurrentPicture && CurrentPictureFullColour();
  if (id == kLetterShadow) return !LetterOneBit();
  return id >= kLetterBold && id <= kLetterBorder;
}

void LetterEnable(TWindow* w, bool on) {
  if (w && w->GetHandle()) ::EnableWindow(w->GetHandle(), on);
}
void LetterCheck(TCheckBox* box, bool on) {
  if (box && box->GetHandle()) box->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}
bool LetterChecked(TCheckBox* box) { return box && box->GetHandle() && box->IsChecked(); }

// Points straight into the settings block, at a field of kFaceSlotSize bytes. Readers limit the
// length themselves and do not count on a terminating zero.
char* LetterFaceSlot(int offset) { return reinterpret_cast<char*>(ProgramSettings + offset); }

// Whether a committed text could become a layer now: no layer lifted, a 24-bit or grey
// picture with a current layer, the full menu.
bool LetterNewLayerPossible() {
  vdatadef* p = gCurrentPicture;
  if (!p || LayerLifted || MenuMode() != 2) return false;
  if (p->bits != 24 && !(p->flags & kPictGrey)) return false;
  VDefLayerList* list = LayerListOf(p);
  return list && list->Current();
}

// Null when no option panel is open or the open one belongs to another kind of tool; the hooks
// below then do nothing.
LetterTool* TheLetterPanel() { return dynamic_cast<LetterTool*>(TheOptionPanel()); }

void LetterHookRefresh() {
  if (LetterTool* panel = TheLetterPanel()) panel->RefreshForTool();
}
void LetterHookSpacing() {
  if (LetterTool* panel = TheLetterPanel())
    if (panel->Detail() && panel->Detail()->GetHandle()) panel->Detail()->ShowSpacing();
}
// Any nonzero value locks the alignment buttons, zero frees them. Nothing needs remembering while
// the detail page is closed, because its SetupWindow works out the lock again.
void LetterHookPresence(int32_t hasText) {
  if (LetterTool* panel = TheLetterPanel())
    if (panel->Detail() && panel->Detail()->GetHandle()) panel->Detail()->EnableAlignment(hasText == 0);
}

SubToolBase* MakeLetterTool(int) { return new LetterTool; }

}  // namespace

// Relies on kLetterMenuSizes being in ascending order. Size 22 passes 8, 12, 16 and 20 and stops
// at 24, index 4.
int LetterSizeMenuIndex(int size) {
  for (int i = 0; i < 20; ++i)
    if (kLetterMenuSizes[i] >= size) return i;
  return 19;
}

int LetterPanelPage() { return gLetterPage; }

// ---- "ﾌｫﾝﾄ・ｻｲｽﾞ" ----

BasicLetterTool::BasicLetterTool(TWindow* panel) : PanelPage(panel, 5776, 200, 217) {
  Attr.Y = 22;
  new TStatic(this, -1, "和文", 8, 1, 24, 12);
  japanese_ = new RButton(this, kLetterJapaneseFace, "", 44, 1, 146, 19);
  new TStatic(this, -1, "欧文", 8, 26, 24, 12);
  western_ = new RButton(this, kLetterWesternFace, "", 44, 26, 146, 19);
  new TStatic(this, -1, "ｻｲｽﾞ", 8, 51, 28, 12);
  size_ = new RNumEdit(this, kLetterSizeEdit, 44, 51, 34, 17);
  size_->Attr.Style |= ES_NUMBER;
  sizeMenu_ = new TButton(this, kLetterSizeMenu, "▼", 79, 51, 16, 17);
  symbols_ = new TButton(this, kLetterSymbols, "記号...", 140, 51, 50, 19);
  noWestern_ = new TCheckBox(this, kLetterNoWesternFace, "欧文ﾌｫﾝﾄを使わない", 8, 76, 126, 14);
  antialias_ = new TCheckBox(this, kLetterAntialias, "ｱﾝﾁｴｲﾘｱｽ", 8, 96, 78, 14);
  newLayer_ = new TCheckBox(this, kLetterNewLayer, "新規ﾚｲﾔｰ", 100, 96, 88, 14);
  // The five style toggles in one row, each a picture button that stays in.
  styles_ = new LetterButtonRow(this, 12, 119, kLetterBold, TButtonGadget::NonExclusive, LetterStyleUsable);
  followCaret_ = new TCheckBox(this, kLetterFollowCaret, "前文字の設定を引き継ぐ", 8, 147, 150, 14);
  // Taken before SetupWindow can change the write modes. The destructor and ApplyWriteModes both
  // go back to this value, so it must hold the state from before the page interfered.
  savedWriteModes_ = GetWriteModeAvailability();
}

BasicLetterTool::~BasicLetterTool() {
  // The restriction on write modes lasts only as long as this page, so switching to the other tab
  // also lifts it.
  SetWriteModeAvailability(savedWriteModes_);
  // The next page lists the faces installed by then.
  FreeInstalledFontList();
}

void BasicLetterTool::SetupWindow() {
  PanelPage::SetupWindow();
  // While loading_ is set, EvCommand does not take notices caused by filling the controls for user
  // input, which would write settings back and schedule the tool.
  loading_ = true;
  notify = false;
  {
    ScopedGetDC dc(nullptr);
    GetInstalledFontList(dc.Get());
  }
  // Sizes are stored as 8..999, the range of the size menu; a wider value would wrap in the
  // 16-bit setting or reach the rasteriser beyond what a stored character can hold.
  size_->SetRange(kTextMinSize, kTextMaxSize);
  size_->SetClamp(true);
  size_->SendMessage(EM_LIMITTEXT, 5, 0);
  ShowSettings();
  // The new-layer option may already be on from earlier, so the write modes have to be matched to
  // it on opening and not only on a click.
  ApplyWriteModes((TextOptions.Get() & kTextOptNewLayer) != 0);
  loading_ = false;
  notify = true;
}

// Copies settings to controls and never the other way. Callers set loading_ around it.
void BasicLetterTool::ShowSettings() {
  const uint16_t style = TextStyleFlags.Get();
  for (int i = 0; i < 5; ++i) Row(styles_)->Show(kLetterBold + i, (style & kLetterStyleBits[i]) != 0);
  // The border button is shown up where the picture cannot take a border, while the bit in the
  // style setting stays and shows again with a suitable picture.
  if (gCurrentPicture && !CurrentPictureFullColour()) Row(styles_)->Show(kLetterBorder, false);
  LetterCheck(antialias_, TextOptions.Get() & kTextOptAntialias);
  LetterCheck(newLayer_, TextOptions.Get() & kTextOptNewLayer);
  LetterCheck(followCaret_, TextOptions.Get() & kTextOptCaretTakesAttributes);
  LetterCheck(noWestern_, TextFontOptions.Get() & 0x10);
  size_->SetValue(std::clamp<int>(TextSize.Get(), kTextMinSize, kTextMaxSize));
  // The extra byte stays zero and ends a name that fills its whole slot. The second copy
  // overwrites all kFaceSlotSize bytes, so nothing of the Japanese name is left in the Western
  // one.
  char name[kFaceSlotSize + 1] = {};
  std::memcpy(name, LetterFaceSlot(kJapaneseFaceOffset), kFaceSlotSize);
  japanese_->SetWindowText(name);
  std::memcpy(name, LetterFaceSlot(kWesternFaceOffset), kFaceSlotSize);
  western_->SetWindowText(name);
  // The Western face can be chosen only in horizontal writing and while option bit 0x10, the "no
  // Western face" box, is clear.
  LetterEnable(western_, !LetterVertical() && !(TextFontOptions.Get() & 0x10));
  LetterEnable(followCaret_, !LetterBoxCurrent());
  EnableSymbols();
  EnableForPicture();
}

// A symbol window left open from line text is closed as soon as box text is current, since that
// tool takes no symbols.
void BasicLetterTool::EnableSymbols() {
  LetterEnable(symbols_, !LetterBoxCurrent() && SymbolWindowAvailable());
  if (LetterBoxCurrent()) CloseSymbolWindow();
}

void BasicLetterTool::EnableForPicture() {
  const bool full = gCurrentPicture && CurrentPictureFullColour();
  Row(styles_)->Follow();
  LetterEnable(antialias_, full);
  LetterEnable(newLayer_, LetterNewLayerPossible());
}

void BasicLetterTool::Refresh() {
  loading_ = true;
  ShowSettings();
  loading_ = false;
}

void BasicLetterTool::RefreshForTool() {
  loading_ = true;
  ShowSettings();
  ApplyNewLayerRule();
  loading_ = false;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

void BasicLetterTool::ApplyNewLayerRule() { LetterEnable(newLayer_, LetterNewLayerPossible()); }

// With text becoming a layer no write mode applies; without, the drawing modes come back
// except drawing through the mask, which a text never does.
void BasicLetterTool::ApplyWriteModes(bool newLayer) {
  if (newLayer) {
    SetWriteModeAvailability(0);
  } else {
    // The full saved set is restored first and mode 130 taken out afterwards; the other way round
    // the restore would bring 130 back.
    SetWriteModeAvailability(savedWriteModes_);
    SetWriteModeAvailable(130, false);
    // The current mode could be the one just disabled, so the selection moves on to 131.
    if (WriteModeOfCharacter(WriteModeKey.Get()) == 130) SelectWriteModeCommand(131);
  }
}

// Clamps first, so 5 becomes 8 and 1200 becomes 999. A size from the edit box counts only when it
// differs from the setting, whereas a menu choice is shown in the box and applied even when it is
// the same. The tool is told at once, without the timer.
void BasicLetterTool::TakeSize(int size, bool fromMenu) {
  size = std::clamp(size, int(kTextMinSize), int(kTextMaxSize));
  if (fromMenu) size_->SetValue(size);
  if (size != TextSize.Get() || fromMenu) {
    TextSize.Set(uint16_t(size));
    ToolApplyTextStyleNoCaret();
  }
}

// The menu returns no value here: the choice arrives as a WM_COMMAND without a control handle and
// is picked up by the first branch of EvCommand.
void BasicLetterTool::ShowSizeMenu() {
  ScopedMenu menu(::CreatePopupMenu());
  for (int i = 0; i < 20; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d", kLetterMenuSizes[i]);
    ::AppendMenuA(menu.Get(), MF_STRING, kLetterSizeCommand + i, text);
  }
  RECT r{};
  ::GetWindowRect(sizeMenu_->GetHandle(), &r);
  // The current size lies under the button.
  const int item = ::GetSystemMetrics(SM_CYMENU);
  // Moves the menu up by one row for each entry above the current one. With size 24 (index 4),
  // rows of 20 pixels and the button at 500, the top lies at 500 - 80 = 420.
  int top = r.top - LetterSizeMenuIndex(TextSize.Get()) * item;
  const int screen = ::GetSystemMetrics(SM_CYSCREEN);
  // Keeps all 20 rows on the screen where they fit. The inner max stops the upper limit from
  // falling below 0 on a low screen, since std::clamp needs its limits in order.
  top = std::clamp(top, 0, std::max(0, screen - 20 * item));
  ::TrackPopupMenu(menu.Get(), TPM_CENTERALIGN | TPM_LEFTBUTTON, (r.left + r.right) / 2, top, 0, HWindow, nullptr);
}

void BasicLetterTool::ChooseFace(bool japanese) {
  char name[33] = {};
  char* slot = LetterFaceSlot(japanese ? kJapaneseFaceOffset : kWesternFaceOffset);
  // At most 32 characters go into the zeroed 33-byte buffer, so the name is always terminated for
  // the chooser.
  std::memcpy(name, slot, std::min<size_t>(strnlen(slot, kFaceSlotSize), 32));
  bool trueTypeOnly = (TextFontOptions.Get() & 0x08) != 0;
  ScopedGetDC dc(nullptr);
  uint8_t flags = 0;
  const int32_t answer = ChooseFontOfKind(::GetAncestor(HWindow, GA_ROOT), japanese ? 0 : 1,
                                          GetInstalledFontList(dc.Get()), name, (japanese ? japanese_ : western_)->GetHandle(),
                                          &trueTypeOnly, &flags);
  // Stored before the answer is looked at, so the TrueType-only choice survives even when no face
  // was picked.
  TextFontOptions.Set(uint8_t(trueTypeOnly ? TextFontOptions.Get() | 0x08 : TextFontOptions.Get() & ~0x08));
  if (answer != 1) return;
  // Clearing the slot removes the tail of a longer former name, and copying at most kFaceSlotSize
  // - 1 bytes keeps a zero at its end.
  std::memset(slot, 0, kFaceSlotSize);
  std::memcpy(slot, name, strnlen(name, kFaceSlotSize - 1));
  (japanese ? japanese_ : western_)->SetWindowText(name);
  // Each face has its own bit in the font options. Only that bit is taken over from the chooser's
  // flags, so choosing one face leaves the other's bit alone.
  const uint8_t bit = japanese ? 0x20 : 0x80;
  TextFontOptions.Set(uint8_t((TextFontOptions.Get() & ~bit) | (flags & bit)));
  if (auto* panel = dynamic_cast<LetterTool*>(Parent)) panel->Schedule(kLetterApplyStyle);
}

LRESULT BasicLetterTool::EvCommand(UINT id, HWND control, UINT notifyCode) {
  auto* panel = dynamic_cast<LetterTool*>(Parent);
  // Menu entries and row buttons come without a control handle, child controls with one. That is
  // why these two groups are handled before the test on control further down.
  if (!control && int(id) >= kLetterSizeCommand && int(id) < kLetterSizeCommand + 20) {
    TakeSize(kLetterMenuSizes[id - kLetterSizeCommand], true);
    return 0;
  }
  // A style toggle of the row: the button has already turned to its new state.
  if (!control && int(id) >= kLetterBold && int(id) <= kLetterBorder) {
    // The rule is asked again here, so a command for a style the picture cannot take changes no
    // setting.
    if (loading_ || !panel || !LetterStyleUsable(int(id))) return 0;
    const int i = int(id) - kLetterBold;
    uint16_t style = TextStyleFlags.Get();
    style = Row(styles_)->Down(int(id)) ? uint16_t(style | kLetterStyleBits[i]) : uint16_t(style & ~kLetterStyleBits[i]);
    TextStyleFlags.Set(style);
    panel->Schedule(kLetterApplyStyle);
    if (id == kLetterShadow && panel->Detail() && panel->Detail()->GetHandle()) panel->Detail()->Refresh();
    return 0;
  }
  if (loading_ || !control || !panel) return PanelPage::EvCommand(id, control, notifyCode);
  if (id == kLetterSizeEdit) {
    if (notifyCode == 400) TakeSize(size_->GetValue(), false);
    return PanelPage::EvCommand(id, control, notifyCode);
  }
  if (notifyCode != BN_CLICKED) return PanelPage::EvCommand(id, control, notifyCode);
  switch (id) {
    case kLetterJapaneseFace:
    case kLetterWesternFace:
      ChooseFace(id == kLetterJapaneseFace);
      return 0;
    case kLetterSizeMenu:
      ShowSizeMenu();
      return 0;
    case kLetterSymbols:
      OpenSymbolWindow();
      return 0;
    case kLetterNoWesternFace:
      TextFontOptions.Set(uint8_t(LetterChecked(noWestern_) ? TextFontOptions.Get() | 0x10 : TextFontOptions.Get() & ~0x10));
      LetterEnable(western_, !LetterVertical() && !LetterChecked(noWestern_));
      panel->Schedule(kLetterApplyStyle);
      return 0;
    case kLetterAntialias:
      TextOptions.Set(uint8_t(LetterChecked(antialias_) ? TextOptions.Get() | kTextOptAntialias : TextOptions.Get() & ~kTextOptAntialias));
      panel->Schedule(kLetterApplyStyle);
      return 0;
    case kLetterFollowCaret:
      // Only stored: unlike its neighbours, this option schedules no notice to the tool.
      TextOptions.Set(uint8_t(LetterChecked(followCaret_) ? TextOptions.Get() | kTextOptCaretTakesAttributes
                                                    : TextOptions.Get() & ~kTextOptCaretTakesAttributes));
      return 0;
    case kLetterNewLayer:
      TextOptions.Set(uint8_t(LetterChecked(newLayer_) ? TextOptions.Get() | kTextOptNewLayer : TextOptions.Get() & ~kTextOptNewLayer));
      // The write modes depend on this box and must change together with it.
      ApplyWriteModes(LetterChecked(newLayer_));
      InvalidatePictRect(nullptr);
      return 0;
    default:
      return PanelPage::EvCommand(id, control, notifyCode);
  }
}

// ---- "字間・影" ----

DetailLetterTool::DetailLetterTool(TWindow* panel) : PanelPage(panel, 5777, 198, 217) {
  Attr.Y = 22;
  new TStatic(this, -1, "間隔", 8, 4, 24, 12);
  new TStatic(this, -1, "字間", 76, 4, 24, 12);
  // MakeEdit also uses the id after the one given, for the arrows, so ids passed to it need a free
  // successor: 5562 for this edit, 5563 for its arrows.
  charSpacing_ = MakeEdit(kLetterCharSpacing, 118, 4, -80, 500, "ﾄﾞｯﾄ");
  new TStatic(this, -1, "行間", 76, 27, 24, 12);
  lineSpacing_ = MakeEdit(kLetterLineSpacing, 118, 27, -80, 255, "ﾄﾞｯﾄ");
  new TStatic(this, -1, "行揃え", 8, 50, 36, 12);
  // Five exclusive picture buttons: left, centred, right, and in vertical writing bottom and top.
  aligns_ = new LetterButtonRow(this, 56, 50, kLetterAlignFirst, TButtonGadget::Exclusive, [this](int id) {
    return alignOn_ && id >= kLetterAlignFirst && id < kLetterAlignFirst + 5;
  });
  new TStatic(this, -1, "影の位置", 8, 75, 48, 12);
  direction_[0] = new TRadioButton(this, kLetterShadowAbove, "上", 32, 91, 36, 14);
  direction_[1] = new TRadioButton(this, kLetterShadowBelow, "下", 72, 91, 36, 14);
  direction_[2] = new TRadioButton(this, kLetterShadowLeft, "左", 32, 114, 36, 14);
  direction_[3] = new TRadioButton(this, kLetterShadowRight, "右", 72, 114, 36, 14);
  // WS_GROUP starts a new radio group at "up" and at "left". Without the second one all four
  // buttons would exclude each other and the two directions could not be set independently.
  direction_[0]->Attr.Style |= WS_GROUP;
  direction_[2]->Attr.Style |= WS_GROUP;
  shadowDown_ = MakeEdit(kLetterShadowDown, 118, 91, 0, 127, "ﾄﾞｯﾄ");
  shadowAcross_ = MakeEdit(kLetterShadowAcross, 118, 114, 0, 127, "ﾄﾞｯﾄ");
  new TStatic(this, -1, "影の濃さ", 51, 137, 48, 12);
  density_ = MakeEdit(kLetterShadowDensity, 118, 137, 0, 100, "%");
  transparent_ = new TCheckBox(this, kLetterTransparent, "透明", 8, 160, 42, 14);
  slider_ = new RHSlider(this, kLetterTransparencySlider, 54, 160, 60, 17);
  transparency_ = MakeEdit(kLetterTransparency, 118, 160, 0, 100, "%");
  transparency_->AttachSlider(slider_);
}

RNumEdit* DetailLetterTool::MakeEdit(int id, int x, int y, int minimum, int maximum, const char* unit) {
  auto* edit = new RNumEdit(this, id, x, y, 30, 17);
  edit->SetRange(minimum, maximum);
  edit->SetClamp(true);
  auto* upDown = new TUpDown(this, id + 1, x + 30, y, 9, 17, edit, minimum, maximum);
  // With UDS_ALIGNRIGHT the arrows would attach themselves to the edit and take width from it;
  // without it they stay at the position given, just right of the edit.
  upDown->Attr.Style &= ~UDS_ALIGNRIGHT;
  edit->AttachUpDown(upDown);
  new TStatic(this, -1, unit, x + 42, y + 2, 30, 12);
  return edit;
}

void DetailLetterTool::SetupWindow() {
  PanelPage::SetupWindow();
  loading_ = true;
  notify = false;
  slider_->SetRange(0, 100);
  // The density arrows move in steps of 5 from the first moment, so one click takes 50 to 55.
  if (HWND upDown = ::GetDlgItem(HWindow, kLetterShadowDensity + 1)) {
    UDACCEL step{0, 5};
    ::SendMessageA(upDown, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
  }
  SettleNumberEdits(HWindow);
  ShowSettings();
  // Alignment is locked for line text once some text has been entered or a layer is lifted; box
  // text is never locked here.
  const bool locked = !LetterBoxCurrent() && (LineToolTextLength() > 0 || LayerLifted);
  EnableAlignment(!locked);
  loading_ = false;
  notify = true;
}

// Called from the hook and also from within ShowSettings. Restoring the former loading_ value, not
// plain false, keeps the guard up for the controls ShowSettings fills afterwards.
void DetailLetterTool::ShowSpacing() {
  const bool was = loading_;
  loading_ = true;
  charSpacing_->SetValue(TextCharSpacing.Get());
  lineSpacing_->SetValue(TextLineSpacing.Get());
  loading_ = was;
}

void DetailLetterTool::ShowSettings() {
  ShowSpacing();
  // The low 7 bits hold the opacity in percent, and bit 0x80 means transparency is switched off. A
  // stored 0x46 (70) shows 30% with the box ticked; 0xE4 shows 0% with the box clear.
  const uint8_t opacity = TextOpacity.Get();
  transparency_->SetValue(100 - std::min(opacity & 0x7F, 100));
  slider_->SetPosition(100 - std::min(opacity & 0x7F, 100));
  density_->SetValue(std::min<int>(TextShadowOpacity.Get(), 100));
  // Each shadow offset holds its distance in the low 7 bits and its direction in bit 0x80, set for
  // up or left. A stored 0x85 in the vertical offset is 5 dots upwards.
  shadowDown_->SetValue(TextShadowDy.Get() & 0x7F);
  shadowAcross_->SetValue(TextShadowDx.Get() & 0x7F);
  LetterCheck(direction_[0], TextShadowDy.Get() & 0x80);
  LetterCheck(direction_[1], !(TextShadowDy.Get() & 0x80));
  LetterCheck(direction_[2], TextShadowDx.Get() & 0x80);
  LetterCheck(direction_[3], !(TextShadowDx.Get() & 0x80));
  LetterCheck(transparent_, !(opacity & 0x80));
  // A stored mode beyond the five buttons is shown as mode 0, so one button is always down; the
  // setting itself is not corrected.
  const int mode = TextLayoutMode.Get() > 4 ? 0 : TextLayoutMode.Get();
  for (int i = 0; i < 5; ++i) Row(aligns_)->Show(kLetterAlignFirst + i, i == mode);
  EnableShadow();
  // Has to follow the LetterCheck of transparent_, because it reads the state of that box from the
  // control.
  EnableTransparency();
}

void DetailLetterTool::EnableShadow() {
  const bool shadow = (TextStyleFlags.Get() & kTextShadow) && !LetterOneBit();
  // Runs over the ids 5568 to 5575: four direction buttons, two distance edits and the arrows of
  // each. It depends on these ids staying consecutive.
  for (int id = kLetterShadowAbove; id <= kLetterShadowAcross + 1; ++id) ::EnableWindow(::GetDlgItem(HWindow, id), shadow);
  // The density also needs a full-colour or grey picture, while the offsets need only the shadow
  // itself. No picture counts as suitable.
  const bool density = shadow && (!gCurrentPicture || CurrentPictureFullColour());
  ::EnableWindow(density_->GetHandle(), density);
  ::EnableWindow(::GetDlgItem(HWindow, kLetterShadowDensity + 1), density);
}

void DetailLetterTool::EnableTransparency() {
  const bool full = !gCurrentPicture || CurrentPictureFullColour();
  LetterEnable(transparent_, full);
  // Percentage, slider and arrows are open only while the box is ticked.
  const bool values = full && LetterChecked(transparent_);
  LetterEnable(transparency_, values);
  LetterEnable(slider_, values);
  ::EnableWindow(::GetDlgItem(HWindow, kLetterTransparency + 1), values);
}

void DetailLetterTool::EnableAlignment(bool on) {
  alignOn_ = on;
  Row(aligns_)->Follow();
}

void DetailLetterTool::Refresh() {
  const bool was = loading_;
  loading_ = true;
  ShowSettings();
  loading_ = was;
}

void DetailLetterTool::RefreshForTool() {
  Refresh();
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

// Reverses what ShowSettings displays: 30% gives opacity 70, stored as 70 with the box ticked and
// as 0xC6 without. The percentage is thus kept while transparency is off and returns when the box
// is ticked again.
void DetailLetterTool::StoreTransparency() {
  const int opacity = 100 - std::clamp(transparency_->GetValue(), 0, 100);
  TextOpacity.Set(uint8_t(opacity | (LetterChecked(transparent_) ? 0 : 0x80)));
  EnableTransparency();
  if (auto* panel = dynamic_cast<LetterTool*>(Parent)) panel->Schedule(kLetterApplyStyle);
}

// Takes the value from the edit attached to the slider, not from the slider position.
void DetailLetterTool::OnSlider(int id) {
  if (loading_ || id != kLetterTransparencySlider) return;
  StoreTransparency();
}

LRESULT DetailLetterTool::EvCommand(UINT id, HWND control, UINT notifyCode) {
  auto* panel = dynamic_cast<LetterTool*>(Parent);
  // An alignment button of the row (it is down now, the others up).
  if (!control && int(id) >= kLetterAlignFirst && int(id) < kLetterAlignFirst + 5) {
    if (loading_ || !panel || !alignOn_) return 0;
    // The button ids run in the order of the layout modes: 5579 - 5576 = 3, the first of the two
    // vertical modes.
    TextLayoutMode.Set(uint8_t(id - kLetterAlignFirst));
    panel->Schedule(kLetterSettingsChanged);
    if (panel->Basic() && panel->Basic()->GetHandle()) panel->Basic()->Refresh();
    return 0;
  }
  if (loading_ || !control || !panel) return PanelPage::EvCommand(id, control, notifyCode);
  if (notifyCode == 400) {
    switch (id) {
      case kLetterCharSpacing:
      case kLetterLineSpacing:
        // Both spacings are stored whichever edit changed, so they always match what the page
        // shows.
        TextCharSpacing.Set(charSpacing_->GetValue());
        TextLineSpacing.Set(lineSpacing_->GetValue());
        panel->Schedule(kLetterSettingsChanged);
        return 0;
      case kLetterShadowDown:
      case kLetterShadowAcross:
      case kLetterShadowDensity:
        // Replaces the distance and keeps the direction bit: 0x85 with a new distance of 9 becomes
        // 0x89.
        TextShadowDy.Set(uint8_t((TextShadowDy.Get() & 0x80) | (shadowDown_->GetValue() & 0x7F)));
        TextShadowDx.Set(uint8_t((TextShadowDx.Get() & 0x80) | (shadowAcross_->GetValue() & 0x7F)));
        TextShadowOpacity.Set(uint8_t(std::clamp(density_->GetValue(), 0, 100)));
        panel->Schedule(kLetterApplyStyle);
        return 0;
      default:
        return PanelPage::EvCommand(id, control, notifyCode);
    }
  }
  if (notifyCode != BN_CLICKED) return PanelPage::EvCommand(id, control, notifyCode);
  switch (id) {
    case kLetterShadowAbove:
    case kLetterShadowBelow:
    case kLetterShadowLeft:
    case kLetterShadowRight:
      // Reading "up" and "left" is enough, as the other button of each pair is its opposite. The
      // distances in the low 7 bits stay as they are.
      TextShadowDy.Set(uint8_t(LetterChecked(direction_[0]) ? TextShadowDy.Get() | 0x80 : TextShadowDy.Get() & 0x7F));
      TextShadowDx.Set(uint8_t(LetterChecked(direction_[2]) ? TextShadowDx.Get() | 0x80 : TextShadowDx.Get() & 0x7F));
      panel->Schedule(kLetterApplyStyle);
      return 0;
    case kLetterTransparent:
      StoreTransparency();
      return 0;
    default:
      return PanelPage::EvCommand(id, control, notifyCode);
  }
}

// ---- the panel ----

LetterTool::LetterTool() {
  SetCaption(PanelCaption());
  SetHelpId(5776);
  SetWidths(200, 200);
  Attr.H = PanelWindowHeight(211);
  tabs_ = new TTabControl(this, kLetterTabs, 0, 0, 200, 211);
  // Page and tab strip are siblings that overlap; clipping keeps the strip from painting over the
  // page.
  tabs_->Attr.Style |= WS_CLIPSIBLINGS;
  MakePage();
}

LetterTool::~LetterTool() {
  if (HWindow) ::KillTimer(HWindow, kLetterTimer);
  // The symbols go to the line-text tool only.
  CloseSymbolWindow();
}

// Leaves exactly one of basic_ and detail_ set, chosen by gLetterPage. The old page is deleted
// first, so its destructor has undone its effects before the next one is built. A caller with a
// window already open must still call Create on the new page.
void LetterTool::MakePage() {
  delete basic_;
  delete detail_;
  basic_ = nullptr;
  detail_ = nullptr;
  if (gLetterPage == 1) detail_ = new DetailLetterTool(this);
  else basic_ = new BasicLetterTool(this);
}

void LetterTool::SetupWindow() {
  SubToolBase::SetupWindow();
  for (const char* name : {"ﾌｫﾝﾄ・ｻｲｽﾞ", "字間・影"}) tabs_->Add(name);
  tabs_->SetSel(gLetterPage);
  // Placing the strip after the page in the window order puts it underneath. OnTabChanged repeats
  // this because each new page is a new window.
  TWindow* page = basic_ ? static_cast<TWindow*>(basic_) : detail_;
  if (page && page->GetHandle())
    ::SetWindowPos(tabs_->GetHandle(), page->GetHandle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void LetterTool::OnTabChanged() {
  const int selected = tabs_->GetSel();
  // A negative index means no selection, and choosing the current tab again must not rebuild the
  // page.
  if (selected < 0 || selected == gLetterPage) return;
  // Set before MakePage, which reads it to decide which page to build.
  gLetterPage = selected;
  MakePage();
  TWindow* page = basic_ ? static_cast<TWindow*>(basic_) : detail_;
  page->Create();
  ::SetWindowPos(tabs_->GetHandle(), page->GetHandle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT LetterTool::EvNotify(UINT id, NMHDR& nm) {
  if (id == kLetterTabs && nm.code == TCN_SELCHANGE) {
    OnTabChanged();
    return 0;
  }
  return SubToolBase::EvNotify(id, nm);
}

// Collects the bits and restarts the full delay each time: changes at 0 and 600 ms give a single
// notice at about 1600 ms. Without a window the bits just wait in pending_ until a later call.
void LetterTool::Schedule(uint32_t bits) {
  pending_ |= bits;
  if (!HWindow) return;
  ::KillTimer(HWindow, kLetterTimer);
  ::SetTimer(HWindow, kLetterTimer, kLetterDelay, nullptr);
}

// The bits are taken and the timer stopped before the tool is called, so a Schedule made during
// those calls starts a fresh delay and is not wiped out. Stopping is needed because a Windows
// timer repeats.
void LetterTool::FirePending() {
  const uint32_t bits = pending_;
  pending_ = 0;
  if (HWindow) ::KillTimer(HWindow, kLetterTimer);
  if (bits & kLetterApplyStyle) ToolApplyTextStyle();
  if (bits & kLetterSettingsChanged) ToolTextSettingsChanged();
}

LRESULT LetterTool::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == kLetterTimer) {
    FirePending();
    return 0;
  }
  return SubToolBase::WindowProc(msg, wp, lp);
}

void LetterTool::OnToolChanged() {
  if (basic_ && basic_->GetHandle()) basic_->Refresh();
  if (detail_ && detail_->GetHandle()) detail_->Refresh();
}

// Touches only the new-layer box, whose rule depends on the current picture and its layers; the
// other controls keep what they show.
void LetterTool::Refresh() {
  if (basic_ && basic_->GetHandle()) basic_->ApplyNewLayerRule();
}

void LetterTool::RefreshForTool() {
  if (basic_ && basic_->GetHandle()) basic_->RefreshForTool();
  if (detail_ && detail_->GetHandle()) detail_->RefreshForTool();
}

// Both tool kinds share one maker. The hooks hold no panel pointer but search for the open panel
// at each call, so they stay valid while panels come and go.
void RegisterTextOptionPanel() {
  RegisterOptionPanelMaker(66, MakeLetterTool);
  RegisterOptionPanelMaker(85, MakeLetterTool);
  TextPanelHooks hooks;
  hooks.refresh = LetterHookRefresh;
  hooks.refreshSpacing = LetterHookSpacing;
  hooks.notifyTextPresence = LetterHookPresence;
  SetTextPanelHooks(hooks);
}
