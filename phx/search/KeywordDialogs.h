// The keyword dialogs: "キーワード入力" (dialog 10250) adds or removes keywords on one photo
// or on all marked photos at once, applying each change at once; "ｷｰﾜｰﾄﾞ編集" (dialog 10200)
// edits the set of each photo of a selection in turn beside a reference list, and writes a
// photo's set when the user leaves that photo or closes the dialog. A program-wide history
// of keywords, kept in memory for the run, feeds both.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "phx/controls/PhxDialogBase.h"
#include "phx/controls/PhxSizableDialog.h"
#include "phx/core/base/string_list.h"

class PhxCategory;
class PhxItemInfo;
class TGlyphButton;
class TStaticIcon;
class TWindow;

enum KeywordDialogId : int {
  kAddKeywordDialog = 10250,
  kAddKeywordCombo = 10252,
  kAddKeywordEdit = 10253,
  kAddKeywordList = 10254,
  kAddKeywordAdd = 10255,
  kModifyKeywordDialog = 10200,
  kModifyKeywordEnd = 152,
  kModifyKeywordAdd = 10202,
  kModifyKeywordFromReference = 10203,
  kModifyKeywordDelete = 10204,
  kModifyKeywordNext = 10207,
  kModifyKeywordPrevious = 10208,
  kModifyKeywordThumbnail = 10210,
  kModifyKeywordName = 10211,
  kModifyKeywordNew = 10213,
  kModifyKeywordList = 10214,
  kModifyKeywordChoice = 10217,
  kModifyKeywordReference = 10218,
};

// The keywords given or typed during this run, oldest first, each once.
string_list& KeywordHistory();
void RecordKeyword(const std::string& keyword);

// One-column report list without header that shows keywords (texts of at most 255 bytes).
class KwdListView {
 public:
  explicit KwdListView(HWND list = nullptr) : list_(list) {}
  void Attach(HWND list) { list_ = list; }
  HWND Handle() const { return list_; }
  void SetUpColumn();
  // Deletes a byte-equal item, then inserts the keyword as item 0.
  void PutOnTop(const std::string& keyword);
  void FitWidth();
  void Clear();
  void Remove(int index);
  void DeselectAll();
  int Count() const;
  int SelectedCount() const;
  bool IsSelected(int index) const;
  std::string Text(int index) const;
  void SetText(int index, const std::string& text);
  int Find(const std::string& keyword) const;  // byte-equal, -1 when none

 private:
  HWND list_;
};

class AddKeywordDialog : public PhxSizableDialog {
 public:
  AddKeywordDialog(TWindow* parent, std::vector<PhxItemInfo*> photos, const std::string& captionSuffix = "");

  void SetupWindow() override;
  void LayoutControls(int dx, int dy) override;
  void CleanupWindow() override;

 private:
  void ChooseInput();
  HWND ActiveInput() const;
  void BnAdd();
  void CmOk() override;
  void EvTimer(UINT id);
  LRESULT ListNotify(NMHDR& info);

  std::vector<PhxItemInfo*> photos_;
  std::string suffix_;
  KwdListView list_;
  bool comboActive_ = false;

  DECLARE_RESPONSE_TABLE(AddKeywordDialog);
};

class ModifyKeywordDialog : public PhxDialogBase {
 public:
  ModifyKeywordDialog(TWindow* parent, std::vector<PhxItemInfo*> photos, PhxCategory* album, int start);

  void SetupWindow() override;
  void CleanupWindow() override;
  TPalette* CreatePalette() override;
  PhxItemInfo* Current() const { return photos_.empty() ? nullptr : photos_[current_]; }

 private:
  void ShowCurrent();
  void ShowThumbnail();
  void FillChoice();
  void FillReference();
  bool PlaceKeyword(const std::string& text);
  void RecordNew(const std::string& text);
  void WriteSet();
  void Step(int by);
  void BnAdd();
  void BnFromReference();
  void BnDelete();
  void BnEnd();
  void BnPrevious() { Step(-1); }
  void BnNext() { Step(1); }
  void CbnChoice() { FillReference(); }
  void EnNewFocus();
  void EvTimer(UINT id);
  LRESULT ListNotify(NMHDR& info);
  LRESULT ReferenceNotify(NMHDR& info);
  void CmEnter();

  std::vector<PhxItemInfo*> photos_;
  PhxCategory* album_;
  int current_;
  bool modified_ = false;
  string_list newKeywords_;
  KwdListView list_;
  KwdListView reference_;
  TStaticIcon* thumbnail_;
  TGlyphButton* next_;
  TGlyphButton* previous_;

  DECLARE_RESPONSE_TABLE(ModifyKeywordDialog);
};

// The entries callers use; each shows its own failures and answers false after one.
bool AddKeywordsToItem(PhxItemInfo* photo, TWindow* owner);
// Writes the index file of the photo's album when the album changed (after a dialog).
void WriteChangedAlbum(PhxItemInfo* photo);
bool EditKeywordsOfSelection(PhxItemInfo* photo, PhxCategory* album);
