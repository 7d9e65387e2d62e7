// The JPEG codec of the JPEG format plug-in: the one file that talks to libjpeg.
//
// Every function returns a code of the plug-in contract (XTNDError, 0 meaning success is
// written as kJpegOk here); nothing is thrown and nothing is shown. Pictures go into and
// come out of XTNDPicture records: on decoding the record's allocate callback provides
// the pixel buffer, on encoding the caller's planes are only read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/contract/XtndInterface.h"

constexpr uint16_t kJpegOk = 0xFFFF;  // success (every other value is an XTNDError)

struct JpegHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  int components = 0;
  bool progressive = false;
  // JFIF density: unit 0 (aspect only), 1 (dots per inch) or 2 (dots per cm).
  bool jfif = false;
  int densityUnit = 0;
  uint32_t xDensity = 0;
  uint32_t yDensity = 0;
  std::vector<uint8_t> exif;  // payload of the first "Exif" APP1 segment, after its 6-byte tag
  std::string comment;        // the first comment segment
  // The quality (1..100) whose standard luminance table is nearest to the file's first
  // quantisation table: what the options word of a write would need to match the file.
  int quality = 0;
};

// Reads the markers up to the first scan. Pictures of other than one, three or four
// (CMYK, YCCK) components are refused here already.
uint16_t ReadJpegHeader(FILE* file, JpegHeader& header);

// The quality of the standard luminance table nearest to a table of 64 steps in natural
// order (exact for files written with libjpeg's quality scaling); 0 without a table.
int EstimateQuality(const uint16_t* steps);

// Decodes the picture at 1/scaleDenominator of its size (1, 2, 4 or 8): grey pictures as
// 8-bit grey, colour pictures (CMYK and YCCK ones too) as 24-bit blue-green-red. Fills the
// record's size, colour type and bits, calls its allocate callback and writes the rows.
uint16_t DecodeJpeg(FILE* file, int scaleDenominator, XTNDPicture& picture, JpegHeader& header,
                    XTNDProgressProc progress);

// Writes a 24-bit, grey, palette or 1-bit picture as a baseline JPEG of the quality given
// (1..100), with the resolution in a JFIF segment when the picture gives one.
uint16_t EncodeJpeg(FILE* file, const XTNDPicture& picture, int quality,
                    XTNDProgressProc progress);
