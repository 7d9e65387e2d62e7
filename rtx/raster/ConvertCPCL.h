// The colour conversion engine: the pixels of one picture converted into a target of
// another depth (black and white, the 8 corner colours, web, optimal or given palettes,
// grey, full colour). The caller makes the target (same size, its own rows) and its
// palette, picks one mode and reads the result; every mode answers false when its work
// memory cannot be had (the target is then incomplete).
//
// Conventions: 24-bit pixels blue, green, red; 8-bit pixels are indexes into the palette
// the engine holds (8-bit sources are read through it); 1-bit rows most significant bit
// first, 1 = white. Luminance = (299 R + 587 G + 114 B + 5) / 1000.
#pragma once
#include <cstdint>

#include "rtxcom3/rtxcom3.h"

class ConvertCPCL {
 public:
  // palette: the target's palette (count entries) through which 8-bit sources are read
  // too; the palette modes overwrite it. greySource: an 8-bit source holds grey levels.
  ConvertCPCL(const Colorpctldef& source, int paletteCount, PalletDef* palette, bool greySource = false);
  virtual ~ConvertCPCL();
  ConvertCPCL(const ConvertCPCL&) = delete;
  ConvertCPCL& operator=(const ConvertCPCL&) = delete;

  // Row progress; a non-zero answer stops the mode with false.
  virtual int Progress(int row) { (void)row; return 0; }
  virtual void BeginProgress(int total) { (void)total; }

  int PixelLuminance(const unsigned char* row, uint32_t x) const;
  static int OtsuThreshold(const uint32_t* histogram, uint32_t pixels);

  // Black and white (1-bit target).
  bool ToMonoThreshold(Colorpctldef& target, int threshold);
  bool ToMonoAutoThreshold(Colorpctldef& target);
  bool ToMonoAdaptive(Colorpctldef& target);
  bool ToMonoErrorDiffusion(Colorpctldef& target);
  bool ToMonoPatternDither(Colorpctldef& target, int kind);
  // 8 colours (8-bit target, index bit 0 blue, bit 1 red, bit 2 green).
  bool ToEightColorsThreshold(Colorpctldef& target, int threshold);
  bool ToEightColorsAutoThreshold(Colorpctldef& target);
  bool ToEightColorsDiffusion(Colorpctldef& target);
  bool ToEightColorsDither(Colorpctldef& target, int kind);
  // Palette modes.
  bool ToWebPaletteDither(Colorpctldef& target, int kind);
  bool ToWebPaletteErrorDiffusion(Colorpctldef& target);
  bool ToPaletteExactColors(Colorpctldef& target);
  // The nearest entries of the engine's palette with the error spread to the neighbours.
  bool ToPaletteErrorDiffusion(Colorpctldef& target);
  bool ToOptimalPalette(Colorpctldef& target, bool diffuse);
  // The 16 most used colours (near colours counted together); the target palette becomes
  // those 16 entries followed by 240 black ones. A 24-bit source goes through the optimal
  // 256-colour palette first.
  bool ToOptimal16Palette(Colorpctldef& target);
  // Every entry that has pixels takes the counts of the later entries whose channels agree
  // with its own in their top 3 bits; those keep 0.
  static void MergeNearColorCounts(const PalletDef* palette, uint32_t counts[256]);
  bool RemapToPalette(Colorpctldef& target);
  // An 8-bit source read through sourcePalette into the engine's palette: indices whose
  // entry is the same in both stay, the others take the nearest colour. The target is
  // written only when some index changed; true also when nothing had to change.
  bool RemapPaletteIndices(Colorpctldef& target, const PalletDef* sourcePalette);
  bool ToGrey(Colorpctldef& target);

 private:
  // Every pixel's index from its colour and its cell of the 8 x 8 dither matrix of kind.
  template <class IndexOf>
  bool DitherEachPixel(Colorpctldef& target, int kind, IndexOf indexOf);
  void SourceRgb(const unsigned char* row, uint32_t x, int rgb[3]) const;
  const unsigned char* SourceRow(uint32_t y) const { return source_.pixels + y * source_.rowBytes; }
  bool DiffuseToPalette(Colorpctldef& target, const PalletDef* palette, int count, const uint8_t* map);

  Colorpctldef source_;
  int count_;
  PalletDef* palette_;
  bool grey_;
};

// The 8 x 8 threshold table of a dither kind: 0 "4x4 ﾍﾞｲﾔ", 1 "4x4 網点", 2 "8x8 網点１",
// 3 "8x8 網点２".
void BuildDitherMatrix(int kind, uint8_t table[8][8]);

// Entries 0..215: {i, 51 r, 51 g, 51 b} with i = 36 r + 6 g + b; 216..255 black.
void FillWebPalette(PalletDef* palette);
// Entries 0..7: the corner colours (bit 0 blue, bit 1 red, bit 2 green).
void SetEightColorPalette(PalletDef* palette);
