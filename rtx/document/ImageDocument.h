// The image document: one open picture (its vdatadef) shown in one or more document
// windows. It is made blank or from a picture read through the program's format plug-ins.
#pragma once

#include <memory>
#include <string>

#include "framework/RDocData.h"
#include "rtx/core/base/Messages.h"
#include "rtx/document/DisplayObject.h"
#include "rtx/core/base/PictureRecord.h"

class VDefLayerList;

class VDefData : public RDocData {
 public:
  explicit VDefData(RDocAppl* application);
  ~VDefData() override;

  vdatadef* Picture() { return &picture_; }
  // The picture as the drawing and the common library see it (planes lent).
  Colorpctldef Record() const;

  // A width x height full-colour picture filled with white; false without memory or for a
  // size outside 1 .. 9999 (the picture is then unchanged).
  bool MakeBlank(int32_t width, int32_t height);
  // Copies a 1-, 8- or 24-bit picture (with colourCount palette entries; grey marks an
  // 8-bit grey ramp); false for another depth, a size outside 1 .. 9999 or without memory.
  bool TakePicture(const Colorpctldef& source, const PalletDef* palette, uint32_t colourCount,
                   bool grey, int32_t xDpi, int32_t yDpi);

  // Reads a picture file through the format host. Throws the message exceptions of the
  // file checks (6137, 6138, 6131), 10202 for a side above 9999 pixels, 6134 without
  // memory and the converter's messages; the document is then unchanged. A file that may
  // not be edited under its name opens read-only.
  void LoadFile(const char* path);
  // The display object of the picture's depth (null for other depths).
  VDefDraw* Display() const { return display_.get(); }
  // Writes the picture to path through the format host after MayWriteFile agreed: true
  // when written. The old file is kept aside while writing and put back when the write
  // fails (the failure then passes on as the converter's message exception).
  bool SaveFile(const char* path);
  bool IsReadOnly() const { return (picture_.flags & kPictReadOnly) != 0; }

  // While a page prints the views paint a hatch instead of the picture; when the last lock
  // goes every view of the document is painted again.
  class LockDrawing {
   public:
    explicit LockDrawing(VDefData* document);
    ~LockDrawing();
    LockDrawing(const LockDrawing&) = delete;
    LockDrawing& operator=(const LockDrawing&) = delete;

   private:
    VDefData* document_;
  };
  int32_t PrintBusy() const { return printBusy_; }
  const char* FormatName() const { return GetFormatName().c_str(); }
  // The picture's layers: made on first use for full-colour and grey pictures; a palette
  // picture has them only after MakeLayers; null for 1-bit pictures.
  VDefLayerList* Layers();
  // The layers of an 8- or 24-bit picture, made now when there are none: a palette picture
  // takes its layers from a depth change or its file. Null for 1-bit pictures or without
  // memory.
  VDefLayerList* MakeLayers();
  // The layers a change of the whole picture's size or canvas works on, made now when there
  // are none: a 1-bit picture too takes its background layer, alone. Null without memory.
  VDefLayerList* LayersForWholeChange();
  // The plane the views show and the files receive: the composite of the layers when the
  // picture has one, else the pixel plane.
  unsigned char* DisplayBits() { return picture_.composite ? picture_.composite : picture_.pixels; }
  // Makes the picture the current one, with undo buffers for its size; nothing when it
  // already is.
  void MakeCurrent();
  // Around writing the picture to a file: what the document prepares (the composite of its
  // layers) and puts back afterwards. AfterSave also runs when the write failed.
  virtual void BeforeSave() {}
  virtual void AfterSave() {}
  // The picture is as its file holds it: the change flags go.
  virtual void ClearModified() {
    picture_.flags &= ~(kPictChangedSinceBackup | kPictMaskChanged | kPictPixelsChanged);
  }
  // The picture was written to path: as its file holds it, unless the file's format keeps
  // one picture (any but the program's own) and the document has layers, which the file
  // holds only merged: the document then stays changed, so that closing asks to save it.
  void ClearModifiedAfterWriting(const char* path);
  // The display follows the picture after its planes or size changed; false without memory.
  bool PictureReshaped() { return RemakeDisplay(); }
  // The heading the picture's file keeps (formats with a title; 60 characters at most as
  // the save dialog takes it): read with the file, edited in the save dialog, written with
  // the picture.
  const std::string& Heading() const { return heading_; }
  // At most 63 bytes, cut on whole characters.
  void SetHeading(const char* heading);

 private:
  void FreePlanes();
  // A new display object after the picture changed its planes; false without memory.
  bool RemakeDisplay();
  vdatadef picture_;
  std::unique_ptr<VDefDraw> display_;
  VDefLayerList* layers_ = nullptr;
  int32_t printBusy_ = 0;
  std::string heading_;
};

// How a picture takes the palette the settings name (the colour tools install it): slot 0
// the name chosen for new pictures, slot 1 the remembered one, which full-colour files
// read take. Without it the palette stays as it is.
using NamedPaletteLoader = void (*)(vdatadef& picture, int slot);
void SetNamedPaletteLoader(NamedPaletteLoader loader);
void LoadSettingsPalette(vdatadef& picture, int slot);

// The largest width and height a picture may have.
constexpr int32_t kMaxPictureSide = 9999;

// Whether the file may be edited under its name. The notices 10263 (another document
// edits it), 10261 (read-only) and 10262 (another program holds it for writing) are shown
// as timed notices unless messages are suppressed or files are opened editable anyway;
// a missing file throws 6137 with the path, a file that cannot be read 6138 (sharing) or
// 6131.
bool CheckFileForEditing(const VDefData* document, const char* path);

// Whether the document may be written to path: true when no file of that name exists;
// for a read-only file the message 10261 and false; otherwise the question 10260 (10266
// when the file's converter reports shooting information) answers.
bool MayWriteFile(const VDefData* document, const char* path);

// How a timed notice reaches the user (a test replaces it; null restores the default).
using FileNoticeShower = void (*)(const char* text);
void SetFileNoticeShower(FileNoticeShower shower);
// The string resource id formatted with the file's name (without its folder).
std::string FileMessageText(unsigned id, const char* path);
