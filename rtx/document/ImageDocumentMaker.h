// The retouch program's document maker: blank pictures and picture files become image
// documents shown in a document window.
#pragma once

#include "rtx/core/DocumentMaker.h"

class RDocAppl;
class VDefEditData;

// The blank picture of the new-image settings (size, colour kind, palette) in a document
// that has none yet, activated; throws when it cannot be made (the caller deletes the
// document).
void MakeBlankPictureFromSettings(VDefEditData* document);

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
