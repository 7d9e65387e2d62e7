#include "rtx/document/ImageDocumentMaker.h"

#include "rtx/core/RtxSettings.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "rtx/core/AutoBackup.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/core/base/ColorModels.h"

namespace {

RDocData* Show(VDefData* document) {
  VDefWind* window = nullptr;
  try {
    window = new VDefWind(document);
    if (!window->Create()) throw DocumentCancel();
  } catch (...) {
    delete document;  // its windows go with it
    throw;
  }
  return document;
}

// A blank picture of the New dialog's colour kind (0 black and white, 1 16 colours, 2 256
// colours, 4 grey) filled with the background colour; its palette the standard colours
// with the palette the settings name over them.
void MakeBlankOfKind(VDefEditData* document, int32_t width, int32_t height, int kind) {
  vdatadef colours{};
  colours.bits = kind == 0 ? 1 : 8;
  colours.colourCount = kind == 0 ? 2 : kind == 1 ? 16 : 256;
  MakeStandardPalette(&colours);
  if (kind == 1 || kind == 2) LoadSettingsPalette(colours, 0);
  Colorpctldef image{};
  image.bits = (uint16_t)colours.bits;
  image.width = (uint32_t)width;
  image.height = (uint32_t)height;
  image.rowBytes = (int32_t)(((uint32_t)width * colours.bits + 31) / 32 * 4);
  std::vector<unsigned char> pixels((size_t)image.rowBytes * (uint32_t)height);
  image.pixels = pixels.data();
  LoadPictureFromImage(document, image, 0, 0, kind == 4 ? 0x80000000u | 256 : colours.colourCount, colours.palette);
  vdatadef* p = document->Picture();
  std::memset(p->pixels, p->bits == 1 ? (p->background ? 0xFF : 0) : (int)(p->background & 0xFF), p->pixelBytes);
  document->PictureReshaped();
}

}  // namespace

RDocData* ImageDocumentMaker::OpenFile(const OpenFileRequest& request) {
  VDefEditData* document = new VDefEditData(application_, request.albumEdit, request.secondArgument);
  try {
    document->LoadFile(request.path);
    if (IsBackupFileName(request.path)) document->TakeNameOfBackup(request.path);
    document->Activate();
  } catch (...) {
    delete document;
    throw;
  }
  return Show(document);
}

void MakeBlankPictureFromSettings(VDefEditData* document) {
  const int32_t width = NewImageWidth.Get(), height = NewImageHeight.Get();
  const bool fits = width >= 1 && width <= 9999 && height >= 1 && height <= 9999;
  // Working values never taken from the settings (no size) make the full-colour default.
  const int kind = fits ? NewImageColourKind.Get() : 3;
  if (kind == 0 || kind == 1 || kind == 2 || kind == 4) {
    MakeBlankOfKind(document, fits ? width : 640, fits ? height : 480, kind);
  } else if (!document->MakeBlank(fits ? width : 640, fits ? height : 480)) {
    throw DocumentCancel();
  } else {
    MakeStandardPalette(document->Picture());
    LoadSettingsPalette(*document->Picture(), 0);
    // The resolution the New dialog showed and the user typed, as the other kinds take it.
    vdatadef* p = document->Picture();
    if (NewImageResolutionX.Get() > 0) p->xDpi = NewImageResolutionX.Get();
    if (NewImageResolutionY.Get() > 0) p->yDpi = NewImageResolutionY.Get();
  }
  document->Activate();
}

RDocData* ImageDocumentMaker::NewBlank() {
  VDefEditData* document = new VDefEditData(application_);
  try {
    MakeBlankPictureFromSettings(document);
  } catch (...) {
    delete document;
    throw;
  }
  return Show(document);
}

void ImageDocumentMaker::MarkModified(RDocData* document) {
  if (auto* edit = dynamic_cast<VDefEditData*>(document)) edit->MarkChangedInMemory();
}

void ImageDocumentMaker::Print(RDocData*) {}
