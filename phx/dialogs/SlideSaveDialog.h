// The save dialog of the slide-show outputs ("スライド保存" for a package, "AVI形式で保存"
// for a movie), with the choice to copy the player, the CD-R and online-folder buttons,
// and the terms-of-use dialog of the player.
#pragma once
#include <functional>
#include <string>

#include "phx/dialogs/FileDialogs.h"

enum SlideSaveIds : int {
  IDD_SLIDE_PACKAGE_SAVE = 15250,
  IDC_SLIDE_SETTINGS = 15251,
  IDC_COPY_PLAYER_LABEL = 15252,
  IDC_COPY_PLAYER = 15253,
  IDC_PLAYER_TERMS = 15254,
  IDD_SLIDE_MOVIE_SAVE = 15255,
  IDC_SAVE_TO_CD = 15256,
  IDC_ONLINE_FOLDER = 15257,
  IDD_PLAYER_TERMS = 15900,
  IDC_PLAYER_TERMS_TEXT = 15901,
};

namespace phxslsv {

enum Mode { kMovie = 0, kPackage = 1 };

// Opens the slide-show settings sheet over the save dialog for "詳細設定(&C)..."; without
// one the button stays disabled.
using SettingsOpener = std::function<void(HWND dialog)>;

class SaveDialog : public PhxFileSaveDialog {
 public:
  SaveDialog(TOpenSaveDialog::TData& data, Mode mode, bool copyPlayer, bool& forCd, SettingsOpener settings = {});
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;
  void FillRecentFolders() override;
  bool OnFileOk() override;
  bool CopyPlayer() const { return copyPlayer_; }

 private:
  void CmTerms();
  void CmSaveToCd();
  void CmOnlineFolder();

  Mode mode_;
  SettingsOpener settings_;
  bool copyPlayer_;
  bool& forCd_;
  std::string mirror_;
};

}  // namespace phxslsv

// Runs the dialog; true with the chosen path. After OK an existing file is asked about
// ("更新します。よろしいですか？"); No gives false.
bool RunSlideSaveDialog(std::string& path, TOpenSaveDialog::TData& data, phxslsv::Mode mode, bool* copyPlayer,
                        bool& forCd, phxslsv::SettingsOpener settings = {});
// The package form, with its file data and the choice to copy the player kept for the
// program's life.
bool RunPackageSaveDialog(std::string& path, bool& copyPlayer, bool& forCd, phxslsv::SettingsOpener settings = {});
// The player's terms of use ("ご使用条件.TXT" of the program folder); afterwards the
// preferences remember that they were shown.
void ShowTermsDialog(HWND owner);
