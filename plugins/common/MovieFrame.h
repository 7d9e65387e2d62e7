// What the three movie plug-ins (AVI frames, video frames, QuickTime frames) share: a frame
// arrives as a device-independent bitmap with a 40-byte header; it is described in a picture
// record, reduced for the preview, drawn into a top-down section and handed to the host.
//
// Ownership: FrameFormat is a plain copy of a frame's header and colours; FrameCanvas owns
// its section and memory DC; the record's planes come from the host's allocation callback.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "XtdImage.h"
#include "platform/Scoped.h"
#include "plugins/contract/XtndInterface.h"

namespace xtd {

// A frame's header and up to 256 colour entries: the most a frame format may carry.
struct FrameFormat {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};
static_assert(sizeof(FrameFormat) == 1064, "frame format block is 1,064 bytes");

constexpr int32_t kPreviewBox = 96;
constexpr int kPreviewIconId = 101;

// Colour entries that follow a frame's header: the used-colour count (0 = all 2^bits for up
// to 8 bits), never more than 2^bits for up to 8 bits nor more than 256. The count comes
// from outside (a file, a decoder, another process) and must not size a copy unchecked.
// The full path of the program `name` in the folder of `module` (a movie plug-in's helper
// program beside it, never one found on the search path); empty when the module's own path
// does not fit.
std::string ProgramBeside(HMODULE module, const char* name);

uint32_t ColourEntries(const BITMAPINFOHEADER& header);
// Bytes between the header and the pixels of a packed frame: 12 bytes of masks for a
// bit-field frame, else the colour entries.
uint32_t TableBytes(const BITMAPINFOHEADER& header);
// Bytes of one row of a frame, padded to 4.
uint32_t FrameStride(int32_t width, uint32_t bits);

// Whether a frame's first two colour entries are black and white, in either order.
bool IsBlackAndWhite(const FrameFormat& frame);

// Fills the first 44 bytes of `record` (width to mask row bytes) from the frame's header and,
// for indexed pictures when the record has a palette, the palette.
void DescribeFrame(const FrameFormat& frame, XTNDPicture* record);

// A movie plug-in's format record: its description and format name, version 1.1, movie and
// still-picture kinds with the colour flags given.
void DescribeMovieFormat(XTNDInfo& record, const char* description, const char* formatName, uint32_t colourFlags);

// The file-type flags of a movie whose frames have this format: the movie kind and one of
// monochrome, 16 colours, 256 colours or full colour.
uint32_t MovieFileTypeFlags(const FrameFormat& frame);

// Fits a size into the preview box by the largest whole percentage; a size that fits stays.
void FitPreview(int32_t& width, int32_t& height);

// The header of the section a frame is drawn into: 16 and 32 bits become 24, compression
// none, height positive (top row first), image size stride × height; a one-bit frame
// whose colours are not black and white becomes 8 bits with its two colours. For the
// preview the size is fitted into the preview box and the section is full colour whatever
// the frame's depth: a reduced frame drawn into the frame's own colours comes out darker and
// in fewer colours, and the icon's mask, laid on a section of the frame's colours, turns
// into colours of the frame's table.
FrameFormat TargetFormat(const FrameFormat& frame, bool preview);

// A top-down section with a target header, selected into a memory DC compatible with the
// screen.
class FrameCanvas {
 public:
  FrameCanvas() = default;
  FrameCanvas(const FrameCanvas&) = delete;
  FrameCanvas& operator=(const FrameCanvas&) = delete;
  ~FrameCanvas();
  bool Create(const FrameFormat& target);
  HDC Dc() const { return dc_.Get(); }
  const uint8_t* Bits() const { return bits_; }
  uint32_t Stride() const { return stride_; }
  int32_t Height() const { return height_; }

 private:
  ScopedCreateDC dc_;
  ScopedGdiObject<HBITMAP> section_;
  HGDIOBJ previous_ = nullptr;
  uint8_t* bits_ = nullptr;
  uint32_t stride_ = 0;
  int32_t height_ = 0;
};

// A frame's rows as DrawDib takes them: bottom row first. A top-down frame (negative height)
// gets its rows copied in reverse order and its header's height made positive, so that it
// is drawn upright; any other frame is used as it is.
class UprightRows {
 public:
  UprightRows(BITMAPINFOHEADER& header, const uint8_t* pixels);
  const uint8_t* Pixels() const { return pixels_; }

 private:
  std::vector<uint8_t> copy_;
  const uint8_t* pixels_;
};

// Draws the plug-in's icon 101 (32 × 32) at the top-left corner of a preview.
void DrawPreviewIcon(HDC dc, HINSTANCE module);

// Describes the record from the frame at the target's size (as full colour when the target
// is), calls the host's allocation
// callback and copies the canvas's rows into the record's pixels. False (not enough memory)
// when the callback fails.
bool DeliverFrame(const FrameFormat& frame, const FrameFormat& target, const FrameCanvas& canvas,
                  XTNDPicture* record);

}  // namespace xtd
