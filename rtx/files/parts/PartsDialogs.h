// What the parts dialogs share among themselves (not for the rest of the program: its
// entries are in PartsLibrary.h).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rtxcom3/LibraryAccess.h"
#include "rtxcom3/rtxcom3.h"

class TWindow;

// The stamp tool's panel closed for the life of the guard and the option panel opened
// again after it when it was.
class StampPanelClosed {
 public:
  StampPanelClosed();
  ~StampPanelClosed();
  StampPanelClosed(const StampPanelClosed&) = delete;
  StampPanelClosed& operator=(const StampPanelClosed&) = delete;

 private:
  bool closed_;
};

// The chooser dialog's answer that asks to reopen it in the other view.
constexpr int kSwitchView = 5914;

// The chooser's OK with Shift: every part from list position from on laid out on the
// current picture.
void LayOutAllParts(LibraryAccess* library, int from);

int RunLibSelectDialog(HWND parent, uint32_t mode, Colorpctldef* picture, const char* name);
void DrawLibraryIcon(HDC dc, const Colorpctldef* picture, int c, int x, int y, const PalletDef* palette);
// The part centred on (cx, cy) in a box of width x height: the cell is the box's side that
// the part's proportions fill, less margin.
void DrawLibraryIconFitted(HDC dc, const Colorpctldef* picture, int width, int height, int margin, int cx, int cy,
                           const PalletDef* palette);
// The pen-tip (askName false) or tile registration dialog on the chooser state's library;
// true on OK with the typed name (25 bytes) in name.
bool RunToolRecordDialog(bool askName, char* name);

// A pattern picture block (record and image plane in one block) of a loaded part.
Colorpctldef* MakeTipBlock(const Colorpctldef& source);
// The 16 lines of 2 bytes of built-in pattern n, null outside 0..191.
const unsigned char* TilePatternLines(int n);

// The folder list of the create dialog and of the chooser's folder page: the folders and
// parts files of one folder, each with its kind icon and a library's title.
class ComLibSelect {
 public:
  struct Entry {
    uint8_t kind;  // 1 folder, 2-8 parts-file type
    std::string name;
    std::string title;
  };
  ComLibSelect(int listId, bool ownOnly, int filter) : listId_(listId), ownOnly_(ownOnly), filter_(filter) {}
  void Attach(HWND dialog) { dialog_ = dialog; }
  // Starts in the folder of path (one up from "QUORBEL.LIB"), else the parts folder, and
  // selects the file of path.
  void Load(const char* path);
  void Refresh();
  // ".." goes up (never above the drive's root); true when it went up.
  bool Navigate(const char* name);
  void EnterFolder(const char* name);
  // A folder is entered (false); a file is chosen (true).
  bool OpenSelection();
  void GoUp();
  void ChooseFolder();
  bool GetSelectedPath(std::string* path) const;
  // The selected entry, or null.
  const Entry* SelectedEntry() const {
    const int i = Selected();
    return i < 0 ? nullptr : &entries_[i];
  }
  void DrawItem(const DRAWITEMSTRUCT& d, HINSTANCE module) const;
  const std::string& Folder() const { return folder_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  void SetFolder(const std::string& folder) { folder_ = folder; }

 private:
  void Scan();
  int Selected() const;
  HWND dialog_ = nullptr;
  int listId_;
  bool ownOnly_;
  int filter_;
  bool hasParent_ = false;
  std::string folder_;
  std::string previous_;
  std::vector<Entry> entries_;
};
