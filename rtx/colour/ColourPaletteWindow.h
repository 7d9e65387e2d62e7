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
// black square beside it puts the pattern away; the sample shows the colours through it,
// and a click on it opens the tile choice too. The shapes nest the fill pair's sample in the
// line pair's, under a label "線" or "塗り": a click on a sample shows that pair, a right
// click on the outer one chooses what the shape draws (outline, fill or both). The fill
// kind has "部品..." below its pattern: a part chosen from the pattern library becomes the
// paint bucket's tile, and the sample shows that part until a colour or pattern is chosen
// again. Resting the pointer on a box or sample shows a tip saying what it is for.
#pragma once
#include <cstdint>
#include <memory>

#include "rtx/controls/ToolTip.h"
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
// The help id of the palette for a tool: the pencil's and the text tools' own, else the
// colour palette's.
int ColourPaletteHelpId(int toolId);

// A packed rectangle (right and bottom inclusive) and the colour indicator's two boxes:
// the basic box is the upper-left two thirds, the ground box the lower-right two thirds;
// the overlap belongs to the basic box.
struct IndicatorRect {
  int left, top, right, bottom;
  bool Empty() const { return right < left; }
  bool Contains(int x, int y) const { return x >= left && y >= top && x <= right && y <= bottom; }
};
// 0 none, 1 basic, 2 ground.
int ColorIndicatorHit(const IndicatorRect& r, int x, int y);
// The pattern indicator: the tile box (the left three quarters less 2) opens the tile
// selection, the small square beside it stands for no pattern. 0 none, 1 tile, 3 none.
int PatternIndicatorHit(const IndicatorRect& r, int x, int y);

// Where a kind puts its elements in the column; the in-palette mode starts lower, below
// the details button. The dot kind has neither pattern nor sample (empty rectangles); the
// shapes nest the fill pair's sample inside the line pair's, the other kinds have one
// sample (the second is the first).
struct ColourPaletteLayout {
  IndicatorRect colour, pattern, firstSample, secondSample;
};
ColourPaletteLayout LayoutOfColourPalette(ColourPaletteKind kind, bool inPalette);

// The tip over a point of the column, by its string id (IDS_TIP_SAMPLE ..., 0 none): the
// basic box wins the overlap with the ground box.
int ColourPaletteTipAt(const ColourPaletteLayout& layout, int x, int y);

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

// The fill kind's button that calls up a part as the paint bucket's tile.
constexpr int kPartsButtonId = 5403;

// The draw-mode menu of the shapes' outer sample (right click): what the shape tool draws.
enum : int {
  kDrawModeMenuIndex = 15,
  kDrawOutlineOnly = 10121,     // mode 0
  kDrawFillOnly = 10122,        // mode 2
  kDrawOutlineAndFill = 10123,  // mode 1
};
// The mode a draw-mode command chooses; -1 for other commands.
int DrawModeOfCommand(int command);

// Is the palette in the mode where it picks colours itself (the options' bit 0x40)?
bool ColourPaletteInPaletteMode();

// The window width of the palette's narrow form: its layout's 66 pixels, or as wide as its
// caption needs to show whole.
int ColourPaletteNarrowWidth();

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

  ColourPaletteLayout Layout() const;

  void EvPaint();
  void EvLButtonDown(UINT keys, const TPoint& p);
  void EvLButtonUp(UINT keys, const TPoint& p);
  void EvRButtonDown(UINT keys, const TPoint& p);
  // The release of a press that opened the pattern or draw-mode menu belongs to that menu
  // (it offers no help menu after it); any other release asks for the context menu.
  void EvRButtonUp(UINT keys, const TPoint& p);
  void EvMouseMove(UINT keys, const TPoint& p);
  void EvContextMenu(HWND window, int x, int y);
  LRESULT EvMouseLeave(WPARAM, LPARAM);
  // Runs a pattern menu command on the tile the menu was opened for.
  void ApplyPatternCommand(int command);
  // The shapes' draw mode from the sample's menu (0 outline, 1 outline and fill, 2 fill)
  // goes into the setting of the bound tool; the tool starts again in it.
  void ApplyDrawMode(int mode);
  // 1 shown, 4 shown disabled (hatched): the colour and the pattern indicator of the pair
  // shown, as the current tool and picture allow.
  int ColourIndicatorState() const;
  int PatternIndicatorState() const;
  // The pattern indicator's state of a pair (2 line, 0 fill), shown or not.
  int PairPatternState(int pair) const;
  // The sample under a point: 1 the line pair's, 2 the fill pair's, 0 none; a pair whose
  // pattern the tool cannot use has no sample to hit.
  int HitSample(int x, int y) const;
  // The hover tip: the string id it shows (0 none) and the tip itself.
  int TipArea() const { return tipArea_; }
  // The fill kind's "部品..." button (52 x 19, 6 pixels below the pattern indicator); an empty
  // rectangle for the other kinds.
  IndicatorRect PartsButton() const;
  // The fill kind's sample shows the paint bucket's tile instead of the colours, until the
  // colours are shown again (a colour, page or pattern chosen in the window).
  void ShowChosenPart();
  bool ShowsPart() const;
  const QuorToolTip* HoverTip() const { return tip_.get(); }
  void EndTip();

 private:
  void PickForSlot(bool basic);
  bool ClickSample(int x, int y);
  void OpenDrawModeMenu(int x, int y);
  void OpenPatternMenu(int slot, const IndicatorRect& r);
  void UpdateLabel();
  void NamePairForShape();
  void ChooseSlotInPalette(bool basic);
  void CreatePageButtons();
  void DestroyPageButtons();
  void EnablePageButtons();
  void CreatePagePanel();
  // The narrow form, wider than its layout to show its caption whole, shows neither the
  // detail area's page buttons nor its panel; the details button stands where the layout
  // has it.
  void ShowDetailArea(bool shown);
  void PlaceDetailButton();
  void ShowSlotColor();
  void UpdateMode();
  int FallbackPage() const;
  void ApplyPanelColor();
  // A colour or pattern of the window was changed: the tool takes it, the sample shows
  // colours again.
  void ColoursChanged();
  // A colour picked into a slot: the tools take it, the text tools for their selected
  // characters too.
  void ColourPicked();
  // While the palette is active the text tool's caret and input method rest.
  void EvActivate(UINT active, bool minimized, HWND other);
  void PlacePartsButton();

  ColourPaletteKind kind_;
  int page_ = 5714;
  int previousPage_ = 5714;
  int64_t lastShown_ = -1;
  CCWin* panel_ = nullptr;
  HWND pageButtons_[5] = {};
  int patternMenuSlot_ = -1;
  bool pressOpenedMenu_ = false;  // the last right press opened one of the palette's menus
  HWND label_ = nullptr;  // the shapes' "線" or "塗り" above the samples
  HWND partsButton_ = nullptr;  // the fill kind's "部品..."
  bool showColour_ = true;
  std::unique_ptr<QuorToolTip> tip_;
  int tipArea_ = 0;
  bool trackingLeave_ = false;

  DECLARE_RESPONSE_TABLE(BaseColorTool);
};

// The palette follows the current tool: kept for another tool of its kind, replaced for
// another kind, closed for tools without colours.
void UpdateColorPaletteForTool();
void OpenColorPalette();
void CloseColorPalette();
void RefreshColorPalette();
// The paint bucket took a tile: the fill palette's sample shows it.
void RefreshPaintColorTool();
// The pattern key: a click just inside the pattern indicator's corner, which opens the
// pattern choice in the palettes that show a pattern; nothing without a palette.
void ClickPatternShortcut();
// After the options: the palette takes the mode they set.
void ApplyColorPaletteLayout();
// A colour was added to the last-used list: a palette showing the list marks the newest.
void ResetLastUsedPanelSelection();
