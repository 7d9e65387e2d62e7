// The memo dialog: the memo text of a photo entry under its thumbnail and name. Opened on a
// selection it steps through the selected pictures with its previous and next buttons,
// storing each memo as it leaves the picture; "終了" stores the memo shown, Esc drops only
// that one.
#pragma once
#include <string>
#include <vector>

#include "phx/controls/PhxDialogBase.h"

class PhxItemInfo;
class PhxPane;
class TEdit;
class TGlyphButton;
class TStaticIcon;
class TStaticText;

class GetItemMemoDialog : public PhxDialogBase {
 public:
  enum : int {
    kDialogId = 10300,
    kFrame = 10301,
    kThumbnail = 10302,
    kName = 10303,
    kMemo = 10304,
    kNext = 10305,
    kPrevious = 10306,
  };
  // The selected entries the pane shows, in its order, then the starting entry unless it
  // is among them.
  GetItemMemoDialog(PhxPane* pane, PhxItemInfo* entry, TWindow* owner);

  TPalette* CreatePalette() override;
  void SetupWindow() override;
  void CloseWindow(int retVal = IDCANCEL) override;
  void Destroy(int retVal = IDCANCEL) override;
  void CmNext();
  void CmPrevious();

  PhxItemInfo* Current() const { return current_; }
  const std::string& MemoText() const { return memo_; }
  const std::vector<PhxItemInfo*>& Pictures() const { return pictures_; }

 private:
  void StepTo(int index);
  void UpdateButtons();
  void ShowThumbnail();
  int CurrentIndex() const;

  std::vector<PhxItemInfo*> pictures_;
  PhxItemInfo* current_;
  std::string memo_;
  TStaticIcon* thumbnail_;
  TStaticText* name_;
  TEdit* edit_;
  TGlyphButton* next_;
  TGlyphButton* previous_;

  DECLARE_RESPONSE_TABLE(GetItemMemoDialog);
};

// Runs the dialog; on "終了" the memo shown is stored into the entry shown. True then.
bool ShowMemoDialog(PhxPane* pane, PhxItemInfo* entry, TWindow* owner);
