// Changing a picture's colour depth: the dialog "画像の色数変更" chooses the target depth
// (black and white, 16 colours, 256 colours, full colour, grey), the method and, for 256
// colours, the palette; the picture is converted into a new document.
#pragma once
#include <cstdint>

class TWindow;

enum ColourDepthTarget : int { kDepthMono = 0, kDepth16, kDepth256, kDepthFull, kDepthGrey };
enum ColourDepthMethod : int {
  kMethodAdaptive = 0,      // "版画"
  kMethodAutoThreshold,     // "ﾍﾞﾀ(自動)"
  kMethodDiffusion,         // "誤差拡散"
  kMethodNearest,           // "近似色"
  kMethodDitherFirst,       // 4..7: the four dither matrices
  kMethodThreshold = 8,     // "ﾍﾞﾀ(調整)"
  kMethodOptimal,           // "最適ﾊﾟﾚｯﾄ"
  kMethodOptimalDiffusion,  // "最適ﾊﾟﾚｯﾄ+誤差拡散"
};
enum ColourDepthPalette : int { kPaletteBasic = 0, kPaletteGrey, kPaletteWeb };

// The depth of a picture: 1 with a 16-colour palette, else 2 for 8 bits, 3 for 24 bits,
// else 0; a grey picture is 4.
struct vdatadef;
int CurrentColourDepth(const vdatadef& picture);

// What the dialog offers for a target from the current depth, with the method and the
// palette the rules leave chosen.
struct DepthChoice {
  int target = kDepth256;
  int method = kMethodOptimalDiffusion;
  int palette = kPaletteWeb;
  bool methodEnabled[11] = {};
  bool paletteEnabled = false;
  bool thresholdEnabled = false;
};
DepthChoice ApplyDepthRules(int current, int target, int method, int palette);

// Converts the current picture into a new document; false when nothing was made.
bool ConvertColorDepth(int target, int method, int palette);
// The command: the dialog, the notice, the conversion. False when cancelled or refused.
bool RunColorDepthDialog(TWindow* parent);
