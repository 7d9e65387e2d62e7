#include "rtx/document/ImageDocumentMaker.h"

#include "rtx/core/RtxSettings.h"

#include <string>

#include "platform/classlib/TXOwl.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"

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

}  // namespace

RDocData* ImageDocumentMaker::OpenFile(const OpenFileRequest& request) {
  VDefEditData* document = new VDefEditData(application_, request.albumEdit, request.secondArgument);
  try {
    document->LoadFile(request.path);
    document->Activate();
  } catch (...) {
    delete document;
    throw;
  }
  return Show(document);
}

RDocData* ImageDocumentMaker::NewBlank() {
  VDefEditData* document = new VDefEditData(application_);
  const int32_t width = NewImageWidth.Get(), height = NewImageHeight.Get();
  const bool fits = width >= 1 && width <= 9999 && height >= 1 && height <= 9999;
  if (!document->MakeBlank(fits ? width : 640, fits ? height : 480)) {
    delete document;
    throw DocumentCancel();
  }
  document->Activate();
  return Show(document);
}

void ImageDocumentMaker::MarkModified(RDocData*) {}

void ImageDocumentMaker::Print(RDocData*) {}
