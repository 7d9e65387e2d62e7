// The option panel "設定" of the text tools (66 and 85): a tab strip with the page
// "ﾌｫﾝﾄ・ｻｲｽﾞ" (faces, size, style toggles, the text options) and the page "字間・影"
// (spacing, alignment, shadow, transparency). Every control writes its text setting at
// once; most then tell the current text tool after one second without further changes, so
// that a burst of clicks lays the text out once. The page last shown is kept for the run.
#pragma once
#include <windows.h>

#include <cstdint>

#include "rtx/toolwindows/palettes/PanelControls.h"

class RButton;
class RHSlider;
class RNumEdit;
class TButtonGadget;
class TGadgetWindow;
class TTabControl;
class TUpDown;

enum : int {
  kLetterTabs = 5642,
  // "ﾌｫﾝﾄ・ｻｲｽﾞ"
  kLetterJapaneseFace = 5541,
  kLetterWesternFace = 5542,
  kLetterBold = 5544,
  kLetterItalic = 5545,
  kLetterShadow = 5546,
  kLetterOutline = 5547,
  kLetterBorder = 5548,
  kLetterAntialias = 5549,
  kLetterSymbols = 5550,
  kLetterNoWesternFace = 5551,
  kLetterFollowCaret = 5552,
  kLetterNewLayer = 5553,
  kLetterSizeEdit = 5554,
  kLetterSizeMenu = 5555,
  kLetterSizeCommand = 10130,  // .. 10149, the 20 sizes of the menu
  // "字間・影"
  kLetterLineSpacing = 5560,
  kLetterCharSpacing = 5562,
  kLetterTransparent = 5564,
  kLetterTransparency = 5565,
  kLetterTransparencySlider = 5567,
  kLetterShadowAbove = 5568,
  kLetterShadowBelow = 5569,
  kLetterShadowLeft = 5570,
  kLetterShadowRight = 5571,
  kLetterShadowDown = 5572,
  kLetterShadowAcross = 5574,
  kLetterAlignFirst = 5576,  // .. 5580, layout modes 0..4
  kLetterShadowDensity = 5581,
};

// The timer of the delayed notification and its bits.
constexpr UINT_PTR kLetterTimer = 29;
constexpr UINT kLetterDelay = 1000;
enum : uint32_t { kLetterApplyStyle = 1, kLetterSettingsChanged = 2 };

// The sizes of the "▼" menu and the entry that opens under the button: the first size not
// below `size` (the last one for larger sizes).
constexpr int kLetterMenuSizes[20] = {8, 12, 16, 20, 24, 36, 48, 60, 72, 96, 120, 150, 200, 250, 300, 350, 400, 450, 500, 999};
int LetterSizeMenuIndex(int size);

class BasicLetterTool : public PanelPage {
 public:
  explicit BasicLetterTool(TWindow* panel);
  ~BasicLetterTool() override;
  void SetupWindow() override;
  void Refresh() override;
  void RefreshForTool() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  // The "新規ﾚｲﾔｰ" rule: enabled only where a text can become a layer; the write modes follow
  // the box (none while text becomes a layer).
  void ApplyNewLayerRule();
  void EnableSymbols();
  // The row of the five style toggles (picture buttons 5544..5548).
  TGadgetWindow* Styles() const { return styles_; }

 private:
  void ShowSettings();
  void EnableForPicture();
  void ChooseFace(bool japanese);
  void ShowSizeMenu();
  void TakeSize(int size, bool fromMenu);
  void ApplyWriteModes(bool newLayer);
  RButton* japanese_;
  RButton* western_;
  RNumEdit* size_;
  TButton* sizeMenu_;
  TButton* symbols_;
  TCheckBox* noWestern_;
  TCheckBox* antialias_;
  TCheckBox* newLayer_;
  TCheckBox* followCaret_;
  TGadgetWindow* styles_;
  uint32_t savedWriteModes_;
};

class DetailLetterTool : public PanelPage {
 public:
  explicit DetailLetterTool(TWindow* panel);
  void SetupWindow() override;
  void Refresh() override;
  void RefreshForTool() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void ShowSpacing();
  void EnableAlignment(bool on);
  // The row of the five alignment buttons (pictures 5576..5580, one of them down).
  TGadgetWindow* Alignments() const { return aligns_; }

 protected:
  void OnSlider(int id) override;

 private:
  void ShowSettings();
  void EnableShadow();
  void EnableTransparency();
  void StoreTransparency();
  RNumEdit* MakeEdit(int id, int x, int y, int minimum, int maximum, const char* unit);
  RNumEdit* charSpacing_;
  RNumEdit* lineSpacing_;
  RNumEdit* shadowDown_;
  RNumEdit* shadowAcross_;
  RNumEdit* density_;
  RNumEdit* transparency_;
  RHSlider* slider_;
  TCheckBox* transparent_;
  TGadgetWindow* aligns_;
  bool alignOn_ = true;
  TRadioButton* direction_[4];
};

class LetterTool : public SubToolBase {
 public:
  LetterTool();
  ~LetterTool() override;
  void SetupWindow() override;
  void OnToolChanged() override;
  void Refresh() override;
  void RefreshForTool() override;
  LRESULT EvNotify(UINT id, NMHDR& nm) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  // A control asks for a notification of the tool a second after the last change.
  void Schedule(uint32_t bits);
  void OnTabChanged();
  BasicLetterTool* Basic() const { return basic_; }
  DetailLetterTool* Detail() const { return detail_; }
  uint32_t Pending() const { return pending_; }
  // The delayed notification (the timer's work).
  void FirePending();

 private:
  void MakePage();
  TTabControl* tabs_;
  BasicLetterTool* basic_ = nullptr;
  DetailLetterTool* detail_ = nullptr;
  uint32_t pending_ = 0;
};

// Registers the panel for both text tools and its hooks with the text tools.
void RegisterTextOptionPanel();
// The page the next panel opens with (0 basic, 1 detail), kept for the run.
int LetterPanelPage();
