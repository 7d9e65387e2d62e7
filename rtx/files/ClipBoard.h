// Pictures on the clipboard. A copy puts the program's private block ("Native", see
// ClipBlock.h) on the clipboard together with the standard forms other programs read (a
// packed DIB and a metafile picture), all announced for delayed rendering: nothing is made
// until another program asks, or until the owner window goes away. Reading back takes the
// best form there is, in the order private block, DIB, bitmap, enhanced metafile, either
// exactly as stored or converted to the depth of the current picture. Window thread only.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "rtx/core/base/EdRect.h"
#include "rtxcom3/rtxcom3.h"

// What a read without conversion tells about the palette and resolution of the picture.
struct ClipPaletteRecord {
  int32_t entries;  // 0 for full-colour and 1-bit pictures
  int32_t xDpi;
  int32_t yDpi;
  PalletDef palette[PALLET_ENTRIES];  // {index, red, green, blue}
};
static_assert(sizeof(ClipPaletteRecord) == 12 + 4 * PALLET_ENTRIES, "the palette record's layout");

// The private format's registered name; the album program registers the same one.
constexpr const char* kPrivateClipboardFormatName = "Corvinaフォトレタッチ 1.0 画像";

// Keeps the owner window (the main frame) and registers the private format; 0 on success,
// 1 when the registration failed. The class name goes into the "OwnerLink" block.
int RegisterImageClipboardFormat(HWND owner, const char* className = "RTX.Document.1");
UINT PrivateClipboardFormat();
UINT NativeClipboardFormat();
UINT OwnerLinkClipboardFormat();

// Puts a picture (its mask in the image convention: set = opaque) on the clipboard under
// the name (or none). Resolution, palette and background colour are the current picture's.
// Without an owner window the formats are made at once. Non-zero on success; on failure the
// clipboard keeps what it held.
int PutPictureOnClipboard(const Colorpctldef& picture, const char* name);
// The owner window's WM_RENDERFORMAT, WM_RENDERALLFORMATS and WM_DESTROYCLIPBOARD.
void RenderClipboardFormat(UINT format);
int RenderAllClipboardFormats();
void FreeClipboardCache();
// Whether blocks are kept for delayed rendering (tests look).
bool ClipboardCacheHeld();
// Empties the clipboard when the owner window owns it; non-zero when it did.
int ClearOwnClipboard();

bool ClipboardHasPicture();
bool ClipboardHasEnhMetafile();

// Where a pasted picture of width x height goes in the visible part of the view (inclusive
// picture coordinates): centred, or at the visible part's top-left when the centred corner
// would not lie inside it.
EdRect CenterPictureInView(int32_t width, int32_t height, const EdRect& visible);

// Text on the clipboard (CF_TEXT), for the text tools and their dialogs.
bool ClipboardHasText();
// The clipboard's text when it is shorter than 200 bytes; none otherwise. Another program's
// block may lack its terminator: nothing past the block is read.
std::optional<std::string> GetClipboardText();
// The text of a block of `size` bytes: up to its first zero byte, or the whole block.
std::string TextOfClipboardBlock(const char* data, size_t size);
// Empties the clipboard and puts a copy of the text on it as CF_TEXT; when the clipboard
// cannot be opened nothing changes (false).
bool SetClipboardText(const std::string& text);
// The flag that asks for every delayed clipboard form to be rendered when the program
// ends: set by the copy for launching editors, cleared by the plain copy.
void SetClipboardKeepFlag(bool keep);
bool ClipboardKeepFlag();

// The builders of the standard forms.
HGLOBAL DuplicateGlobalMemory(HGLOBAL block);
// A packed DIB of a 1-, 4-, 8- or 24-bit picture: rows bottom-up, pixels per metre from the
// resolutions (0 keeps 0); none without memory or for another depth.
HGLOBAL MakePackedDib(const Colorpctldef& picture, const PalletDef* palette, int32_t xDpi, int32_t yDpi);
// A metafile picture (MM_ANISOTROPIC, extents in 0.01 mm at the screen's resolution) that
// draws the packed DIB; none on failure.
HGLOBAL MakeMetafilePictFromDib(HGLOBAL dib);
HGLOBAL MakeMetafilePict(const Colorpctldef& picture, const PalletDef* palette, int32_t xDpi, int32_t yDpi);
// The standard forms of a private block; outside its mask the block's pixels take its
// outside colour first.
HGLOBAL PackedDibFromClipBlock(HGLOBAL block);
HGLOBAL MetafilePictFromClipBlock(HGLOBAL block);
// The first text and its terminator, the second and its terminator when given, then two
// zero bytes (three without a second text); none when it exceeds 2048 bytes.
HGLOBAL MakeStringPairBlock(const char* first, const char* second);

// Results of the readers.
enum : int {
  kClipReadNone = 0,       // nothing readable (or no memory)
  kClipReadDone = 1,
  kClipReadTooLarge = -1,  // a side above 9999 pixels: nothing was allocated
};

// Reads the best form into picture (planes from AllocZeroed: FreeClipboardPicture).
// convert: to the depth and palette of the current picture; otherwise as stored, with the
// palette and resolutions in palette (when given). name receives the stored name (an
// AllocZeroed block) when the picture came from a private block with one. metafileOnly
// reads only an enhanced metafile, rendered with a mask.
int GetPictureFromClipboard(bool convert, Colorpctldef* picture, char** name, ClipPaletteRecord* palette,
                            bool metafileOnly);
void FreeClipboardPicture(Colorpctldef* picture);
// Every picture that comes into another (pasted, loaded from a parts library, a layer or a
// selection dragged over) goes through this one conversion. out becomes a copy of the
// source (1, 4, 8 or 24 bits) in the depth and palette of the current picture under the busy
// cursor, in planes of its own (FreeClipboardPicture): equal depths are copied, 8 bits then
// grey to grey or remapped onto the current palette; full colour reads a palette source
// through its palette; 8 bits take full colour by the nearest entries (grey by luminance)
// and black and white as its two nearest; black and white takes the others at a threshold
// from their histogram. An 8-bit source is read through palette (count entries), a grey one
// without a palette holds its levels. A mask comes along in 8 bits for a full-colour or grey
// picture, else in 1; the key colour is white. False without memory or
// a depth of 1, 4, 8 or 24 bits. Without a current picture the source comes in full colour.
bool ConvertPictureForTarget(const Colorpctldef& source, uint32_t count, const PalletDef* palette, Colorpctldef* out);

// The readers, on blocks handed in (tests call them directly).
int ReadPrivateClipBlock(HGLOBAL block, bool convert, Colorpctldef* picture, char** name, ClipPaletteRecord* palette);
int ReadClipboardDib(HGLOBAL dib, bool convert, Colorpctldef* picture, ClipPaletteRecord* palette);
HGLOBAL BitmapToPackedDib(HBITMAP bitmap, HPALETTE palette);
int ReadEnhMetafile(HENHMETAFILE metafile, bool withMask, bool convert, Colorpctldef* picture, ClipPaletteRecord* palette);
// (v * 254 + 5000) / 10000, kept within 10..9999.
int32_t DibDpiFromPelsPerMetre(int32_t pelsPerMetre);
