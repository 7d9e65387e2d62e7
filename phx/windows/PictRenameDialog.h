// Renaming one picture of an album: a photo file in its folder, or a part inside its parts
// library. The dialog edits a photo's name without its extension (which stays), refuses
// characters that file names cannot hold and names that another file of the folder bears.
#pragma once
#include <string>

#include "framework/RDialog.h"
#include "platform/classlib/TValidator.h"

class PhxItemInfo;
class PhxPane;
class TEdit;

// Accepts a text that does not begin with "." and holds no character file names refuse.
class PhxFileNameValidator : public TValidator {
 public:
  bool IsValidInput(char* text, bool suppressFill) override;
  bool IsValid(const char* text) override;
  void Error(TWindow*) override {}
};

class PictRenameDialog : public RDialog {
 public:
  enum : int { kDialogId = 13800, kNameEdit = 13802 };
  PictRenameDialog(PhxItemInfo* entry, TWindow* owner);

  void SetupWindow() override;
  void CmOk();
  void Destroy(int retVal = IDCANCEL) override;
  bool NameClashes(const char* newName) const;
  const std::string& NewName() const { return newName_; }

 private:
  TEdit* edit_;
  std::string newName_;
  std::string oldName_;
  PhxItemInfo* entry_;

  DECLARE_RESPONSE_TABLE(PictRenameDialog);
};

// The file a picture lives in: the photo file, or a part's library file.
std::string EntryFilePath(const PhxItemInfo& entry);
// Runs the dialog; true with the new name when it closed with OK.
bool RunPictRenameDialog(PhxItemInfo* entry, std::string& newName, TWindow* owner);
// The rename command for one entry: checks, dialog, rename, refresh and redraw.
void RenameItem(PhxItemInfo* entry, TWindow* owner, PhxPane* pane);
// RenameItem for the pane's first marked entry.
void RenameFocusedItem(PhxPane& pane);
