// The colour palette "ｶﾗｰﾊﾟﾚｯﾄ(基本色)" / "(下地色)": the floating window (slot 2) that
// follows the drawing tool and shows the colours of the pair the tool paints with: the
// brush, spray and pen tools the line pair, the shapes the pair CurrentColourSlot names,
// the fill tool the fill pair, the pencil and text tools the line colour alone. A click on
// the basic or the ground box makes that slot current and opens the one-colour chooser
// below the box; a right click in the chooser's grid picks a ground colour. With
// "ｶﾗｰﾊﾟﾚｯﾄ内で色を選ぶ(&D)" set in the options the window picks colours itself: "詳細 >>"
// opens a detail area beside the column with the five pages (palette grid, last-used
// colours, sliders, gradations, map), and a click on a box opens it. The brush,
// shape and fill kinds show the pair's pattern below: its tile box opens "ﾀｲﾙの選択", the
// black square beside it puts the pattern away; the sample shows the colours through it.
#pragma once
#include <cstdint>

#include "rtx/toolwindows/palettes/OptionPanel.h"

class CCWin;

// Colour palette kinds, one per group of tools.
enum ColourPaletteKind : int {
  kNoColourPalette = 0,
  kPenColorSel,    // 67 brush, 68 spray
  kPolyColorSel,   // 65 lines and shapes
  kPaintColorTool, // 72 fill
  kDotColorSel,    // 66, 85 text, 74 pencil
};
ColourPaletteKind ColourPaletteKindForTool(int toolId);

// A packed rectangle (right and bottom inclusive) and the colour indicator's two boxes:
// the basic box is the upper-left two thirds, the ground box the lower-right two thirds;
// the overlap belongs to the basic box.
struct IndicatorRect {
  int left, top, right, bottom;
};
// 0 none, 1 basic, 2 ground.
int ColorIndicatorHit(const IndicatorRect& r, int x, int y);
// The pattern indicator: the tile box (the left three quarters less 2) opens the tile
// selection, the small square beside it stands for no pattern. 0 none, 1 tile, 3 none.
int PatternIndicatorHit(const IndicatorRect& r, int x, int y);

// The pattern menu of the tile box (right click): the pair's tile turned, flipped or its
// shades inverted.
enum : int {
  kPatternMenuIndex = 8,  // sub-menu of the tools' context menus
  kPatternTurnRight = 10101,
  kPatternTurnLeft = 10102,
  kPatternFlipRows = 10103,
  kPatternMirror = 10104,
  kPatternInvert = 10105,
};

// Is the palette in the mode where it picks colours itself (the options' bit 0x40)?
bool ColourPaletteInPaletteMode();

class BaseColorTool : public SubToolBase {
 public:
  explicit BaseColorTool(ColourPaletteKind kind);
  ~BaseColorTool() override;
  const char* GetClassName() override { return "RtxColourPalette"; }
  void SetupWindow() override;
  void OnToolChanged() override;
  void RefreshForTool() override;
  void Refresh() override { Invalidate(true); }
  void OnDetailsToggled(bool open) override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

  ColourPaletteKind Kind() const { return kind_; }
  IndicatorRect ColorIndicator() const;
  IndicatorRect PatternIndicator() const;
  // The page of the detail area (5714-5718) and its panel (none in simple mode).
  int Page() const { return page_; }
  CCWin* PagePanel() const { return panel_; }
  // Makes a page current: its panel shows the slot's colour; the gradation page makes the
  // basic colour a gradation, another page a plain colour again.
  void SelectPage(int page);
  // After the options changed the mode: the details button and the page buttons come or go.
  void ApplyLayout();
  // The pair shown: 2 line, 0 fill.
  int Pair() const;
  // The fill-pattern slot of the pair shown: 0 the line pair's, 1 the fill pair's.
  int PatternSlot() const;
  void UpdateCaption();

  void EvPaint();
  void EvLButtonDown(UINT keys, const TPoint& p);
  void EvRButtonDown(UINT keys, const TPoint& p);
  // Runs a pattern menu command on the tile the menu was opened for.
  void ApplyPatternCommand(int command);
  // 1 shown, 4 shown disabled (hatched): the colour and the pattern indicator of the pair
  // shown, as the current tool and picture allow.
  int ColourIndicatorState() const;
  int PatternIndicatorState() const;

 private:
  void PickForSlot(bool basic);
  void NamePairForShape();
  void ChooseSlotInPalette(bool basic);
  void CreatePageButtons();
  void DestroyPageButtons();
  void EnablePageButtons();
  void CreatePagePanel();
  void ShowSlotColor();
  void UpdateMode();
  int FallbackPage() const;
  void ApplyPanelColor();

  ColourPaletteKind kind_;
  int page_ = 5714;
  int previousPage_ = 5714;
  int64_t lastShown_ = -1;
  CCWin* panel_ = nullptr;
  HWND pageButtons_[5] = {};
  int patternMenuSlot_ = -1;

  DECLARE_RESPONSE_TABLE(BaseColorTool);
};

// The palette follows the current tool: kept for another tool of its kind, replaced for
// another kind, closed for tools without colours.
void UpdateColorPaletteForTool();
void OpenColorPalette();
void CloseColorPalette();
void RefreshColorPalette();
// The pattern key: a click just inside the pattern indicator's corner, which opens the
// pattern choice in the palettes that show a pattern; nothing without a palette.
void ClickPatternShortcut();
// After the options: the palette takes the mode they set.
void ApplyColorPaletteLayout();
