// The album program's options dialog "ｵﾌﾟｼｮﾝ": a tab control over four modeless pages that
// edit the general settings and the folder settings in memory (the preferences file is
// written when the program ends). Only the database page acts on disk at once: when the
// catalog's place changes it moves the catalog file and the album index files there, and
// keeps everything where it was when any move fails.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "phx/controls/PhxDialogBase.h"
#include "phx/core/base/PhxFolderSettings.h"
#include "phx/core/base/PhxLocks.h"

class PhxData;
class RNumEdit;

enum PrefsIds : int {
  IDD_PREFS_SHEET = 13100,
  IDC_PREFS_TAB = 13101,
  IDC_PREFS_PLACE = 13102,

  IDD_PREFS_ENVIRONMENT = 13200,
  IDC_ENV_SHOW_PLACE = 13202,
  IDC_ENV_DPI_LABEL = 13203,
  IDC_ENV_DPI = 13204,
  IDC_ENV_DPI_SPIN = 13205,
  IDC_ENV_DPI_RANGE = 13206,
  IDC_ENV_INTERVAL = 13207,
  IDC_ENV_INTERVAL_SPIN = 13208,
  IDC_ENV_NETWORK = 13209,
  IDC_ENV_INFO_GROUP = 13210,
  IDC_ENV_INFO_PICTURE = 13211,
  IDC_ENV_INFO_SHOOTING = 13212,
  IDC_ENV_CD_LABEL = 13213,
  IDC_ENV_CD_WRITER = 13214,

  IDD_PREFS_ASSOCIATION = 13300,
  IDC_ASSOC_RETOUCH = 13301,
  IDC_ASSOC_ASSOCIATED = 13302,
  IDC_ASSOC_LIST = 13303,

  IDD_PREFS_EXIF = 13350,
  IDC_EXIF_FIRST = 13351,  // .. 13367, one per item in bit order
  IDC_EXIF_ALL = 13368,
  IDC_EXIF_NONE = 13369,

  IDD_PREFS_FOLDER = 13600,
  IDC_FOLDER_OWN = 13601,
  IDC_FOLDER_NAME_LABEL = 13602,
  IDC_FOLDER_NAME = 13603,
  IDC_FOLDER_BROWSE = 13604,
  IDC_FOLDER_SIZE_LABEL = 13605,
  IDC_FOLDER_SIZE = 13606,
  IDC_FOLDER_DEFAULT = 13607,

  IDS_CATALOG_NOT_MOVED = 12827,
};

constexpr int kExifItemCount = 17;
constexpr int32_t kExifAllHidden = (1 << kExifItemCount) - 1;

class PhxPrefsPage : public PhxDialogBase {
 public:
  PhxPrefsPage(TWindow* sheet, int resId);
  void SetupWindow() override;
  virtual void LoadSettings() = 0;
  virtual void StoreSettings() = 0;
  virtual bool Validate() { return true; }

 protected:
  bool Checked(int id) const;
  void Check(int id, bool on);

 private:
  // Folder monitoring waits while the options dialog exists.
  PhxMonitoringLock monitoring_;
};

class EnvironmentPage : public PhxPrefsPage {
 public:
  explicit EnvironmentPage(TWindow* sheet);
  void LoadSettings() override;
  void StoreSettings() override;

 private:
  RNumEdit* dpi_;
  RNumEdit* interval_;
};

class AssociationPage : public PhxPrefsPage {
 public:
  explicit AssociationPage(TWindow* sheet);
  void LoadSettings() override;
  void StoreSettings() override;
};

class FolderPage : public PhxPrefsPage {
 public:
  explicit FolderPage(TWindow* sheet);
  void LoadSettings() override;
  void StoreSettings() override;
  bool Validate() override;

  void CmOwnFolder();
  void CmBrowse();
  void EnUpdateFolder();

 private:
  void UpdateControls();
  uint64_t dataKilobytes_ = 0;
  DECLARE_RESPONSE_TABLE(FolderPage);
};

class ExifInfoPage : public PhxPrefsPage {
 public:
  explicit ExifInfoPage(TWindow* sheet);
  void LoadSettings() override;
  void StoreSettings() override;
  void CmAll();
  void CmNone();
  DECLARE_RESPONSE_TABLE(ExifInfoPage);
};

class PhxPrefsSheet : public PhxDialogBase {
 public:
  static constexpr int kPages = 4;
  explicit PhxPrefsSheet(TWindow* parent);

  void SetupWindow() override;
  void CleanupWindow() override;
  void CmOk() override;
  void CloseWindow(int retVal = IDCANCEL) override;
  void CmHelp();

  PhxPrefsPage* Page(int index) const { return pages_[index]; }
  int CurrentPage() const { return current_; }
  DWORD HelpTopic(int index) const { return helpTopics_[index]; }
  // The tab the next opening shows; kept for the run of the program only.
  static int RememberedTab();
  static void SetRememberedTab(int index);

 protected:
  LRESULT EvNotify(UINT id, NMHDR& nm) override;

 private:
  void ShowPage(int index, bool show);
  int current_ = 0;
  PhxPrefsPage* pages_[kPages] = {};
  DWORD helpTopics_[kPages] = {};
  bool helpShown_[kPages] = {};
  DECLARE_RESPONSE_TABLE(PhxPrefsSheet);
};

// Runs the options dialog over the main window; true when it closed with OK. Failures are
// shown and answer false.
bool RunPreferences();

// The catalog whose files the database page moves and whose windows the pages refresh.
void SetPreferencesCatalog(PhxData* catalog);

// Moves the catalog file and the album index files from the places of `from` to those of
// `to`. A file already at a new place is replaced only once the new file is in place; when
// any move fails, every file moved so far goes back, nothing is replaced and the answer is
// false. The settings themselves are left to the caller.
bool MoveCatalogFiles(PhxData* catalog, const GeneralSettingsB& from, const GeneralSettingsB& to);

// For tests: the free bytes of a drive root (none: the platform's answer).
void SetFreeSpaceQueryForTesting(bool (*query)(const char* root, uint64_t& bytes));
// For tests: the platform family the environment page sees (-1: the real one, 0 not NT, 1 NT).
void SetNtPlatformForTesting(int nt);
// For tests: how one file is moved (none: the platform's move).
void SetFileMoverForTesting(bool (*move)(const char* from, const char* to));
