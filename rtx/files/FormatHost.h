// The retouch program's format host: its one converter list (the suite's shared host with
// the built-in converter of the program's own image file registered first) and the file
// operations the documents call.
//
// Every operation does nothing and answers 0, false or an empty text while no list exists.
// Failures are thrown as message exceptions of the class library (TXOwl) carrying the
// program's string 6130 + code (6136 when no converter handles the file), the converter's
// own text, or 32763; a cancellation (code 0) throws DocumentCancel, which shows nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "plugins/contract/XtndInterface.h"
#include "rtxcom3/rtxcom3.h"

class ConverterList;
struct vdatadef;
struct QrpContent;

// A picture read from a file: its planes (from AllocZeroed, freed with the record) and
// what the document takes over with them.
struct PictureFile {
  PictureFile();
  ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  Colorpctldef record;           // 1, 8 or 24 bits; no mask plane
  PalletDef palette[PALLET_ENTRIES];
  uint32_t colourCount = 0;      // entries of the palette that count (8-bit pictures)
  bool grey = false;             // an 8-bit grey ramp
  int32_t xDpi = 0;              // 0 when the file gives none
  int32_t yDpi = 0;
  uint32_t options = 0;          // the converter's option word, kept with the document
  uint32_t background = 0;       // palette index below 24 bits, else 0x00RRGGBB
  bool hasBackground = false;    // whether the converter's answer gave the background
  char formatName[4] = {};       // the converter that read it
  char title[64] = {};
  // What the program's own file holds beyond the picture (masks, layers, drawing colours,
  // print settings, view), for the document to take; null for other formats.
  std::shared_ptr<QrpContent> native;
};

// Full-colour values cross to the converters as red | green << 8 | blue << 16 (the order
// of their palettes); the program keeps 0x00RRGGBB. One rule both ways.
uint32_t ColourToExchange(uint32_t rgb);
uint32_t ColourFromExchange(uint32_t value);

// Moves a converter's answer into a read picture: planes taken over, a two-colour picture
// made black on white, palette, colour count, background and resolutions. Throws the read
// failure (6131) when the answer does not describe the planes it was given.
class XtndExchange;
void ExchangeRecordToDocument(XtndExchange& exchange, PictureFile& out);

// The resolution rule of every read: 0 gives the settings' new-image resolution, values are
// held to 10 .. 9999.
int32_t ReadResolution(int32_t stored);

// Fills the layers and stored masks of the document that owns the picture into a file's
// content; the document layer sets it, so that every write of the program's own file
// (saving, backups) keeps them. Without one the picture alone is written.
using NativeDocumentDescriber = bool (*)(const vdatadef& picture, QrpContent& content);
void SetNativeDocumentDescriber(NativeDocumentDescriber describer);

// The built-in converter of the program's own image file.
const XTNDInfo& NativeConverterInfo();

void CreateConverterList(HMODULE programModule);
void DestroyConverterList();
ConverterList* GetConverterList();

// The picture information of a file (command 5) with the resolution rule applied: 0 gives
// the settings' new-image resolution, values are held to 10 .. 9999.
void ReadPictureInfo(const char* path, XTNDPicture* info);
// The title a file keeps in its information block (command 5), at most 255 bytes; no
// pixels are read.
void ReadFileInfoBlock(const char* path, char* title256);
// The small picture a file carries or its converter makes quickly (command 5), for a
// preview fitted into boxWidth x boxHeight (0: no box): false, with nothing in preview,
// when the converter gives none; a damaged file throws as the reads do.
bool ReadFilePreview(const char* path, PictureFile& preview, int32_t boxWidth, int32_t boxHeight);
// Reads a file with the converter of its extension (the program's own file directly).
void ReadDocumentFile(const char* path, PictureFile& picture, int32_t option,
                      XTNDProgressProc progress);
// Writes a picture with the writer of the path's extension; options is the document's
// option word, which the converter may update.
void WriteDocumentFile(const char* path, const char* title, const vdatadef& picture,
                       uint32_t* options, int32_t option, XTNDProgressProc progress);

bool HasWriterConverter(const char* path);
bool SameConverter(const char* a, const char* b);
uint32_t ConverterCapabilities(const char* path);
uint32_t ConverterFileTypeFlags(const char* path);
std::string OpenDialogFilter();
std::string SaveDialogFilter();

// Throws the program's exception for a converter's error code.
[[noreturn]] void RaiseConverterError(uint16_t code, const char* ownText);
