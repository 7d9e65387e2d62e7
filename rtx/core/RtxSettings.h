// The retouch program's lasting settings: four packed blocks of fixed size and layout that
// every part of the program reads and writes in place through the named fields below, the
// automatic-backup values and the pen option sets. The blocks start with the factory values
// and are replaced by RTX.PRF's image of them (RtxSettingsFile.cpp).
//
// A block is a plain byte array: fields sit at any byte offset, little-endian, so a field
// is read and written through its offset, never through a C++ struct with padding.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

constexpr int kDrawSettingsSize = 247;
constexpr int kProgramSettingsSize = 868;
constexpr int kPenSettingsSize = 3200;
constexpr int kFilterSettingsSize = 267;
constexpr int kPenRecordSize = 40;
constexpr int kPenListLength = 40;
constexpr int kPenOptionSetSize = 60;

extern uint8_t DrawSettings[kDrawSettingsSize];
extern uint8_t ProgramSettings[kProgramSettingsSize];
extern uint8_t PenSettings[kPenSettingsSize];
extern uint8_t FilterSettings[kFilterSettingsSize];

// The automatic-backup values as they are stored (enabled, ask first, interval in minutes,
// quiet time in seconds); the backup scheduler takes them over.
struct BackupSettings {
  int32_t enabled = 1;
  int32_t askFirst = 0;
  int32_t interval = 3;
  int32_t quietTime = 30;
};
static_assert(sizeof(BackupSettings) == 16, "four 32-bit values");

// The stored pen option sets in list order (front first): 60 bytes each, the last four
// carrying no data.
using PenOptionSet = std::vector<uint8_t>;
std::vector<PenOptionSet>& PenOptionSets();
// The first tablet cursor seen applies its stored settings (true at the program's start).
bool& RestoreCursorSettings();

// Puts every block back to the factory values (and empties the pen option sets).
void ResetSettingsToFactory();
// The factory image of one block, for tests and for resetting a field.
const uint8_t* FactoryDrawSettings();
const uint8_t* FactoryProgramSettings();
const uint8_t* FactoryFilterSettings();

// A named field of a block: its block and byte offset.
template <typename T>
struct SettingsField {
  uint8_t* block;
  int offset;
  T Get() const {
    T v;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
  }
  void Set(T v) const { std::memcpy(block + offset, &v, sizeof v); }
};

// A bit (or bits) of a byte of a block.
struct SettingsBits {
  uint8_t* block;
  int offset;
  uint8_t mask;
  bool Get() const { return (block[offset] & mask) != 0; }
  void Set(bool on) const {
    block[offset] = (uint8_t)(on ? (block[offset] | mask) : (block[offset] & ~mask));
  }
};

// ---- DrawSettings ----
inline constexpr SettingsField<uint32_t> DrawSettingsSize{DrawSettings, 0};
inline constexpr SettingsField<uint8_t> ShapeMode{DrawSettings, 4};
inline constexpr SettingsField<char> WriteModeKey{DrawSettings, 11};
inline constexpr SettingsField<uint8_t> DrawFlags{DrawSettings, 15};
inline constexpr SettingsField<uint8_t> ColourModel{DrawSettings, 16};
inline constexpr SettingsField<uint8_t> AntiAliasQuality{DrawSettings, 17};
inline constexpr SettingsField<uint8_t> FillGradationShape{DrawSettings, 20};
inline constexpr SettingsField<uint8_t> GradationRampKind{DrawSettings, 21};
inline constexpr SettingsField<uint8_t> DrawOptionByte{DrawSettings, 30};
// The pens' fields of the same block (the pen tip engine and its tools).
inline constexpr SettingsField<uint8_t> PenTipSource{DrawSettings, 18};       // 0x01 library, 0x02 round, 0x04 square
inline constexpr SettingsField<uint8_t> SprayDensity{DrawSettings, 19};       // percent
inline constexpr SettingsField<uint8_t> PressureOptions{DrawSettings, 27};    // 0x80: in force
inline constexpr SettingsField<uint8_t> DotSizeSetting{DrawSettings, 28};     // dot size - 1
inline constexpr SettingsField<int16_t> PenFadeLength{DrawSettings, 37};      // dabs
inline constexpr SettingsField<int16_t> SpraySize{DrawSettings, 49};
inline constexpr SettingsField<int32_t> SpraySpacing{DrawSettings, 75};
inline constexpr SettingsField<uint8_t> SmudgeStrength{DrawSettings, 80};     // bit 7: off
inline constexpr SettingsField<uint8_t> DarkLightStrength{DrawSettings, 123}; // bit 7: off
inline constexpr SettingsField<uint8_t> DarkenChoice{DrawSettings, 33};       // non-zero: 'N' darkens
// The option panels' fields of the pens and the fill: the fill's gap check (index 0-4 of
// off, 3, 5, 7, 9), the pen's opacity (FillOpacity: bits 0-6, bit 7 off; the shapes' fills
// share it), the pen spacing (ArcStep), the tip size lock (0 or 1).
inline constexpr SettingsField<uint8_t> FillGapCheck{DrawSettings, 25};
inline constexpr SettingsField<uint8_t> PenSizeLock{DrawSettings, 79};
inline constexpr SettingsField<uint8_t> DrawModeByte{DrawSettings, 31};
// The figure tools' settings: the rectangle from its centre and its corners (0 square, 1-3
// rounded, times 8 pixels), the ellipse from its centre, tilted, its drawing (as ShapeMode)
// and portion (0 whole, 1 and 2 halves, 3 a quarter, 4 a free arc), and the line kind (0 a
// line, 1 connected lines, 2 a polygon outlined and filled, 3 filled only, 4 an arrow).
inline constexpr SettingsField<uint8_t> RectFromCentre{DrawSettings, 5};
inline constexpr SettingsField<uint8_t> RectCorners{DrawSettings, 6};
inline constexpr SettingsField<uint8_t> EllipseFromCentre{DrawSettings, 7};
inline constexpr SettingsField<uint8_t> EllipseTilted{DrawSettings, 8};
inline constexpr SettingsField<uint8_t> EllipseDrawMode{DrawSettings, 9};
inline constexpr SettingsField<uint8_t> EllipsePortion{DrawSettings, 10};
inline constexpr SettingsField<uint8_t> LineKind{DrawSettings, 12};
inline constexpr SettingsField<uint8_t> EdgeSmoothing{DrawSettings, 32};
inline constexpr SettingsField<uint8_t> FillOpacity{DrawSettings, 34};
inline constexpr SettingsField<uint16_t> PenOptionWord{DrawSettings, 35};
inline constexpr SettingsField<int16_t> GradationStartX{DrawSettings, 43};
inline constexpr SettingsField<int16_t> GradationStartY{DrawSettings, 45};
inline constexpr SettingsField<int16_t> GradationAngle{DrawSettings, 47};
inline constexpr SettingsField<int32_t> GridStepX{DrawSettings, 51};
inline constexpr SettingsField<int32_t> GridStepY{DrawSettings, 55};
inline constexpr SettingsField<int32_t> ArcStep{DrawSettings, 63};
inline constexpr SettingsField<uint8_t> TransparencyMethod{DrawSettings, 81};
inline constexpr SettingsField<int32_t> PartsSizeLimit{DrawSettings, 87};
// The colour the widened edge of a lifted selection takes (blue in byte 0; a level on grey
// pictures, an index on palette pictures).
inline constexpr SettingsField<uint32_t> SelectionWidenColour{DrawSettings, 103};
// Widening or narrowing the selection: dots (-40 to 40); the new edge's opacity in percent
// (1 to 100), bit 31 for a blurred edge instead.
inline constexpr SettingsField<int32_t> SelectionWidenAmount{DrawSettings, 95};
inline constexpr SettingsField<uint32_t> SelectionWidenEdge{DrawSettings, 99};
// The floating selection's shadow: the offset beside it (-100 to 100 dots) and the width
// around it (0 to 100), the colour, 100 - the transparency in percent, the kind (bit 0 a
// continuous gradation, bit 1 the gradation reversed, bit 2 a drop shadow) and the blur
// (0 to 50 dots).
inline constexpr SettingsField<int16_t> ShadowOffsetX{DrawSettings, 127};
inline constexpr SettingsField<int16_t> ShadowOffsetY{DrawSettings, 129};
inline constexpr SettingsField<int16_t> ShadowAroundX{DrawSettings, 131};
inline constexpr SettingsField<int16_t> ShadowAroundY{DrawSettings, 133};
inline constexpr SettingsField<uint32_t> ShadowColour{DrawSettings, 135};
inline constexpr SettingsField<uint8_t> ShadowOpacity{DrawSettings, 139};
inline constexpr SettingsField<uint8_t> ShadowKind{DrawSettings, 140};
inline constexpr SettingsField<uint8_t> ShadowBlur{DrawSettings, 141};
enum : uint8_t { kShadowGraded = 1, kShadowReversed = 2, kShadowDrop = 4 };
// The stamp: the least distance between presses (pixels), the scale and the transparency
// (percent); bit 31 of each switches it off and keeps the value.
inline constexpr SettingsField<int32_t> StampInterval{DrawSettings, 59};
inline constexpr SettingsField<int32_t> StampScale{DrawSettings, 143};
inline constexpr SettingsField<int32_t> StampTransparency{DrawSettings, 147};
// The stamp roller: the distance between presses in percent of the two parts' natural
// spacing (bit 31 switches it off: the natural spacing).
inline constexpr SettingsField<int32_t> StampRollerInterval{DrawSettings, 91};
inline constexpr SettingsField<uint32_t> PenTipPicture{DrawSettings, 107};
inline constexpr SettingsField<uint32_t> FillPatternPicture1{DrawSettings, 111};
inline constexpr SettingsField<uint32_t> FillPatternPicture2{DrawSettings, 115};
inline constexpr SettingsField<uint32_t> PenPanelPicture{DrawSettings, 119};
inline constexpr SettingsField<uint8_t> GridFlags{DrawSettings, 142};
inline constexpr SettingsBits GridHorizontal{DrawSettings, 142, 0x10};
inline constexpr SettingsBits GridVertical{DrawSettings, 142, 0x20};
inline constexpr SettingsBits GridSnap{DrawSettings, 142, 0x40};
inline constexpr SettingsBits GridShown{DrawSettings, 142, 0x80};
inline constexpr SettingsField<int16_t> ArrowAngle{DrawSettings, 151};
inline constexpr SettingsField<uint16_t> ArrowLength{DrawSettings, 153};
// The preset shape: bits 0-7 drawing, 16-30 the shape, 31 from the centre.
inline constexpr SettingsField<uint32_t> PresetShapeSetting{DrawSettings, 167};
inline constexpr SettingsField<uint32_t> DrawingColour{DrawSettings, 155};
inline constexpr SettingsField<uint32_t> GroundColour{DrawSettings, 159};
inline constexpr SettingsField<uint32_t> GridColour{DrawSettings, 163};
// Byte 171: bit 7 rulers shown; bits 0-1 the ruler unit the panes cycle through.
inline constexpr SettingsBits RulersShownBit{DrawSettings, 171, 0x80};
int GridUnit();

// The text tools' current attributes: opacity (bit 7 opaque, else percent), options (1 the
// caret takes the attributes before it, 2 box text is the current text tool, 4 font lists in
// one face, 8 antialias, 0x10 commit as a new layer), layout mode (0-4), font options (0x08
// TrueType only, 0x10 every character in the Japanese face, 0x20/0x40/0x80 the Japanese,
// symbol, Western slot holds a TrueType face), size in pixels, style flags, spacings, the
// shadow offsets (low 7 bits distance, bit 7 above or left) and the shadow's opacity.
inline constexpr SettingsField<uint8_t> TextOpacity{DrawSettings, 22};
inline constexpr SettingsField<uint8_t> TextOptions{DrawSettings, 23};
inline constexpr SettingsField<uint8_t> TextLayoutMode{DrawSettings, 24};
inline constexpr SettingsField<uint8_t> TextFontOptions{DrawSettings, 26};
inline constexpr SettingsField<uint16_t> TextSize{DrawSettings, 39};
inline constexpr SettingsField<uint16_t> TextStyleFlags{DrawSettings, 41};
inline constexpr SettingsField<int32_t> TextCharSpacing{DrawSettings, 67};
inline constexpr SettingsField<int32_t> TextLineSpacing{DrawSettings, 71};
inline constexpr SettingsField<uint8_t> TextShadowDx{DrawSettings, 124};
inline constexpr SettingsField<uint8_t> TextShadowDy{DrawSettings, 125};
inline constexpr SettingsField<uint8_t> TextShadowOpacity{DrawSettings, 126};
enum : uint8_t {
  kTextOptCaretTakesAttributes = 1,
  kTextOptBoxText = 2,
  kTextOptListsInOneFace = 4,
  kTextOptAntialias = 8,
  kTextOptNewLayer = 0x10,
};

// ---- ProgramSettings ----
inline constexpr SettingsField<uint32_t> ProgramSettingsSize{ProgramSettings, 0};
inline constexpr SettingsBits FrameMaximizedBit{ProgramSettings, 4, 0x01};
inline constexpr SettingsBits PalettesOffScreen{ProgramSettings, 4, 0x02};
inline constexpr SettingsField<uint8_t> NewImageColourKind{ProgramSettings, 5};
inline constexpr SettingsField<int32_t> NewImageResolutionX{ProgramSettings, 6};
inline constexpr SettingsField<int32_t> NewImageResolutionY{ProgramSettings, 10};
inline constexpr SettingsField<int32_t> NewImageWidth{ProgramSettings, 14};
inline constexpr SettingsField<int32_t> NewImageHeight{ProgramSettings, 18};
inline constexpr SettingsField<uint32_t> NewImageBackground{ProgramSettings, 22};
constexpr int kSizeHistoryOffset = 26;
constexpr int kResolutionHistoryOffset = 66;
inline constexpr SettingsField<uint16_t> RememberedResolutionX{ProgramSettings, 106};
inline constexpr SettingsField<uint16_t> RememberedResolutionY{ProgramSettings, 108};
inline constexpr SettingsField<uint16_t> RememberedWidth{ProgramSettings, 110};
inline constexpr SettingsField<uint16_t> RememberedHeight{ProgramSettings, 112};
inline constexpr SettingsField<uint32_t> RememberedBackground{ProgramSettings, 114};
inline constexpr SettingsField<uint8_t> RememberedColourKind{ProgramSettings, 118};
inline constexpr SettingsField<uint8_t> CenterPictureByte{ProgramSettings, 119};
inline constexpr SettingsField<uint8_t> OneShotModeByte{ProgramSettings, 120};
inline constexpr SettingsField<uint16_t> FrameX{ProgramSettings, 126};
inline constexpr SettingsField<uint16_t> FrameY{ProgramSettings, 128};
inline constexpr SettingsField<uint16_t> FrameWidth{ProgramSettings, 130};
inline constexpr SettingsField<uint16_t> FrameHeight{ProgramSettings, 132};
constexpr int kToolWindowPositionTableOffset = 134;
inline constexpr SettingsField<int32_t> FixedRotationAngle{ProgramSettings, 182};
inline constexpr SettingsField<uint32_t> MaskDisplayColor{ProgramSettings, 186};
inline constexpr SettingsField<uint16_t> ColourRangeWidth{ProgramSettings, 190};
inline constexpr SettingsField<uint8_t> ColourRangeKind{ProgramSettings, 192};
inline constexpr SettingsField<uint8_t> ColourSelectFlags{ProgramSettings, 193};
inline constexpr SettingsField<uint16_t> UndoCount{ProgramSettings, 196};
inline constexpr SettingsField<uint8_t> GradationRampOffset{ProgramSettings, 203};
inline constexpr SettingsField<uint8_t> SuppressMessages{ProgramSettings, 204};
// The colour palette's last page for a full-colour picture, as page id - 5714 (0..4).
inline constexpr SettingsField<uint8_t> ColourPalettePage{ProgramSettings, 225};
// The grey levels the colour tools pick while a mask or transparency plane is edited.
inline constexpr SettingsField<uint8_t> PlaneBasicLevel{ProgramSettings, 194};
inline constexpr SettingsField<uint8_t> PlaneGroundLevel{ProgramSettings, 195};
inline constexpr SettingsField<uint8_t> SelectionMoveMode{ProgramSettings, 210};
// The option panels: the colours the pick-up panel shows (16), the pen panel's tab (0-3),
// the fill up to the border colour (0 or 1), the fill tool's opacity (bits 0-6, bit 7 off)
// and the mask colour pick's reference (bits 14-15) and range (bits 0-11).
inline constexpr SettingsField<uint8_t> PickUpColourCount{ProgramSettings, 209};
inline constexpr SettingsField<uint8_t> PenPanelTab{ProgramSettings, 211};
inline constexpr SettingsField<uint8_t> FillToBorder{ProgramSettings, 214};
inline constexpr SettingsField<uint8_t> FillToolOpacity{ProgramSettings, 226};
inline constexpr SettingsField<uint16_t> MaskColourPick{ProgramSettings, 715};
inline constexpr SettingsField<uint8_t> ResampleQuality{ProgramSettings, 212};
inline constexpr SettingsField<uint8_t> SizeDialogUnit{ProgramSettings, 213};
inline constexpr SettingsField<uint8_t> MaskThreshold{ProgramSettings, 215};
// The threshold of the colour-depth change's "ﾍﾞﾀ(調整)".
inline constexpr SettingsField<uint8_t> DepthThreshold{ProgramSettings, 228};
inline constexpr SettingsField<uint8_t> KeepOldVersions{ProgramSettings, 218};
// The input-method mode restored when text input starts (0-3).
inline constexpr SettingsField<uint8_t> TextInputMode{ProgramSettings, 216};
// The text tools' face slots: NUL-terminated names in 34-byte slots.
constexpr int kJapaneseFaceOffset = 359;
constexpr int kWesternFaceOffset = 393;
constexpr int kSymbolFaceOffset = 427;
constexpr int kFaceSlotSize = 34;
inline constexpr SettingsField<uint8_t> NoEditAfterDrawing{ProgramSettings, 221};
inline constexpr SettingsField<uint8_t> PointerFlags{ProgramSettings, 229};
inline constexpr SettingsField<uint8_t> ToolBarButtonCount{ProgramSettings, 230};
inline constexpr SettingsField<uint8_t> ToolBarPosition{ProgramSettings, 231};
inline constexpr SettingsField<uint8_t> ClearClipboardAtExit{ProgramSettings, 232};
inline constexpr SettingsField<uint8_t> FileOpenFlags{ProgramSettings, 233};
inline constexpr SettingsBits ShowRecentFiles{ProgramSettings, 233, 0x01};
inline constexpr SettingsField<uint8_t> RecentFilesShown{ProgramSettings, 234};
inline constexpr SettingsField<uint8_t> SmallToolButtons{ProgramSettings, 235};
inline constexpr SettingsField<uint8_t> MenuModeByte{ProgramSettings, 236};
constexpr int kToolBarButtonsOffset = 237;
constexpr int kToolBarButtonsLength = 74;
constexpr int kNewImagePaletteNameOffset = 311;
constexpr int kRememberedPaletteNameOffset = 335;
constexpr int kPaletteNameLength = 24;
constexpr int kScaleHistoryOffset = 461;
constexpr int kGridHistoryOffset = 501;
constexpr int kGradationSettingsOffset = 541;
inline constexpr SettingsField<uint8_t> PluginFolderEnable{ProgramSettings, 685};
inline constexpr SettingsField<uint8_t> PluginMaskEffect{ProgramSettings, 686};
inline constexpr SettingsField<uint8_t> FitToPaper{ProgramSettings, 687};
inline constexpr SettingsField<uint8_t> MmxFlags{ProgramSettings, 688};
inline constexpr SettingsBits SelectVisibleImage{ProgramSettings, 696, 0x01};
inline constexpr SettingsField<int32_t> SelectionMoveSize{ProgramSettings, 701};
inline constexpr SettingsField<uint32_t> PanelFlags{ProgramSettings, 705};
// The effect palette and the filter commands: the current filter group (0 .. 4), each
// group's last position (five int16) and the palette's height (0: its minimum). Bytes no
// other field uses, 0 from the factory.
inline constexpr SettingsField<uint8_t> FilterGroup{ProgramSettings, 740};
// The symbol window's visible grid rows x 65536 (rows 5..99; anything else reads as 5).
inline constexpr SettingsField<int32_t> SymbolWindowRows{ProgramSettings, 729};
constexpr int kFilterGroupPositionsOffset = 741;
inline constexpr SettingsField<int16_t> FilterPaletteHeight{ProgramSettings, 751};
constexpr int kPercentHistoryOffset = 762;
constexpr int kToolPaletteOrderOffset = 802;
constexpr int kToolPaletteOrderLength = 26;

// ---- FilterSettings ----
inline constexpr SettingsField<uint32_t> FilterSettingsSize{FilterSettings, 0};
// The tone filters: posterize levels (2..256); the gamma coefficients in hundredths
// (10..400) for red, green, blue and luminance.
inline constexpr SettingsField<int16_t> PosterizeLevels{FilterSettings, 84};
inline constexpr SettingsField<int16_t> SepiaHue{FilterSettings, 88};
inline constexpr SettingsField<int16_t> SepiaSaturation{FilterSettings, 90};
// The blur and sharpen filters: Gaussian radius (7..100), sharpen strength index (0..2),
// the fine blur's and the fine sharpen's strengths (1..10).
inline constexpr SettingsField<int16_t> GaussianRadius{FilterSettings, 68};
inline constexpr SettingsField<int16_t> SharpenStrength{FilterSettings, 92};
inline constexpr SettingsField<int16_t> BlurDetailStrength{FilterSettings, 247};
inline constexpr SettingsField<int16_t> SharpenDetailStrength{FilterSettings, 249};
// The minimum and maximum filters' size (1..8) and the mosaic's cell size (2..100).
inline constexpr SettingsField<int16_t> MinMaxSize{FilterSettings, 74};
inline constexpr SettingsField<int16_t> MosaicCellSize{FilterSettings, 82};
constexpr int kGammaCoefficientsOffset = 253;
inline constexpr SettingsField<int16_t> GammaCoefficient(int channel) {
  return SettingsField<int16_t>{FilterSettings, kGammaCoefficientsOffset + 2 * channel};
}
// The custom filter: the 5 x 5 kernel row by row, its divisor and offset, the preset
// list's first visible line.
constexpr int kCustomKernelOffset = 8;
inline constexpr SettingsField<int16_t> CustomKernelValue(int index) {
  return SettingsField<int16_t>{FilterSettings, kCustomKernelOffset + 2 * index};
}
inline constexpr SettingsField<int16_t> CustomDivisor{FilterSettings, 58};
inline constexpr SettingsField<int16_t> CustomOffset{FilterSettings, 60};
inline constexpr SettingsField<int16_t> CustomListPosition{FilterSettings, 62};
// Noise amount (1..999) and colour noise (0, 1); diffusion strength (1..40).
inline constexpr SettingsField<int16_t> NoiseAmount{FilterSettings, 4};
inline constexpr SettingsField<int16_t> NoiseColour{FilterSettings, 6};
inline constexpr SettingsField<int16_t> DiffuseStrength{FilterSettings, 64};
// The lens: strength (1..100) and cut edges; the lens ripples' amplitude (0..20).
inline constexpr SettingsField<int16_t> LensStrength{FilterSettings, 70};
inline constexpr SettingsField<int16_t> LensCutEdges{FilterSettings, 72};
inline constexpr SettingsField<int16_t> LensRippleAmplitude{FilterSettings, 86};
// The wind: length (1..100), brightness threshold (0..255), direction (1 left, 0 right).
inline constexpr SettingsField<int16_t> WindLength{FilterSettings, 76};
inline constexpr SettingsField<int16_t> WindThreshold{FilterSettings, 78};
inline constexpr SettingsField<int16_t> WindDirection{FilterSettings, 80};
// The tiles: width and height (at least 1); joint width in bits 0-13 (at least 1) with
// shifting in bit 15 and raising in bit 14.
inline constexpr SettingsField<int16_t> TileWidth{FilterSettings, 94};
inline constexpr SettingsField<int16_t> TileHeight{FilterSettings, 96};
inline constexpr SettingsField<uint16_t> TileJoint{FilterSettings, 98};
// The plain blur's neighbourhood: 3, 5 or 7.
inline constexpr SettingsField<int16_t> UnfocusSize{FilterSettings, 100};
// The emboss filter: light direction 0 .. 7, centre weight 1 .. 10, kernel size 5 .. 11.
inline constexpr SettingsField<int16_t> FilterSettingsEmbossDirection{FilterSettings, 120};
inline constexpr SettingsField<int16_t> FilterSettingsEmbossCentre{FilterSettings, 122};
inline constexpr SettingsField<int16_t> FilterSettingsEmbossSize{FilterSettings, 124};
// The edge decoration: colour in bits 0-23 with the flags in 24-31, width (1 .. half the
// shorter side), density 1 .. 255, balance -255 .. 255.
inline constexpr SettingsField<int32_t> EdgeColourAndFlags{FilterSettings, 102};
inline constexpr SettingsField<int16_t> EdgeWidth{FilterSettings, 106};
inline constexpr SettingsField<int16_t> EdgeDensity{FilterSettings, 108};
inline constexpr SettingsField<int16_t> EdgeBalance{FilterSettings, 110};
// The ripple filter: amplitude and wavelength, 1 .. 999 each.
inline constexpr SettingsField<int16_t> RippleAmplitude{FilterSettings, 116};
inline constexpr SettingsField<int16_t> RippleWavelength{FilterSettings, 118};
// The photo cut-out and the framing: the part's position in its library (0 .. 199) and
// the cut-out's blur (0 none .. 3 strong).
inline constexpr SettingsField<int16_t> ShapeFramePart{FilterSettings, 112};
inline constexpr SettingsField<int16_t> ShapeFrameBlur{FilterSettings, 114};
// The displacement's pattern record (bits 0-14) and its wrap flag (bit 15).
inline constexpr SettingsField<int16_t> DisplacePatternWord{FilterSettings, 251};
// The 3-D text filter's record, 121 packed bytes at 126..246: the pose (axis x 100 and
// degrees), size 1..100, brightness 1..100, edge width 0..100, depth 1..100, direction
// 0..5, replace and show-background 0/1, the face name (33 bytes), character set kind 1
// or 2 (symbol), shape 0..6, alignment 0..9, one material for all faces 0/1, five colour
// words (face, edge, side, back, common) and five material words (bit 0 colour, bit 1
// pattern), the part switches, the edge kind (1..10 on, 11..20 off), spacing 0..500,
// bend -360..360 and the character rotations -180..180.
constexpr int kText3DSettingsOffset = 126;
constexpr int kText3DSettingsSize = 121;
inline constexpr SettingsField<int16_t> Text3DPoseAxisX{FilterSettings, 126};
inline constexpr SettingsField<int16_t> Text3DPoseAxisY{FilterSettings, 128};
inline constexpr SettingsField<int16_t> Text3DPoseAxisZ{FilterSettings, 130};
inline constexpr SettingsField<int16_t> Text3DPoseAngle{FilterSettings, 132};
inline constexpr SettingsField<int16_t> Text3DSize{FilterSettings, 134};
inline constexpr SettingsField<int16_t> Text3DBrightness{FilterSettings, 136};
inline constexpr SettingsField<int16_t> Text3DEdgeWidth{FilterSettings, 138};
inline constexpr SettingsField<int16_t> Text3DDepth{FilterSettings, 140};
inline constexpr SettingsField<int16_t> Text3DDirection{FilterSettings, 142};
inline constexpr SettingsField<int16_t> Text3DReplace{FilterSettings, 144};
inline constexpr SettingsField<int16_t> Text3DShowBackground{FilterSettings, 146};
constexpr int kText3DFontFaceOffset = 148;
constexpr int kText3DFontFaceSize = 33;
inline constexpr SettingsField<int16_t> Text3DCharSetKind{FilterSettings, 181};
inline constexpr SettingsField<int16_t> Text3DShape{FilterSettings, 183};
inline constexpr SettingsField<int16_t> Text3DAlignment{FilterSettings, 185};
inline constexpr SettingsField<int16_t> Text3DSameForAllFaces{FilterSettings, 187};
inline constexpr SettingsField<uint32_t> Text3DFaceColor{FilterSettings, 189};
inline constexpr SettingsField<uint32_t> Text3DEdgeColor{FilterSettings, 193};
inline constexpr SettingsField<uint32_t> Text3DSideColor{FilterSettings, 197};
inline constexpr SettingsField<uint32_t> Text3DBackColor{FilterSettings, 201};
inline constexpr SettingsField<uint32_t> Text3DCommonColor{FilterSettings, 205};
inline constexpr SettingsField<uint32_t> Text3DFaceMaterial{FilterSettings, 209};
inline constexpr SettingsField<uint32_t> Text3DEdgeMaterial{FilterSettings, 213};
inline constexpr SettingsField<uint32_t> Text3DSideMaterial{FilterSettings, 217};
inline constexpr SettingsField<uint32_t> Text3DBackMaterial{FilterSettings, 221};
inline constexpr SettingsField<uint32_t> Text3DCommonMaterial{FilterSettings, 225};
inline constexpr SettingsField<int16_t> Text3DShowFace{FilterSettings, 229};
inline constexpr SettingsField<int16_t> Text3DEdgeKind{FilterSettings, 231};
inline constexpr SettingsField<int16_t> Text3DShowSide{FilterSettings, 233};
inline constexpr SettingsField<int16_t> Text3DShowBack{FilterSettings, 235};
inline constexpr SettingsField<int16_t> Text3DSpacing{FilterSettings, 237};
inline constexpr SettingsField<int16_t> Text3DBend{FilterSettings, 239};
inline constexpr SettingsField<int16_t> Text3DCharRotX{FilterSettings, 241};
inline constexpr SettingsField<int16_t> Text3DCharRotY{FilterSettings, 243};
inline constexpr SettingsField<int16_t> Text3DCharRotZ{FilterSettings, 245};
// The face name of the record (a 33-byte field of the block).
inline char* Text3DFontFace() { return reinterpret_cast<char*>(FilterSettings + kText3DFontFaceOffset); }
// Puts every damaged field of the 3-D text record (out of range, a face name without its
// end) back to its factory value; the face name "ＭＳ ゴシック" when it is empty.
void RepairText3DSettings();

// The palette names as texts of the program block.
char* NewImagePaletteName();
char* RememberedPaletteName();
// "基本ﾊﾟﾚｯﾄ", the palette of a new image until the user keeps another.
extern const char kDefaultPaletteName[];
