// The slide-show settings sheet "ｽﾗｲﾄﾞ設定": a tab control over five modeless pages
// (display, background, picture change, sound, opening page) that all edit one working copy
// of an album's settings record and title records. OK gives the copies to the album,
// "ｽﾗｲﾄﾞ表示" does that and asks for the show, "ｼｽﾃﾑ記憶" makes them the program-wide
// defaults at once. The movie save dialog opens it without the opening page (mode 1), the
// package save dialog with all pages (mode 2); neither offers the show or the defaults.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "albumbase/PhxStrings.h"
#include "phx/controls/PhxDialogBase.h"
#include "phx/core/base/PhxLocks.h"
#include "slidefiles/SlideSettings.h"

class PhxWind;
class PhxSlideSheet;
class SldTitlePage;

enum SlideSheetIds : int {
  IDD_SLIDE_SHEET = 12010,
  IDC_SHEET_TAB = 12001,
  IDC_SHEET_PLACE = 12002,
  IDC_SHEET_SHOW = 12003,
  IDC_SHEET_REMEMBER = 12004,
  IDC_SHEET_HELP = 9,

  IDD_VIEW_PAGE = 15800,
  IDC_VIEW_SELECTED = 15802,
  IDC_VIEW_ALL = 15803,
  IDC_VIEW_SCREEN_SIZE = 15805,
  IDC_VIEW_FIXED_SIZE = 15806,
  IDC_VIEW_WIDTH_LABEL = 15807,
  IDC_VIEW_WIDTH = 15808,
  IDC_VIEW_WIDTH_SPIN = 15809,
  IDC_VIEW_WIDTH_RANGE = 15811,
  IDC_VIEW_HEIGHT = 15813,
  IDC_VIEW_HEIGHT_SPIN = 15814,
  IDC_VIEW_HEIGHT_RANGE = 15816,
  IDC_VIEW_REPEAT = 15823,
  IDC_VIEW_CONTROLLER = 15824,

  IDD_BACKGROUND_PAGE = 12040,
  IDC_BG_COLOUR = 12042,
  IDC_BG_FRAME_GROUP = 12043,
  IDC_BG_FRAME = 12044,
  IDC_BG_FRAME_LABEL = 12045,
  IDC_BG_FRAME_LIST = 12046,
  IDC_BG_CAPTION_GROUP = 12047,
  IDC_BG_CAPTION = 12048,
  IDC_BG_CAPTION_LABEL = 12049,
  IDC_BG_CAPTION_KIND = 12050,
  IDC_BG_FONT_LABEL = 12051,
  IDC_BG_FONT = 12052,
  IDC_BG_PREVIEW = 12053,
  IDC_BG_PREVIEW_FRAME = 12054,

  IDD_EFFECT_PAGE = 12060,
  IDC_FX_AUTO = 15817,
  IDC_FX_INTERVAL_LABEL = 15818,
  IDC_FX_INTERVAL = 15819,
  IDC_FX_INTERVAL_SPIN = 15820,
  IDC_FX_INTERVAL_TIME = 15822,
  IDC_FX_USE = 12061,
  IDC_FX_TIME_LABEL = 12062,
  IDC_FX_TIME = 12063,
  IDC_FX_TIME_SPIN = 12064,
  IDC_FX_TIME_TIME = 12066,
  IDC_FX_RANDOM = 12067,
  IDC_FX_CHOOSE = 12068,
  IDC_FX_SAMPLE = 12069,
  CM_FX_RESTART_SAMPLE = 12070,

  IDD_SOUND_PAGE = 12075,
  IDC_SOUND_NONE = 12077,
  IDC_SOUND_FILE = 12078,
  IDC_SOUND_CD = 12079,
  IDC_SOUND_NAME_LABEL = 12080,
  IDC_SOUND_NAME = 12081,
  IDC_SOUND_BROWSE = 12082,
  IDC_SOUND_TRACK_LABEL = 12083,
  IDC_SOUND_TRACK = 12084,
  IDC_SOUND_TRACK_SPIN = 12085,
  IDC_SOUND_REPEAT = 12086,

};

enum SlideSheetMode { kSheetFromAlbum = 0, kSheetForMovie = 1, kSheetForPackage = 2 };

// The base of the five pages: a modeless child dialog on the sheet's working record.
class PhxSlidePage : public PhxDialogBase {
 public:
  PhxSlidePage(PhxSlideSheet* sheet, int resId, SlideSettings* settings, int mode);
  void SetupWindow() override;
  virtual void LoadSettings() = 0;
  virtual void StoreSettings() = 0;
  virtual bool CanLeave() { return true; }

 protected:
  bool Checked(int id) const;
  void Check(int id, bool on);
  void Enable(int id, bool on);
  HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }

  PhxSlideSheet* sheet_;
  SlideSettings* settings_;
  int mode_;

 private:
  // Folder monitoring waits while the sheet is open.
  PhxMonitoringLock monitoring_;
};

class PhxSlideSheet : public PhxDialogBase {
 public:
  static constexpr int kMaxPages = 5;
  PhxSlideSheet(TWindow* parent, PhxWind& albumWindow, int mode);
  ~PhxSlideSheet() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  void CmOk() override;
  void CloseWindow(int retVal = IDCANCEL) override;
  void CmShow();
  void CmRemember();
  void CmHelp();

  int Mode() const { return mode_; }
  int PageCount() const { return int(pages_.size()); }
  PhxSlidePage* Page(int index) const { return pages_[index]; }
  int CurrentPage() const { return current_; }
  bool ShowRequested() const { return show_; }
  SlideSettings& Settings() { return settings_; }
  SlideTitleRecord* Titles() { return titles_; }
  DWORD HelpTopic(int index) const;

  // The tab the next sheet opens on; kept for the run of the program.
  static int RememberedTab();
  static void SetRememberedTab(int index);

 protected:
  LRESULT EvNotify(UINT id, NMHDR& nm) override;

 private:
  void ShowPage(int index, bool show);

  PhxWind& album_;
  int mode_;
  SlideSettings settings_;
  SlideTitleRecord titles_[kSlideTitleCount];
  std::vector<PhxSlidePage*> pages_;
  int current_ = 0;
  bool show_ = false;
  bool helpShown_[kMaxPages] = {};

  DECLARE_RESPONSE_TABLE(PhxSlideSheet);
};

// -1 after "ｽﾗｲﾄﾞ表示", 1 after OK (the album then holds the sheet's records and is marked
// changed), 0 for Cancel, a failure, and a window without an album (no sheet then).
// No owner: the main window.
int RunSlideSettings(PhxWind& albumWindow, TWindow* owner, int mode);

// The sound page's history of file names for the run: most recent first, no two equal, at
// most 10.
std::vector<std::string>& SoundFileHistory();
void AddSoundFileHistory(const std::string& name);
