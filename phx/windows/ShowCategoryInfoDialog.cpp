/*
 * Shows the facts of one album in a modal dialog. ShowAlbumInfo builds and runs the dialog, whose
 * constructor takes the template and control ids from the table row for the album's kind.
 * SetupWindow then fills the texts once the controls have windows, and goes on to the library rows
 * for parts albums alone. The icon control settles its image and overlay numbers at construction,
 * loads its pictures when its window is set up, and draws from them on request. The dialog keeps a
 * reference to the album, which must outlive it.
 */
#include "phx/windows/ShowCategoryInfoDialog.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "phx/controls/PhxFreeFormText.h"
#include "phx/controls/PhxStaticText.h"
#include "phx/controls/SplitBarGadgets.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/PhxParts.h"
#include "phx/windows/DialogRows.h"
#include "platform/classlib/TApplication.h"
#include "platform/Scoped.h"

namespace {

constexpr int kIconId = 13531;
constexpr int kCloseId = 152;
constexpr int kSizeLabelId = 13523, kRowAboveSizeId = 13519;
constexpr int kAlbumIconBitmap = 302;
constexpr int kAlbumIconCells = 47;

// An id of 0 marks a control that this code does not use for the kind.
struct KindControls {
  int dialog, name, place, fileName, title, count, size, index;
};
// ControlsOf picks a row by position: 1 for reference albums, 2 for parts albums, 0 for the rest.
// A new row or a new order must be matched there.
constexpr KindControls kKinds[] = {
    {13500, 13504, 13506, 0, 0, 13508, 0, 13526},
    {13501, 13510, 0, 0, 0, 13512, 0, 13528},
    {13502, 13514, 13518, 13516, 13520, 13522, 13524, 13530},
};

const KindControls& ControlsOf(const PhxCategory& album) {
  const uint16_t kind = album.Kind();
  return kKinds[kind == kReferenceAlbum ? 1 : kind == kPartsAlbum ? 2 : 0];
}

// The length test comes first so that an empty or one-character path is not indexed past its end.
bool IsUncPath(const std::string& path) { return path.size() >= 2 && path[0] == '\\' && path[1] == '\\'; }

}  // namespace

// ---- PhxCategoryIcon ----------------------------------------------------------------------

PhxCategoryIcon::PhxCategoryIcon(TWindow* parent, int resourceId, const PhxCategory& album)
    : TStatic(parent, resourceId, 0), image_(ImageIndex(album)), overlay_(Overlay(album)) {}

PhxCategoryIcon::~PhxCategoryIcon() = default;

int PhxCategoryIcon::ImageIndex(const PhxCategory& album) {
  const AlbumRecord& r = album.Record();
  if (r.iconNumber != 0) return r.iconNumber;
  switch (r.kind) {
    case kReferenceAlbum: return 8;
    case kFolderAlbum: return 4;
    // Each kind not named above lands here: sub-kind 0 gives 12, 1 gives 16, and any other value
    // 20.
    default: return r.subKind == 0 ? 12 : r.subKind == 1 ? 16 : 20;
  }
}

int PhxCategoryIcon::Overlay(const PhxCategory& album) {
  // A UNC path has no drive letter to classify, so AlbumOverlay gets -1 in place of a drive type.
  const int32_t drive = IsUncPath(album.Location().Path()) ? -1 : album.Location().DriveType();
  return AlbumOverlay(album.Record().flags, album.Kind(), drive);
}

void PhxCategoryIcon::SetupWindow() {
  TStatic::SetupWindow();
  // Static types are values within SS_TYPEMASK, not separate flags, so the template's type is
  // cleared before SS_OWNERDRAW is set. Without this style no draw request would reach
  // ODADrawEntire.
  ModifyStyle(SS_TYPEMASK, SS_OWNERDRAW);
  HINSTANCE module = ::GetModuleHandleA(nullptr);
  // The image list takes its own copy of the pixels, so the bitmap can be freed when this method
  // returns.
  ScopedGdiObject<HBITMAP> picture((HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(kAlbumIconBitmap), IMAGE_BITMAP,
                                                          0, 0, LR_CREATEDIBSECTION));
  HBITMAP bitmap = picture.Get();
  if (!bitmap) return;  // no pictures: the control stays empty
  BITMAP info{};
  ::GetObjectA(bitmap, sizeof info, &info);
  // The bitmap is one horizontal strip of equal cells: a width of 752 would make each image 752 /
  // 47 = 16 pixels wide.
  images_.Reset(
      ImageList_Create(info.bmWidth / kAlbumIconCells, info.bmHeight, ILC_COLOR24 | ILC_MASK, kAlbumIconCells, 0));
  if (images_) {
    // Light grey pixels become the transparent part. With CLR_NONE as background, the dialog shows
    // through them.
    ImageList_AddMasked(images_.Get(), bitmap, RGB(0xC0, 0xC0, 0xC0));
    ImageList_SetBkColor(images_.Get(), CLR_NONE);
    const int overlays[] = {23, 24, 35, 36};
    // Overlay numbers start at 1, which leaves 0 free for "none": overlay 1 is image 23 and
    // overlay 4 is image 36.
    for (int i = 0; i < 4; ++i) ImageList_SetOverlayImage(images_.Get(), overlays[i], i + 1);
  }
}

void PhxCategoryIcon::ODADrawEntire(DRAWITEMSTRUCT& dis) {
  if (!images_) return;
  // The macro shifts the overlay number into the style bits, so overlay 2 adds 0x200.
  const UINT style = ILD_TRANSPARENT | (overlay_ ? INDEXTOOVERLAYMASK(overlay_) : 0);
  ImageList_Draw(images_.Get(), image_, dis.hDC, dis.rcItem.left, dis.rcItem.top, style);
}

// ---- ShowCategoryInfoDialog ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ShowCategoryInfoDialog, PhxDialogBase)
  EV_COMMAND(kCloseId, CmClose),
END_RESPONSE_TABLE;

ShowCategoryInfoDialog::ShowCategoryInfoDialog(PhxCategory& album, TWindow* parent)
    : PhxDialogBase(ControlsOf(album).dialog, parent), album_(album) {
  const KindControls& k = ControlsOf(album);
  nameId_ = k.name;
  placeId_ = k.place;
  fileNameId_ = k.fileName;
  titleId_ = k.title;
  countId_ = k.count;
  sizeId_ = k.size;
  indexId_ = k.index;
  name_ = new PhxStaticText(this, nameId_);
  // Where the kind has no such control the pointer stays null; SetupWindow and SetText rely on
  // that.
  if (placeId_) place_ = new PhxStaticText(this, placeId_);
  if (fileNameId_) fileName_ = new PhxStaticText(this, fileNameId_);
  if (titleId_) title_ = new PhxStaticText(this, titleId_);
  indexFile_ = new PhxPathNameText(this, indexId_);
  icon_ = new PhxCategoryIcon(this, kIconId, album);
}

bool ShowCategoryInfoDialog::IsLabelled(const PhxCategory& album) {
  if (album.Kind() == kReferenceAlbum) return false;
  const PathInfo& where = album.Location();
  if (IsUncPath(where.Path()) || where.DriveType() == PathInfo::kNoDriveLetter) return false;
  return !where.MediumName().empty();
}

std::string ShowCategoryInfoDialog::LabelledPath(const PhxCategory& album, const std::string& path) {
  if (!IsLabelled(album)) return path;
  return "（" + album.Location().MediumName() + "）" + path;
}

std::string ShowCategoryInfoDialog::LibrarySizeText(uint32_t bytes) {
  char text[32];
  // Division rounds down, so 2047 bytes still give "1 KB" and 2048 give "2 KB".
  std::snprintf(text, sizeof text, "%u KB", bytes < 1024 ? 1u : (unsigned)(bytes / 1024));
  return text;
}

void ShowCategoryInfoDialog::SetText(PhxStaticText* control, const std::string& text) {
  if (control) SetFittedText(GetHandle(), *control, text.c_str());
}

int ShowCategoryInfoDialog::PictureCount() {
  // A changed album is counted as it stands, even with no entries. One just emptied but not saved
  // gives 0, and the load and delete below never touch its changes.
  if (album_.Items().Count() > 0 || album_.IsChanged()) return album_.Items().Count();
  // The entries are not in memory: the index file gives the count, and they go again.
  album_.LoadItems();
  const int count = album_.Items().Count();
  album_.DeleteAllItems();
  return count;
}

void ShowCategoryInfoDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  HWND dialog = GetHandle();
  SetText(name_, album_.Name());
  if (place_) SetText(place_, LabelledPath(album_, album_.PathText()));

  // The count control's template text (at most 9 characters) is the format.
  char format[10] = {};
  ::GetDlgItemTextA(dialog, countId_, format, sizeof format);
  // A text without "%d", or one cut off before it by the buffer, falls back to the bare number.
  // With "%d pcs" and 12 pictures the control reads "12 pcs".
  if (!std::strstr(format, "%d")) std::strcpy(format, "%d");
  char count[64];
  std::snprintf(count, sizeof count, format, PictureCount());
  ::SetDlgItemTextA(dialog, countId_, count);

  // The label names the medium of the album's folder, so it precedes the index path only when the
  // index file lies in that folder.
  const std::string index = album_.GetItemFilePath();
  ::SetWindowTextA(indexFile_->GetHandle(),
                   (album_.IsIndexInFolder() ? LabelledPath(album_, index) : index).c_str());

  if (album_.Kind() != kPartsAlbum) return;
  std::string name;
  album_.GetLibraryFileName(name);
  SetText(fileName_, name);
  std::string library;
  // Zero-filled, so the title is an empty string when there is no library path to read it from.
  std::vector<char> title(4096, '\0');
  if (album_.GetLibraryPath(library)) PartsLibraryTitle(library.c_str(), title.data());
  SetText(title_, title.data());
  const uint32_t size = album_.Record().librarySize;
  // A recorded size of 0 hides the row instead; LibrarySizeText would turn it into "1 KB".
  if (size != 0) {
    ::SetDlgItemTextA(dialog, sizeId_, LibrarySizeText(size).c_str());
    return;
  }
  HWND label = ::GetDlgItem(dialog, kSizeLabelId), value = ::GetDlgItem(dialog, sizeId_);
  RECT a{}, b{};
  ::GetWindowRect(label, &a);
  ::GetWindowRect(::GetDlgItem(dialog, kRowAboveSizeId), &b);
  for (HWND h : {label, value}) {
    ::ShowWindow(h, SW_HIDE);
    ::EnableWindow(h, FALSE);
  }
  // The distance between the two labels' tops is one row. With tops at 200 and 180 the offset is
  // -20, which closes the gap left by the hidden row.
  MoveRowsBelow(dialog, value, -(a.top - b.top));
}

void ShowAlbumInfo(PhxCategory* album) {
  if (!album) return;
  HWND owner = GetMainWindowHandle();
  try {
    // Declared before the dialog, so it is released after the dialog is gone. When something
    // throws, both are destroyed before the message is shown.
    PhxMonitoringLock hold;
    ShowCategoryInfoDialog dialog(*album);
    dialog.Execute();
  } catch (...) {
    ShowCaughtException(owner);
  }
}
