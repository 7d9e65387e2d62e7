// Stored masks of an editable document. The picture's mask plane is the content of the one
// current stored mask; every other stored mask waits in a temporary file of its own ("~RF"
// names), an ordinary chunked image titled "Quorbel Mask File": an 8-bit mask as an 8-bit
// picture with a grey palette, a 1-bit mask as a 1-bit picture with white 0 bits and black
// 1 bits. Switching the current mask writes the plane to the old mask's file and reads the
// new mask's file into the plane. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rtx/core/RecentLists.h"  // kMsgWriteFailed
#include "rtx/core/base/TempFile.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtxcom3/rtxcom3.h"

class VDefData;
class VDefMaskList;

constexpr char kMaskFileTitle[] = "Quorbel Mask File";
constexpr int32_t kMaskPreviewSide = 36;

class VDefMask : public TempFile {
 public:
  // A mask written from a 1- or 8-bit image (the preview from the image); without an image
  // the preview is made from the document's mask plane and no file is written.
  VDefMask(VDefMaskList* list, const char* name, const Colorpctldef* image);
  // A mask read from a picture file into the document's mask plane, named after the file;
  // without a path an empty one ("ﾏｽｸ%d"), except that the very first mask of the list adopts
  // the plane with its content.
  VDefMask(VDefMaskList* list, const char* path);
  ~VDefMask() override;

  const std::string& Name() const { return name_; }
  void SetName(const char* name) { name_ = name ? name : ""; }
  const Colorpctldef& Preview() const { return preview_; }
  bool IsChanged() const { return changed_; }
  void SetChanged(bool value) { changed_ = value; }

  // Remakes the preview from the document's mask plane.
  void StoreFromPicture();
  // The mask as an image (the plane's copy for the current mask, else its file), grey
  // flag set; throws 6134 without memory and 6131 when the file cannot be read. The caller
  // frees the planes with FreePictureBits.
  void LoadImage(Colorpctldef* image) const;
  // Reads the mask's file into the plane and clears the picture's mask-changed flag; false
  // (the plane untouched) when the file cannot be read.
  bool LoadIntoPicture();
  // Writes the plane to the mask's file, remakes the preview and moves the picture's
  // mask-changed flag to the mask.
  void SaveFromPicture();
  // A preview of at most 36 pixels a side reduced from the image by nearest neighbour.
  void SetPreview(const Colorpctldef& image);

 private:
  void Register();
  VDefMaskList* list_;
  std::string name_;
  Colorpctldef preview_{};
  bool changed_ = false;
};

class VDefMaskList {
 public:
  VDefMaskList(VDefData* document);
  ~VDefMaskList();
  VDefMaskList(const VDefMaskList&) = delete;
  VDefMaskList& operator=(const VDefMaskList&) = delete;

  VDefData* Document() const { return document_; }
  vdatadef* Picture() const;
  int Count() const { return (int)masks_.size(); }
  VDefMask* At(int index) const;
  int IndexOf(const VDefMask* mask) const;
  VDefMask* Current() const { return current_; }
  int AddedCount() const { return addedCount_; }
  // "ﾏｽｸ%d" with the number of masks ever added plus one.
  std::string DefaultName() const;

  bool IsChanged() const;
  void SetChanged(bool value);

  // With an image: a new mask written from it, not made current. Without: the current mask
  // is saved and a new mask of the plane becomes current.
  VDefMask* AddFromImage(const char* name, const Colorpctldef* image);
  // Saves the current mask, gives the picture a mask plane when it has none (6134 without
  // memory) and makes a new mask from the file (or an empty one) current.
  VDefMask* NewFromFile(const char* path);
  // Saves the current mask; a new mask holding the current plane becomes current.
  VDefMask* NewFromPicture();
  // Saves the current mask and reads the other one into the plane. A file that cannot be
  // read throws 6131 and the previous mask stays current with its plane.
  void SetCurrent(VDefMask* mask);
  void Delete(VDefMask* mask);
  // Deletes every stored mask and their files, the plane left alone.
  void DeleteAll();
  // Deletes the current mask; the one before it (or the first) becomes current; without
  // masks the picture loses its mask plane.
  void DeleteCurrent();
  // The first mask adopts an existing plane when no mask was ever added.
  void EnsureMaskForPlane();

  void Insert(VDefMask* mask);
  void Remove(VDefMask* mask);

 private:
  void Refresh();
  VDefData* document_;
  std::vector<VDefMask*> masks_;
  int addedCount_ = 0;
  VDefMask* current_ = nullptr;
  bool changed_ = false;
};

// A picture read with a mask plane that selects nothing, and at most the one stored mask
// that plane stands for, keeps neither: the mask is deleted (the list not marked changed)
// and the plane removed, so that the picture opens as one without a mask. A plane with any
// selected pixel, or two or more stored masks, stay. True when they went.
bool DropEmptyMask(VDefData& document);

// Gives the picture a mask plane when it has none (8 bits a pixel for grey and 24-bit
// pictures, else 1); false without memory or when it already has one.
bool AllocPictMaskPlane(vdatadef* picture);
// Frees the mask plane and clears the mask flags.
void RemoveMaskPlane(vdatadef* picture);

// The mask file of an image (1 or 8 bits; others are not written); 6132 when it fails.
void SaveMaskFile(const char* path, const Colorpctldef& image);
// The mask file of the picture's mask plane; 6132 when it fails.
void SaveMaskPlaneFile(const char* path, const vdatadef& picture);
// Reads a mask file into the picture's mask plane; false (nothing changed) when the file
// cannot be read.
bool LoadMaskFileIntoPicture(const char* path, vdatadef* picture);
// Converts an image of 1, 8 or 24 bits into the picture's mask plane over the overlapping
// rows and columns, the rest cleared: to 8 bits, set bits give 255 and colours their mean;
// to 1 bit, bits are copied and colours set the bit from MaskThreshold up.
void ImageToMaskPlane(const Colorpctldef& image, const PalletDef* palette, vdatadef* picture);

// The floating selection as the Mask menu's enablers see it.
enum : uint32_t {
  kFloatExists = 0x1,   // a floating selection exists
  kFloatPending = 0x2,  // it is pending (not yet placed)
  kFloatMaskOff = 0x4,  // its image's mask is switched off
};

// Whether a Mask menu command is enabled: hasPicture (a current, writable picture in an
// open window), editable (its document keeps stored masks), menuMode (2 full), lifted (a
// lifted layer), floating (the kFloat bits of the floating selection).
bool MaskCommandEnabled(unsigned command, const vdatadef* picture, bool editable, int menuMode,
                        bool lifted, uint32_t floating = 0);
// The check mark of a Mask menu command: 1 checked, 0 unchecked, -1 none (168 overlay shown,
// 169 drawing mask on, 176 mask edited directly).
int MaskCommandCheck(unsigned command, const vdatadef* picture);
