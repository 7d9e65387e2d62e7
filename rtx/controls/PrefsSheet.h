// The tabbed preference sheet: a generic sheet of up to seven pages, the page base, and
// the retouch program's options sheet with its pages. Every page loads its values when the
// sheet is set up and writes them back only on OK; Cancel leaves every setting untouched.
#pragma once
#include <cstdint>

#include "framework/SzDialog.h"

class prefs_page;
class AutoBackupList;
class RecentListBase;

class base_prefs_sheet : public SzDialog {
 public:
  static constexpr int kMaxPages = 7;
  base_prefs_sheet(TWindow* parent, TResId resId, bool withStatusBar);
  ~base_prefs_sheet() override;

  void SetupWindow() override;
  void CloseWindow(int result = IDCANCEL) override;
  // Pages do not follow a change of the sheet's size.
  void OnResized(int, int) override {}
  virtual void OnTabChanged();
  LRESULT EvTabChange(NMHDR&);
  void CmSheetHelp();

  int ShownPage() const { return shownPage_; }
  prefs_page* Page(int i) const { return i >= 0 && i < pageCount_ ? pages_[i] : nullptr; }

 protected:
  void ShowPage(int i, bool show);

  bool moveButtons_ = true;
  uint32_t selectedPage_ = 0;
  int32_t pageCount_ = 0;
  int32_t shownPage_ = 0;
  prefs_page* pages_[kMaxPages] = {};

  DECLARE_RESPONSE_TABLE(base_prefs_sheet);
};

class prefs_page : public RDialog {
 public:
  prefs_page(TWindow* parent, TResId resId) : RDialog(parent, resId) {}
  void SetupWindow() override;
  virtual void LoadSettings() = 0;
  virtual void StoreSettings() = 0;
  virtual void OnPageShown() {}
};

// The options sheet (command 10006). The file page works on the program's backup list and
// recent-file list (either may be absent: its controls then show the stored defaults).
class quor_prefs_sheet : public base_prefs_sheet {
 public:
  explicit quor_prefs_sheet(TWindow* parent, AutoBackupList* backups = nullptr, RecentListBase* recent = nullptr);
  ~quor_prefs_sheet() override;
};

// What the program does once the plug-in folders or their use changed: scan the folders
// anew, refresh the filter palette and forget the last filter. Unset: nothing.
using PluginRescanHook = void (*)();
void SetPluginRescanHook(PluginRescanHook hook);
// The folder chooser of the plug-in page's browse buttons (tests replace it); true with the
// chosen folder in result (MAX_PATH bytes) when the user confirmed. Null restores the
// shell's folder browser.
using PluginFolderChooser = bool (*)(HWND owner, const char* start, char* result);
void SetPluginFolderChooser(PluginFolderChooser chooser);

// The colour chooser of the mask colour button: the chosen colour 0xRRGGBB, or -1 when
// cancelled. Null restores the system's colour dialog.
// The chooser as the mask colour well opens it: with its title, option value and anchor.
using MaskColourChooser = int64_t (*)(HWND owner, uint32_t start, const char* title, int helpId, HWND anchor);
void SetMaskColourChooser(MaskColourChooser chooser);

// The frame's rebuilding of its tool bar from the stored layout, run when OK changed it.
using ToolBarRebuildHook = void (*)();
void SetToolBarRebuildHook(ToolBarRebuildHook hook);

// Tab remembered for the run (not stored): the next opening starts on it.
uint32_t& RememberedPrefsTab();

// Runs the options sheet modally: 1 for OK, 2 for Cancel.
int RunOptionsSheet(TWindow* parent = nullptr, AutoBackupList* backups = nullptr, RecentListBase* recent = nullptr);

// Sets an up-down control's range (lower to upper) and its position, the 16-bit way the
// pages' up-down controls take them.
void SetUpDownRange(HWND upDown, int lower, int upper, int position);
