// Moving an album, or every album of a group, to another folder: each photo is copied and
// then deleted at its old place, the albums are pointed at the new folder, and where each
// folder album keeps its index file may be chosen on the way (in the program's index-file
// folder or beside the photos). Without a destination the same dialog only moves the index
// files. Clashes ask, files that could not be moved are listed, and when only part of an
// album moved, a new album named "...（元の場所）" keeps the files left behind.
// Window thread only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "phx/controls/PhxDialogBase.h"

class AlbumTreeView;
class PhxCategory;
class PhxErrorLog;
class PhxGroup;
class PhxItemInfo;
class PhxPathNameText;

enum MoveAlbumIds : int {
  kMoveAlbumDialog = 19500,
  kMoveGroupDialog = 19501,
  kMovePath = 19502,
  kMoveNewFolder = 19503,
  kMoveBrowse = 19504,
  kMovePlacementBox = 19505,
  kMovePlaceIndexFolder = 19506,
  kMovePlacePhotoFolder = 19507,
  kMovePlaceAsItIs = 19508,
  kMoveMirror = 19509,
};

// Where a folder album's index file goes: the program's index-file folder, the photo folder,
// or each album keeps its own choice (groups only).
enum IndexPlacement : int32_t { kPlaceIndexFolder = 0, kPlacePhotoFolder = 1, kPlaceAsItIs = 2 };

// What a move asks and shows; tests put recording answers in their place.
struct MoveAlbumHooks {
  // The clash question (6 overwrite, also after "すべて上書き" which sets overwriteAll; 7 skip;
  // 14406 rename; 2 cancel everything), for an entry or for a parts library file.
  int (*askOverwrite)(PhxItemInfo* entry, const char* source, const char* existing, bool& overwriteAll);
  // 6 with the path changed to the new name, else 7.
  int (*askNewName)(std::string& path);
  // Shows a finished list of failures (only called when it holds rows).
  void (*showList)(PhxErrorLog& list);
  // Free bytes on the volume of the folder; false when they cannot be read.
  bool (*freeBytes)(const char* folder, uint64_t& bytes);
};
void SetMoveAlbumHooks(const MoveAlbumHooks* hooks);  // none: the dialogs and the platform

class PhxCategoryOutput {
 public:
  // Exactly one of album and group; the tree is told of changed nodes (may be none).
  PhxCategoryOutput(PhxCategory* album, PhxGroup* group, AlbumTreeView* tree);
  ~PhxCategoryOutput();
  PhxCategoryOutput(const PhxCategoryOutput&) = delete;
  PhxCategoryOutput& operator=(const PhxCategoryOutput&) = delete;

  PhxCategory* Album() const { return album_; }
  PhxGroup* Group() const { return group_; }
  const std::string& Destination() const { return destination_; }
  void SetDestinationPath(const std::string& path) { destination_ = path; }
  int32_t InitialPlacement() const { return initial_; }
  void SetPlacement(int32_t placement) { placement_ = placement; }

  // The placement a move applies: the index-file folder when the placement cannot be chosen
  // or the folder in question (destination, else the album's) is on the network.
  int32_t EffectivePlacement() const;
  bool PlacementSelectable() const;

  // The dialog; true when it ended with OK and any destination can be reached.
  bool RunSetupDialog(TWindow* parent);
  // The confirmed move (or index-file move).
  void Perform();
  // Moves one album's photos to the destination; false when the user cancelled the whole
  // move. groupMove numbers a taken target instead of refusing it.
  bool MoveAlbum(PhxCategory& album, const std::string& destination, bool groupMove);

  // The folder name an album's photos get inside a group's destination: the last part of
  // its folder, or for a drive root its volume label (else the drive letter).
  static std::string TargetFolderOf(PhxCategory& album);
  // The albums of a group and its subgroups, located without questions, in path order.
  static std::vector<PhxCategory*> CollectAlbums(PhxGroup& group);
  AlbumTreeView* Tree() const { return tree_; }

 private:
  bool IsNetworkPlace(const std::string& folder) const;
  bool MovePartsAlbum(PhxCategory& album, const std::string& source, const std::string& target, bool groupMove);
  bool MoveFolderAlbum(PhxCategory& album, const std::string& source, std::string target, bool groupMove);
  // Points the album at the path; its node in the tree takes its new text and place.
  bool MoveAlbumLocation(PhxCategory& album, const std::string& path);
  struct EntryInfo;
  void ReportResult(PhxCategory& album, const std::vector<EntryInfo>& entries, int total, int moved, int copied,
                    PhxErrorLog& list, const std::string& source);
  void MoveIndexFiles();

  PhxCategory* album_;
  PhxGroup* group_;
  AlbumTreeView* tree_;
  std::string destination_;
  int32_t initial_ = kPlaceIndexFolder;
  int32_t placement_ = kPlaceIndexFolder;
  bool choosable_ = false;
  bool overwriteAll_ = false;
  UINT errorMode_;
};

class MoveAlbumDialog : public PhxDialogBase {
 public:
  MoveAlbumDialog(TWindow* parent, PhxCategoryOutput& output);

  void SetupWindow() override;
  void CmNewFolder();
  void CmBrowse();
  void CmMirror();
  void CmPlacement(WPARAM id);
  void CmHelp();
  void ShowIndexFolderOption();
  // Offers a folder as destination; false when it was not taken.
  bool SetDestination(const std::string& folder, int button);

 private:
  void Update();

  PhxCategoryOutput& output_;
  PhxPathNameText* path_;

  DECLARE_RESPONSE_TABLE(MoveAlbumDialog);
};

// "場所の移動" of the album tree, for an album or a group.
void CategoryOutputCommand(PhxCategory* album, AlbumTreeView* tree);
void GroupOutputCommand(PhxGroup* group, AlbumTreeView* tree);

// Space needed and free, in kilobytes rounded as the move counts them.
uint64_t KilobytesNeeded(uint64_t bytes);
// The path made free of albums: name(2), name(3), ... (base(2).ext for a file), the name cut
// on whole characters to stay within 255 bytes; empty when none fits in 260 bytes.
std::string FindFreeAlbumPath(PhxCategory& anyAlbum, const std::string& path, bool folder);
// Copies a file over any target, then deletes the source. A failed copy is listed (12003 on
// a full disk, else 12002), a failed delete 12014; without a list the message is shown.
bool MoveFileLogged(const std::string& source, const std::string& target, PhxErrorLog* list, bool& copied);
