// The retouch program's document maker: blank pictures and picture files become image
// documents shown in a document window.
#pragma once

#include "rtx/core/DocumentMaker.h"

class RDocAppl;

class ImageDocumentMaker : public DocumentMaker {
 public:
  explicit ImageDocumentMaker(RDocAppl* application) : application_(application) {}
  RDocData* OpenFile(const OpenFileRequest& request) override;
  RDocData* NewBlank() override;
  void MarkModified(RDocData* document) override;
  void Print(RDocData* document) override;

 private:
  RDocAppl* application_;
};
