// Reading and writing ImageRecords through the converters.
#include "albumconverters/ImageFileOps.h"

#include <algorithm>

#include "albumpicture/XTDImage.h"

namespace {

// Runs a read into a fresh buffer and moves the picture into the record.
template <typename ReadFn>
void ReadInto(ImageRecord& record, ReadFn read) {
  // Cleared before the read, so that the handler below works on an empty record, not on leftover
  // values, when the read fails early.
  ClearImage(record);
  try {
    XTDImage image;
    read(image);
    // Inside the try as well, so that a record filled only in part is freed before the error goes
    // on.
    image.ToImageRecord(record);
  } catch (...) {
    FreeImage(record);
    ClearImage(record);
    throw;
  }
}

}  // namespace

void ReadImageFile(XTDList& list, const char* path, char* title, ImageRecord& record,
                   int32_t option, XTNDProgressProc progress, HWND owner) {
  // ReadInto runs the lambda before it returns, so capturing the arguments by reference is enough.
  ReadInto(record, [&](XTDImage& image) { list.Read(path, title, image, option, progress, owner); });
}

void ReadImageFileEx(XTDList& list, const char* path, char* title, ImageRecord& record,
                     uint32_t* options, int32_t option, XTNDProgressProc progress, HWND owner) {
  ReadInto(record, [&](XTDImage& image) {
    list.ReadEx(path, title, image, options, option, progress, owner);
  });
}

void WriteImageFile(XTDList& list, const char* path, char* title, const ImageRecord& record,
                    int32_t option, XTNDProgressProc progress, HWND owner) {
  XTDImage image;
  // The null stands for no separate resolutions; WriteImageWithOptionEx hands over the caller's
  // pair instead.
  XTDImage::XTDImageFrom(image, record, nullptr);
  list.Write(path, title, image, option, progress, owner);
}

void WriteImageFileEx(XTDList& list, const char* path, char* title, const ImageRecord& record,
                      uint32_t* options, int32_t option, XTNDProgressProc progress, HWND owner) {
  XTDImage image;
  XTDImage::XTDImageFrom(image, record, nullptr);
  list.WriteImage(path, title, image, options, option, progress, owner);
}

void ReadImageWithOption(XTDList& list, const char* path, char* title, ImageRecord& record,
                         uint32_t option, XTNDProgressProc progress) {
  ReadInto(record, [&](XTDImage& image) {
    list.ReadWithOption(path, title, image, option, progress);
  });
}

void WriteImageWithOptionEx(XTDList& list, const char* path, char* title,
                            const ImageRecord& record, const uint32_t resolutions[2],
                            uint32_t option, XTNDProgressProc progress) {
  XTDImage image;
  XTDImage::XTDImageFrom(image, record, resolutions);
  list.WriteWithOption(path, title, image, option, progress);
}

void ReadFullImage(XTDList& list, const char* path, char* title, XTDImage& image,
                   XTNDProgressProc progress) {
  // A null result takes the plain read below. Files whose converter is named PCD or FPX, in any
  // case, are read with option 5 or 0 instead.
  XTDProc* p = list.FindForFile(path, XTND_CMD_READ_WITH_OPTION);
  if (p && EqualIgnoringCase(p->FormatName(), "PCD")) {
    list.ReadWithOption(path, title, image, 5, progress);
  } else if (p && EqualIgnoringCase(p->FormatName(), "FPX")) {
    list.ReadWithOption(path, title, image, 0, progress);
  } else {
    list.Read(path, title, image, 0, progress, ConverterOwnerWindow());
  }
}

void ReadFullImageFile(XTDList& list, const char* path, char* title, ImageRecord& record,
                       XTNDProgressProc progress) {
  // ReadFullImage only fills the exchange buffer; ReadInto adds the move into the record and the
  // cleanup on failure.
  ReadInto(record, [&](XTDImage& image) { ReadFullImage(list, path, title, image, progress); });
}

void ReadImageFitted(XTDList& list, const char* path, ImageRecord& record, uint32_t maxWidth,
                     uint32_t maxHeight) {
  ScopedImage preview;
  ReadInto(*preview, [&](XTDImage& image) {
    // The box lets a converter decode a smaller picture where it can.
    image.Picture().width = maxWidth;
    image.Picture().height = maxHeight;
    list.ReadPreview(path, image);
  });
  const uint32_t w = uint32_t(preview->width), h = uint32_t(preview->height);
  // A picture already within the box is handed over as it is, never enlarged.
  if (w <= maxWidth && h <= maxHeight) {
    record = preview.Release();
    return;
  }
  uint32_t fw = 1, fh = 1;
  // Tries whole percentages downwards, so both sides shrink by the same factor: 400 x 300 for a 96
  // x 96 box fails at 25 with 100 x 75 and stops at 24 with 96 x 72. The product is 64-bit because
  // a side times 100 can pass 32 bits, and a side that rounds down to 0 becomes 1.
  for (uint32_t n = 100; n >= 1; --n) {
    fw = std::max<uint32_t>(1, uint32_t(uint64_t(w) * n / 100));
    fh = std::max<uint32_t>(1, uint32_t(uint64_t(h) * n / 100));
    if (fw <= maxWidth && fh <= maxHeight) break;
  }
  ScopedImage fitted;
  fitted->flags = preview->flags;
  fitted->bits = preview->bits;
  fitted->keyColour = preview->keyColour;
  fitted->paletteCount = preview->paletteCount;
  fitted->width = int32_t(fw);
  fitted->height = int32_t(fh);
  // AllocImage gets nothing but the record, so size, depth, flags and palette count are set before
  // it.
  AllocImage(*fitted);
  StretchImage(*fitted, *preview);
  record = fitted.Release();
}
