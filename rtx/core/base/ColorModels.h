// Colour models with their integer arithmetic: HSV (colour pickers) or its complementary
// CMY, HLS and fixed-point HLS (tone and colour filters) and YCbCr (filters working on
// brightness apart from colour); and the standard palette of new palette pictures.
//
// A colour triple is three 32-bit integers converted in place: {red, green, blue} (0-255)
// on one side, the model's three values on the other.
#pragma once

#include <cstdint>

struct vdatadef;

using ColorTripleConverter = void (*)(int32_t* triple);

// The pair the colour panels convert through: model -> RGB and RGB -> model. At start
// HsvToRgb and RgbToHsv.
extern ColorTripleConverter gColorModelToRgb;
extern ColorTripleConverter gRgbToColorModel;

// The colour-model setting: 0 HSV, 1 CMY (InvertRgbTriple both ways); other values leave
// the pair as it is.
void SelectColorModelConverters(int32_t colourModel);

void InvertRgbTriple(int32_t* triple);
void HsvToRgb(int32_t* triple);  // {hue 0-359, saturation, value} -> {r, g, b}
void RgbToHsv(int32_t* triple);  // a grey keeps its hue field (the red input)
void RgbToHls(int32_t* triple);  // -> {hue, saturation, lightness}
void HlsToRgb(int32_t* triple);
// Hue in degrees * 4096 (full turn 1474560), lightness and saturation in 1/4096.
void RgbToHlsFixed(int32_t r, int32_t g, int32_t b, int32_t* hue, int32_t* lightness,
                   int32_t* saturation);
void HlsToRgbFixed(int32_t hue, int32_t lightness, int32_t saturation, int32_t* r, int32_t* g,
                   int32_t* b);
void RgbToYCbCr(int32_t* triple);  // BT.601 weights in 1/1024
void YCbCrToRgb(int32_t* triple);  // clamped to 0-255

// Fills the picture's palette with the standard colours for its depth and colour count.
void MakeStandardPalette(vdatadef* picture);
