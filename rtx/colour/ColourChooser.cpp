/*
 * Runs the modal colour dialogs and answers the choice in the picture's own terms: RGB for a
 * full-colour picture or none, a palette index otherwise. The chooser keeps the current colour
 * itself and rebuilds its single panel whenever the page or size changes, handing the colour over
 * each time. Panel notices come back through EvCommand into that stored colour, and OK writes the
 * page, and for flagged requests the colour, into the caller's request. The functions at the end
 * prepare the request, place the dialog, convert for callers that want RGB, and undo gradation
 * changes after a cancel.
 */
#include "rtx/colour/ColourChooser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/RDialog.h"
#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"
#include "rtx/colour/ColorPanel.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourMap.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/colour/GradationCPanel.h"
#include "rtx/colour/LastUseColorPanel.h"
#include "rtx/colour/PageButton.h"
#include "rtx/colour/SliderCPanel.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/text/PopupPlacement.h"
#include "rtx/toolwindows/WindowPlacement.h"

// PickColorDialog writes this after each run, but a cancelled dialog leaves the request's page as
// it was handed in, so a cancel changes nothing.
int gChooserLastPage = IDC_PAGE_PALETTE;

namespace {

constexpr uint32_t kLargeChooser = 0x200;  // colour-palette flags word
constexpr int kPanelX = 6, kPanelY = 28;

bool FullColourPicture() { return !gCurrentPicture || gCurrentPicture->bits == 24; }
bool GreyPicture() { return gCurrentPicture && gCurrentPicture->bits == 8 && (gCurrentPicture->flags & kPictGrey); }

// Pages this program has panels for.
bool PageBuilt(int page) {
  return page == IDC_PAGE_PALETTE || page == IDC_PAGE_SLIDERS || page == IDC_PAGE_LAST_USED || page == IDC_PAGE_MAP ||
         page == IDC_PAGE_GRADATION;
}

// The request is held by reference and must outlive the dialog, which writes to it at OK.
class Select1ColorDlg : public RDialog {
 public:
  Select1ColorDlg(TWindow* parent, ColorRequest& request, const char* title, int helpId)
      : RDialog(parent, IDD_SELECT_1_COLOR), request_(request), title_(title ? title : "") {
    if (helpId) SetHelpId(helpId);
    page_ = request.page;
    if (!PageAllowedForPicture(page_) || !PageBuilt(page_)) page_ = IDC_PAGE_PALETTE;
    // The gradation page gets a button only for a basic colour, so opening on it without that flag
    // falls back to the grid.
    if (page_ == IDC_PAGE_GRADATION && !(request.colour & kRequestBasicColour)) page_ = IDC_PAGE_PALETTE;
    const uint32_t value = request.colour & 0xFFFFFF;
    if (FullColourPicture()) {
      shown_ = value;
    } else {
      // Index 42 is kept as 42 with kColourIsIndex set, so shown_ tells by itself whether it holds
      // a colour or an index.
      shown_ = (value & 0xFF) | kColourIsIndex;
      index_ = int(value & 0xFF);
    }
    const bool gradations = (request.colour & kRequestBasicColour) != 0;
    for (int page : {IDC_PAGE_PALETTE, IDC_PAGE_LAST_USED, IDC_PAGE_SLIDERS, IDC_PAGE_GRADATION, IDC_PAGE_MAP}) {
      if (page == IDC_PAGE_GRADATION && !gradations) continue;
      pageOrder_[pageCount_++] = page;
    }
  }

  void SetWantedPosition(int x, int y) { wantedX_ = x, wantedY_ = y, wanted_ = true; }
  int Result() const { return result_; }

  void SetupWindow() override {
    RDialog::SetupWindow();
    if (!title_.empty()) ::SetWindowTextA(HWindow, title_.c_str());
    const bool oneBit = gCurrentPicture && gCurrentPicture->bits == 1;
    for (int i = 0; i < 4; ++i) {
      RECT r;
      ::GetWindowRect(::GetDlgItem(HWindow, kButtons[i]), &r);
      ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&r), 2);
      // Layout moves the buttons sideways only, so their heights are read once here, before the
      // first move.
      buttonY_[i] = r.top + (oneBit ? 20 : 0);
      if (i == 0) buttonWidth_ = r.right - r.left;
      // The last button, the size check box, sets the least client height that keeps the whole
      // column visible.
      if (i == 3) minimumHeight_ = r.bottom + 6 + (oneBit ? 20 : 0);
    }
    ::CheckDlgButton(HWindow, IDC_COLOR_LARGE, (PanelFlags.Get() & kLargeChooser) ? BST_CHECKED : BST_UNCHECKED);
    if (oneBit) ::EnableWindow(::GetDlgItem(HWindow, IDC_COLOR_LARGE), false);
    for (int i = 0; i < pageCount_; ++i) {
      const int page = pageOrder_[i];
      auto* button = new PageButton(this, page, kPanelX + i * 27, 2);
      button->Create();
      button->SetLatched(page == page_);
      ::EnableWindow(button->GetHandle(), PageAllowedForPicture(page) && PageBuilt(page));
    }
    for (int i = 0; i < 6; ++i) {
      labels_[i] = new TStatic(this, IDC_COLOR_LABEL_FIRST + i, "", 0, 0, 70, 13);
      labels_[i]->Create();
      ::SendMessageA(labels_[i]->GetHandle(), WM_SETFONT, (WPARAM)labelFont_.Get(), false);
    }
    // The order matters: Layout measures the panel, the placement needs the size Layout gives the
    // dialog, and UpdateLabels does nothing until Layout has decided whether the labels are shown.
    CreatePanel();
    Layout();
    if (wanted_) {
      RECT r;
      ::GetWindowRect(HWindow, &r);
      // A negative y gives the bottom edge instead of the top: -500 with a dialog 300 high puts
      // the top at 200.
      int x = wantedX_, y = wantedY_ < 0 ? -wantedY_ - (r.bottom - r.top) : wantedY_;
      ComputeWindowPlacement(x, y, r.right - r.left, r.bottom - r.top);
      ::SetWindowPos(HWindow, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    UpdateLabels();
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (id >= IDC_PAGE_PALETTE && id <= IDC_PAGE_LAST_USED && code == BN_CLICKED) {
      SelectPage(int(id));
      return 0;
    }
    if (id == IDC_COLOR_LARGE && code == BN_CLICKED) {
      const bool large = ::IsDlgButtonChecked(HWindow, IDC_COLOR_LARGE) == BST_CHECKED;
      PanelFlags.Set(large ? PanelFlags.Get() | kLargeChooser : PanelFlags.Get() & ~kLargeChooser);
      CreatePanel();
      Layout();
      UpdateLabels();
      return 0;
    }
    if (panel_ && control == panel_->GetHandle()) {
      if (page_ == IDC_PAGE_GRADATION) return 0;
      if (code == kPanelPicked) {
        TakePanelColour();
      } else if (code == kPanelPickedAndClose && id != kSliderCPanelId) {
        TakePanelColour();
        CmOk();
      }
      return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }

  void CmOk() override {
    // For a request without the basic or other flag this is the whole answer, read through Result.
    result_ = FullColourPicture() ? int(shown_ & 0xFFFFFF) : index_;
    request_.page = page_;
    if (request_.colour & (kRequestBasicColour | kRequestOtherColour)) {
      // The gradation page has no colour: its choice went straight into the gradations.
      if (page_ != IDC_PAGE_GRADATION) TakePanelColour();
      // The flag bits are dropped here: a request of 0x40123456 that ends on the colour 0x11EE08
      // holds 0x0011EE08, so a caller reusing it must set the flag again.
      request_.colour = FullColourPicture() ? (shown_ & 0xFFFFFF) : uint32_t(index_);
      request_.index = index_;
      result_ = FullColourPicture() ? int(shown_ & 0xFFFFFF) : index_;
    }
    RDialog::CmOk();
  }

  void CmCancel() override {
    result_ = -2;
    RDialog::CmCancel();
  }

  CCWin* Panel() const { return panel_; }
  int Page() const { return page_; }

 private:
  static constexpr int kButtons[4] = {IDOK, IDCANCEL, IDC_COLOR_HELP, IDC_COLOR_LARGE};

  // A 1-bit picture is shown small whatever the stored flag says, and the flag itself stays as it
  // was for other pictures.
  bool Large() const { return (PanelFlags.Get() & kLargeChooser) && !(gCurrentPicture && gCurrentPicture->bits == 1); }

  void TakePanelColour() {
    if (!panel_) return;
    // The index comes first because shown_ is built from it for a palette picture.
    index_ = panel_->NearestPaletteIndex();
    shown_ = FullColourPicture() ? panel_->Colour() : (uint32_t(index_) | kColourIsIndex);
    UpdateLabels();
  }

  void SelectPage(int page) {
    if (page == page_) return;
    page_ = page;
    for (int i = 0; i < pageCount_; ++i)
      if (auto* b = dynamic_cast<PageButton*>(ChildWithId(pageOrder_[i]))) {
        b->SetLatched(pageOrder_[i] == page_);
        b->Invalidate(false);
      }
    CreatePanel();
    Layout();
    UpdateLabels();
  }

  TWindow* ChildWithId(int id) {
    HWND h = ::GetDlgItem(HWindow, id);
    for (TWindow* c : Children)
      if (c->GetHandle() == h) return c;
    return nullptr;
  }

  void CreatePanel() {
    // Only one panel exists at a time, so a pointer obtained from Panel() is invalid after a page
    // or size change.
    delete panel_;
    panel_ = nullptr;
    const bool large = Large();
    switch (page_) {
      case IDC_PAGE_SLIDERS: panel_ = new SliderCPanel(this, kSliderCPanelId, kPanelX, kPanelY, large ? 2 : 1); break;
      case IDC_PAGE_LAST_USED: panel_ = new LastUseColorPanel(this, kLastUseColorPanelId, kPanelX, kPanelY, large); break;
      case IDC_PAGE_MAP: panel_ = new SqureCMap(this, kSqureCMapId, 0, kPanelX, kPanelY, large); break;
      case IDC_PAGE_GRADATION:
        panel_ = new GradationCPanel(this, kGradationCPanelId, kPanelX, kPanelY, large ? 2 : 1);
        break;
      default: panel_ = new ColorPanel(this, kColorPanelId, kPanelX, kPanelY, large); break;
    }
    panel_->Create();
    if (page_ == IDC_PAGE_GRADATION) {
      // Here SetColor takes the number of the gradation to edit, 0 or 1, instead of a colour.
      panel_->SetColor(uint32_t(request_.gradationNumber & 1));
      return;
    }
    // The grid takes the index itself; the other pages show the colour of it.
    const bool indexed = (shown_ & kColourIsIndex) != 0;
    if (page_ == IDC_PAGE_PALETTE || !indexed)
      panel_->SetColor(shown_);
    else
      panel_->SetColor(PaletteEntryRGB(int(shown_ & 0xFF)));
  }

  void Layout() {
    RECT panel;
    ::GetWindowRect(panel_->GetHandle(), &panel);
    const int panelWidth = panel.right - panel.left, panelHeight = panel.bottom - panel.top;
    // A panel 148 wide puts the button column at 6 + 148 + 12 = 166.
    const int x = kPanelX + panelWidth + 12;
    for (int i = 0; i < 4; ++i)
      ::SetWindowPos(::GetDlgItem(HWindow, kButtons[i]), nullptr, x, buttonY_[i], 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT client{0, 0, x + buttonWidth_ + 12, std::max(kPanelY + panelHeight + 6, minimumHeight_)};
    ::AdjustWindowRectEx(&client, DWORD(::GetWindowLongPtrA(HWindow, GWL_STYLE)), false,
                         DWORD(::GetWindowLongPtrA(HWindow, GWL_EXSTYLE)));
    // The new size stays inside the work area.
    RECT now;
    ::GetWindowRect(HWindow, &now);
    int left = now.left, top = now.top;
    ComputeWindowPlacement(left, top, client.right - client.left, client.bottom - client.top);
    ::SetWindowPos(HWindow, nullptr, left, top, client.right - client.left, client.bottom - client.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    labelsShown_ = Large() && (page_ == IDC_PAGE_PALETTE || page_ == IDC_PAGE_MAP);
    RECT large;
    ::GetWindowRect(::GetDlgItem(HWindow, IDC_COLOR_LARGE), &large);
    ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&large), 2);
    RECT inside;
    ::GetClientRect(HWindow, &inside);
    // Unused labels are disabled and parked at the client area's lower right corner, just outside
    // what is visible, rather than hidden. Labels in use stand 20 apart, starting 24 below the top
    // of the size check box.
    for (int i = 0; i < 6; ++i) {
      HWND label = labels_[i]->GetHandle();
      ::EnableWindow(label, labelsShown_);
      if (labelsShown_)
        ::SetWindowPos(label, nullptr, x, large.top + 24 + 20 * i, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      else
        ::SetWindowPos(label, nullptr, inside.right, inside.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
  }

  void UpdateLabels() {
    if (!labelsShown_) return;
    const uint32_t rgb = (shown_ & kColourIsIndex) ? PaletteEntryRGB(int(shown_ & 0xFF)) : shown_;
    int32_t v[3] = {int32_t(rgb >> 16 & 0xFF), int32_t(rgb >> 8 & 0xFF), int32_t(rgb & 0xFF)};
    // Copied first, because the conversion replaces the values in v.
    const int32_t red = v[0], green = v[1], blue = v[2];
    SelectColorModelConverters(ColourModel.Get());
    gRgbToColorModel(v);
    const bool cmy = ColourModel.Get() == 1;
    static const char* const hsv[3] = {"色相:H", "彩度:S", "明度:V"};
    static const char* const cmyNames[3] = {"ｼｱﾝ:C", "ﾏｾﾞﾝﾀ:M", "ｲｴﾛｰ:Y"};
    static const char* const rgbNames[3] = {"赤:R", "緑:G", "青:B"};
    const int32_t channels[3] = {red, green, blue};
    char text[40];
    for (int i = 0; i < 3; ++i) {
      std::snprintf(text, sizeof text, "%s %3d", (cmy ? cmyNames : hsv)[i], int(v[i]));
      ::SetWindowTextA(labels_[i]->GetHandle(), text);
      // The number is padded to three places: 17 gives "赤:R    17", so the digits stay aligned in
      // the fixed-pitch font.
      std::snprintf(text, sizeof text, "%s   %3d", rgbNames[i], int(channels[i]));
      ::SetWindowTextA(labels_[3 + i]->GetHandle(), text);
    }
  }

  ColorRequest& request_;
  std::string title_;
  int page_;
  int pageOrder_[5] = {};
  int pageCount_ = 0;
  uint32_t shown_ = 0;
  int index_ = 0;
  int result_ = -2;
  CCWin* panel_ = nullptr;
  TStatic* labels_[6] = {};
  bool labelsShown_ = false;
  // The labels use this font without owning it, so it has to last as long as they do.
  ScopedGdiObject<HFONT> labelFont_{::CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0,
                                                  FIXED_PITCH, "ＭＳ ゴシック")};
  int buttonY_[4] = {};
  int buttonWidth_ = 0;
  int minimumHeight_ = 0;
  // A flag of its own, since a negative y has a meaning and cannot stand for "not set".
  bool wanted_ = false;
  int wantedX_ = 0, wantedY_ = 0;
};

// The last-used colours alone; the first pick ends it.
class SelLastColor : public RDialog {
 public:
  SelLastColor(const char* title, int panelId)
      : RDialog(nullptr, IDD_SEL_LAST_COLOR), title_(title ? title : ""), panelId_(panelId) {}
  void SetupWindow() override {
    RDialog::SetupWindow();
    ::SetWindowTextA(HWindow, title_.c_str());
    panel_ = new LastUseColorPanel(this, panelId_, 0, 0, false);
    panel_->Create();
    RECT client{0, 0, 135, 108};
    ::AdjustWindowRectEx(&client, DWORD(::GetWindowLongPtrA(HWindow, GWL_STYLE)), false,
                         DWORD(::GetWindowLongPtrA(HWindow, GWL_EXSTYLE)));
    ::SetWindowPos(HWindow, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (panel_ && control == panel_->GetHandle()) {
      // Other notices from the panel are swallowed without ending the dialog.
      if (code == kPanelPicked) {
        result_ = FullColourPicture() ? int(panel_->Colour()) : panel_->NearestPaletteIndex();
        RDialog::CmOk();
      }
      return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }
  int Result() const { return result_; }

 private:
  std::string title_;
  int panelId_;
  LastUseColorPanel* panel_ = nullptr;
  int result_ = -2;
};


}  // namespace

OwnerWindow::OwnerWindow(HWND window) {
  if (!window) return;
  window_ = TWindow::GetWindowPtr(window);
  if (!window_) {
    // The alias is deleted with this object, so the OwnerWindow must live until the dialog has
    // finished.
    alias_.reset(new TWindow(window));
    window_ = alias_.get();
  }
}
// Defined here, where TWindow is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
OwnerWindow::~OwnerWindow() = default;

bool PageAllowedForPicture(int page) {
  // No picture counts as full colour, so every page is open then and the tests below can rely on a
  // picture.
  if (FullColourPicture()) return true;
  if (GreyPicture()) return page != IDC_PAGE_MAP;
  return page == IDC_PAGE_PALETTE || page == IDC_PAGE_LAST_USED;
}

int PickColorDialog(HWND parent, uint32_t start, const char* title, int helpId, HWND anchor) {
  ColorRequest request;
  request.page = gChooserLastPage;
  // Clearing the upper bits removes the request flags, so this route never offers the gradation
  // page and takes its answer from Result, not from the request.
  request.colour = start & 0xFFFFFF;
  const OwnerWindow owner(parent);
  Select1ColorDlg dialog(owner.Get(), request, title, helpId);
  if (anchor) {
    POINT p{};
    PlacePopupAtWindow(anchor, p);
    dialog.SetWantedPosition(p.x, p.y);
  }
  const int answer = dialog.Execute();
  gChooserLastPage = request.page;
  if (answer != IDOK || dialog.Result() < 0) return -1;
  return dialog.Result();
}

int64_t PickRgbColour(HWND owner, uint32_t rgb) { return PickTitledRgbColour(owner, rgb, nullptr, 0, nullptr); }

int64_t PickTitledRgbColour(HWND owner, uint32_t rgb, const char* title, int helpId, HWND anchor) {
  // The mask also keeps rgb >> 16 within 0 to 255 for the search below.
  rgb &= 0xFFFFFF;
  uint32_t start = rgb;
  const vdatadef* p = gCurrentPicture;
  // The chooser wants an index here, so the nearest entry stands in for the colour. OK without a
  // pick then answers that entry's colour, which may differ from the one passed in.
  if (p && p->bits != 24)
    start = uint32_t(NearestColorIndex(p->bits == 1 ? 2 : 256, p->palette, rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF));
  const int chosen = PickColorDialog(owner, start, title, helpId, anchor);
  if (chosen < 0) return -1;
  return (p && p->bits != 24) ? PaletteEntryRGB(chosen) : uint32_t(chosen);
}

int RunLastColorDialog(const char* title, int panelId) {
  SelLastColor dialog(title, panelId);
  if (dialog.Execute() != IDOK) return -1;
  return dialog.Result() < 0 ? -1 : dialog.Result();
}

bool PickGradationColor(ColorRequest& request, const char* title, int helpId, HWND anchor, int left, int top,
                        int bottom) {
  // Kept for a cancel: the gradations the gradation page would change and its method.
  const uint8_t method = GradationRampKind.Get();
  uint8_t settingsGradation[54], pictureGradation[54];
  // The lowest bit chooses one of two 54-byte records: gradation 1 starts 54 bytes after gradation
  // 0.
  uint8_t* settings = ProgramSettings + kGradationSettingsOffset + 54 * (request.gradationNumber & 1);
  std::memcpy(settingsGradation, settings, 54);
  if (gCurrentPicture) std::memcpy(pictureGradation, gCurrentPicture->gradations[request.gradationNumber & 1], 54);
  const uint8_t storedPage = ColourPalettePage.Get();
  // The stored page is an offset from the first page id: 2 opens IDC_PAGE_PALETTE + 2. Values
  // above 4 are ignored, and for other pictures the page already in the request is kept.
  if (FullColourPicture() && storedPage <= 4) request.page = IDC_PAGE_PALETTE + storedPage;
  Select1ColorDlg dialog(nullptr, request, title, helpId);
  if (anchor) {
    POINT p{left, top};
    ::ClientToScreen(anchor, &p);
    // Both edges belong to the band: top 10 and bottom 29 make a height of 20.
    PlaceBelowOrAbove(anchor, p, bottom - top + 1);
    dialog.SetWantedPosition(p.x, p.y);
  }
  // The gradation page writes into the settings and the picture while the dialog is still open, so
  // a cancel has to copy back what was saved above.
  if (dialog.Execute() != IDOK) {
    GradationRampKind.Set(method);
    std::memcpy(settings, settingsGradation, 54);
    if (gCurrentPicture) std::memcpy(gCurrentPicture->gradations[request.gradationNumber & 1], pictureGradation, 54);
    return false;
  }
  ColourPalettePage.Set(uint8_t(request.page - IDC_PAGE_PALETTE));
  return true;
}
