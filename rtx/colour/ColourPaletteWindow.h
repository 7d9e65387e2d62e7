// The colour palette "ｶﾗｰﾊﾟﾚｯﾄ(基本色)" / "(下地色)": the floating window (slot 2) that
// follows the drawing tool and shows the colours of the pair the tool paints with: the
// brush, spray and pen tools the line pair, the shapes the pair CurrentColourSlot names,
// the fill tool the fill pair, the pencil and text tools the line colour alone. A click on
// the basic or the ground box makes that slot current and opens the one-colour chooser
// below the box; a right click in the chooser's grid picks a ground colour. The brush,
// shape and fill kinds show the pair's pattern below: its tile box opens "ﾀｲﾙの選択", the
// black square beside it puts the pattern away; the sample shows the colours through it.
#pragma once
#include <cstdint>

#include "rtx/toolwindows/palettes/OptionPanel.h"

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

class BaseColorTool : public SubToolBase {
 public:
  explicit BaseColorTool(ColourPaletteKind kind);
  ~BaseColorTool() override;
  const char* GetClassName() override { return "RtxColourPalette"; }
  void SetupWindow() override;
  void OnToolChanged() override;
  void RefreshForTool() override;
  void Refresh() override { Invalidate(true); }

  ColourPaletteKind Kind() const { return kind_; }
  IndicatorRect ColorIndicator() const;
  // The pair shown: 2 line, 0 fill.
  int Pair() const;
  // The fill-pattern slot of the pair shown: 0 the line pair's, 1 the fill pair's.
  int PatternSlot() const;
  void UpdateCaption();

  void EvPaint();
  void EvLButtonDown(UINT keys, const TPoint& p);

 private:
  void PickForSlot(bool basic);

  ColourPaletteKind kind_;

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
