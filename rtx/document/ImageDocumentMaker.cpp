#include "rtx/document/ImageDocumentMaker.h"

#include <string>

#include "platform/classlib/TXOwl.h"
#include "rtx/document/DocumentWindow.h"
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
  VDefData* document = new VDefData(application_);
  try {
    document->LoadFile(request.path);
  } catch (...) {
    delete document;
    throw;
  }
  return Show(document);
}

RDocData* ImageDocumentMaker::NewBlank() {
  VDefData* document = new VDefData(application_);
  if (!document->MakeBlank(640, 480)) {
    delete document;
    throw DocumentCancel();
  }
  return Show(document);
}

void ImageDocumentMaker::MarkModified(RDocData*) {}

void ImageDocumentMaker::Print(RDocData*) {}
