// ShowCategoryInfoDialog: the facts of one album (its icon, name, place, number of pictures,
// index file, and for a parts album the library's file name, title and size), one template
// per album kind, growing where a text needs more lines than the template gives it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "phx/controls/PhxDialogBase.h"
#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"

class PhxCategory;
class PhxPathNameText;
class PhxStaticText;

// The album's picture (image of bitmap 302) with its overlay, drawn in an owner-drawn static.
class PhxCategoryIcon : public TStatic {
 public:
  PhxCategoryIcon(TWindow* parent, int resourceId, const PhxCategory& album);
  ~PhxCategoryIcon() override;
  void SetupWindow() override;
  void ODADrawEntire(DRAWITEMSTRUCT& dis) override;
  void ODAFocus(DRAWITEMSTRUCT& dis) override { ODADrawEntire(dis); }
  void ODASelect(DRAWITEMSTRUCT& dis) override { ODADrawEntire(dis); }

  // The image: the album's own icon number, else the kind's (4 folder, 8 reference, 12, 16
  // and 20 parts albums by sub-kind).
  static int ImageIndex(const PhxCategory& album);
  // The overlay (0 none): 4 index file in the photo folder, else by medium (1 CD-ROM,
  // 2 network, 3 removable or RAM disk) for albums other than reference albums.
  static int Overlay(const PhxCategory& album);
  HIMAGELIST Images() const { return images_.Get(); }

 private:
  ScopedImageList images_;
  int image_;
  int overlay_;
};

class ShowCategoryInfoDialog : public PhxDialogBase {
 public:
  explicit ShowCategoryInfoDialog(PhxCategory& album, TWindow* parent = nullptr);
  void SetupWindow() override;
  // "閉じる" ends the dialog as cancelled.
  void CmClose() { CmCancel(); }

  // "（label）path" for an album whose medium has a label; the path alone otherwise.
  static std::string LabelledPath(const PhxCategory& album, const std::string& path);
  static bool IsLabelled(const PhxCategory& album);
  // "%d KB" of a library size: whole kilobytes, at least 1.
  static std::string LibrarySizeText(uint32_t bytes);
  PhxCategoryIcon* Icon() const { return icon_; }

 private:
  void SetText(PhxStaticText* control, const std::string& text);
  // The album's number of pictures, read from its index file when its entries are not
  // loaded (they are freed again).
  int PictureCount();

  PhxCategory& album_;
  PhxStaticText* name_ = nullptr;
  PhxStaticText* place_ = nullptr;
  PhxStaticText* fileName_ = nullptr;
  PhxStaticText* title_ = nullptr;
  PhxPathNameText* indexFile_ = nullptr;
  PhxCategoryIcon* icon_ = nullptr;
  int nameId_, placeId_, fileNameId_, titleId_, countId_, sizeId_, indexId_;
  DECLARE_RESPONSE_TABLE(ShowCategoryInfoDialog);
};

// Runs the dialog for the album (nothing without one), with folder monitoring held off.
void ShowAlbumInfo(PhxCategory* album);
