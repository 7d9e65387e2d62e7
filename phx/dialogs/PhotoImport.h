// Photo import: copies the readable pictures of a source folder (typically a camera's memory
// card) into a folder album under new numbered names "PHOTO001.JPG" ..., after making sure
// the destination folder exists. The last choices (mode, source, destination) are a block of
// the preferences file.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "framework/RDialog.h"
#include "phx/controls/GroupTreeView.h"
#include "phx/core/settings/PhxPreferences.h"
#include "platform/Scoped.h"

class PhxCategory;
class XTDList;

enum PhotoImportIds : int {
  IDS_SAME_IMPORT_FOLDER = 12813,
  IDS_NO_SUCH_FOLDER = 12009,
  IDS_FOLDER_NOT_MADE = 12012,
  IDS_NO_SUCH_FILES = 12007,
};

// "<folder>\PHOTO%03d.<ext>" (from 1000 on without leading zeros) for the first number from
// `number` on whose file does not exist; `number` is left at the one taken.
std::string NextPhotoPath(const std::string& folder, int& number, const std::string& extension);

// Two folder paths name the same folder: equal without case after dropping a trailing '\',
// or with equal short names; a missing path is never the same.
bool IsSameFolderPath(const char* a, const char* b);

// A drive root keeps its '\', every other path loses a trailing one.
std::string NormalizedFolder(const char* path);

// The folder is one of the program folder's data folders (DOC, TMP, BUHIN, PRINT, FRAME,
// template) or lies inside one: photos are never imported there, for the program keeps its
// catalog and working files in them.
bool IsProgramDataFolder(const char* path);

// Makes sure the destination exists: a missing drive root raises 12009, any other missing
// path is made as one folder, and a failure raises 12012.
void PrepareImportDestination(const char* folder);

// What copying reports to its caller: each copy added to the album, and the album's pane
// refreshed.
struct ImportTarget {
  std::function<void(const char* path)> addPicture;
  std::function<void()> reload;
};

// Copies every plain file of the source folder (no subfolders, hidden or system files) that a
// format converter reads into the destination folder, named by NextPhotoPath with the
// file's own extension; copies lose the read-only mark. A file that cannot be copied is
// logged and the others go on. False when the folder holds no readable picture.
bool CopyPicturesToFolder(const char* sourceFolder, const char* destinationFolder, const XTDList& formats,
                          const ImportTarget& target, int albumKind);

// The preferences block, by field.
PhotoImportRecord& GetPhotoImportRecord();

// ---- the settings dialog and the whole import -------------------------------------------

class PhxData;

enum PhotoImportDialogIds : int {
  IDD_PHOTO_IMPORT = 14600,
  IDC_PI_PLACE_LABEL = 14603,
  IDC_PI_SOURCE = 14604,
  IDC_PI_DEVICE = 14605,
  IDC_PI_BROWSE = 14606,
  IDC_PI_ALBUM_NAME = 14607,
  IDC_PI_TREE = 14608,
  IDC_PI_NEW_FOLDER = 14609,
  IDC_PI_DESTINATION = 14610,
  IDC_PI_SOURCE_ICON = 14611,
  IDC_PI_DESTINATION_ICON = 14612,
};

// The dialog's picture: bitmap 461 of the program.
constexpr int kImportPictureId = 461;

// Where the photos come from and which folder album receives them. The group tree lists the
// folder albums in their groups under "ﾌｫﾙﾀﾞ".
class PhotoImportDialog : public RDialog {
 public:
  PhotoImportDialog(TWindow* parent, PhxData* catalog, const PhotoImportRecord& record);
  void SetupWindow() override;
  void CmOk() override;
  const PhotoImportRecord& Record() const { return record_; }
  GroupTreeView* Tree() const { return tree_; }

  void CmBrowse();
  void CmNewFolder();
  void CmHelp();
  void CleanupWindow() override;
  void SourceChosen();
  // For tests: the folder picker and the new-folder question (none: the program's dialogs).
  static void SetPickersForTesting(bool (*browse)(char* folder), bool (*newFolder)(char* path, char* location));

 protected:
  LRESULT EvNotify(UINT id, NMHDR& nm) override;

 private:
  void DestinationChosen(LPARAM value);
  void ShowDeviceName(const char* name);
  void ShowDestination();
  void UpdateOk();
  void ShowPictures();
  // Puts the text into the static, shortened with "..." to its client width in its font.
  void SetFittedText(int id, const char* text);

  PhxData* catalog_;
  PhotoImportRecord record_;
  GroupTreeView* tree_;
  ScopedIcon picture_;
  bool helpShown_ = false;
  DECLARE_RESPONSE_TABLE(PhotoImportDialog);
};

// What the import asks of the program.
struct PhotoImportHost {
  PhxData* catalog = nullptr;
  const XTDList* formats = nullptr;
  // Runs the settings dialog over the record; false on Cancel.
  std::function<bool(PhotoImportRecord& record)> runDialog;
  // The shown album of the folder, when there is one; its window opens.
  std::function<PhxCategory*(const char* folder)> openAlbum;
  // Registers the folder as a new folder album and opens it; none on failure.
  std::function<PhxCategory*(const char* folder)> registerAlbum;
  // The album's pane shows its entries anew.
  std::function<void(PhxCategory* album)> reload;
  // The new album's node opens for renaming.
  std::function<void(PhxCategory* album)> startRename;
  // The scan of mode 1 into the album; false when nothing was saved.
  std::function<bool(PhxCategory* album)> scan;
};

// The import in mode 0 (from a folder) or 1 (from a TWAIN device); true when pictures came.
// Failures are shown and answer false.
bool RunPhotoImport(int32_t mode, const PhotoImportHost& host);
