// The image document: one open picture (its vdatadef) shown in one or more document
// windows. It is made blank or from a picture read through the program's format plug-ins.
#pragma once

#include <string>

#include "framework/RDocData.h"
#include "rtx/document/PictureRecord.h"

class VDefData : public RDocData {
 public:
  explicit VDefData(RDocAppl* application);
  ~VDefData() override;

  vdatadef* Picture() { return &picture_; }
  // The picture as the drawing and the common library see it (planes lent).
  Colorpctldef Record() const;
  // The colour count the drawing takes: the palette size, or the grey marker.
  uint32_t DrawingColourCount() const;

  // A width x height full-colour picture filled with white; false without memory or for a
  // size outside 1 .. 9999 (the picture is then unchanged).
  bool MakeBlank(int32_t width, int32_t height);
  // Copies a 1-, 8- or 24-bit picture (with colourCount palette entries; grey marks an
  // 8-bit grey ramp); false for another depth, a size outside 1 .. 9999 or without memory.
  bool TakePicture(const Colorpctldef& source, const PalletDef* palette, uint32_t colourCount,
                   bool grey, int32_t xDpi, int32_t yDpi);

 private:
  void FreePlanes();
  vdatadef picture_;
};

// The largest width and height a picture may have.
constexpr int32_t kMaxPictureSide = 9999;

// Reads a picture file (the program's own image file) into document.
// Answers 0 on success, else the id of the message to show (6137: there is no such file,
// 6131: the file cannot be read, 10202: the picture is too large).
int LoadPictureFile(const char* path, VDefData& document);
// The text of a message LoadPictureFile answers, with the path where it names one.
std::string PictureFileMessage(int id, const char* path);
