#include "phx/dialogs/SlideSaveDialog.h"

#include <memory>

#include "phx/controls/PhxDialogBase.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/RecentPaths.h"
#include "albumbase/ifile.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/dialogs/CdrLibrary.h"
#include "platform/classlib/TSystem.h"

namespace {

constexpr unsigned kNoCdWriter = 12829;
constexpr unsigned kNoOnlineFolder = 12831;
constexpr unsigned kAskReplace = 12910;
constexpr DWORD kPackageHelp = 9133, kMovieHelp = 9010;

class SqvLicenseDialog : public PhxDialogBase {
 public:
  explicit SqvLicenseDialog(TWindow* parent) : TWindow(parent, nullptr, nullptr), PhxDialogBase(IDD_PLAYER_TERMS, parent) {}
  void SetupWindow() override {
    PhxDialogBase::SetupWindow();
    try {
      const std::string path = GetProgramFolder() + "ご使用条件.TXT";
      ifile in(path.c_str());
      std::string text((size_t)in.Remaining(), '\0');
      if (!text.empty()) in.Read(&text[0], text.size());
      ::SetDlgItemTextA(GetHandle(), IDC_PLAYER_TERMS_TEXT, text.c_str());
    } catch (const std::exception& e) {
      ShowExceptionMessage(e, GetHandle());
      PostMessage(WM_COMMAND, IDCANCEL, 0);
    }
  }
};

}  // namespace

namespace phxslsv {

SaveDialog::SaveDialog(TOpenSaveDialog::TData& data, Mode mode, bool copyPlayer, bool& forCd, SettingsOpener settings)
    : TWindow(TWindow::GetWindowPtr(GetMainWindowHandle()), nullptr, nullptr),
      PhxFileSaveDialog(data, &GetRecentFolders(), mode == kPackage ? IDD_SLIDE_PACKAGE_SAVE : IDD_SLIDE_MOVIE_SAVE,
                        IDD_PARTS_SAVE_OLD, mode == kPackage ? kPackageHelp : kMovieHelp, 0,
                        mode == kPackage ? "スライド保存" : "AVI形式で保存", true),
      mode_(mode),
      settings_(std::move(settings)),
      copyPlayer_(copyPlayer),
      forCd_(forCd) {
  forCd_ = false;
}

void SaveDialog::FillRecentFolders() {
  PhxFileSaveDialog::FillRecentFolders();
  HWND self = GetHandle();
  // The old-style template has a title field the slide outputs do not use.
  for (int id : {IDC_PARTS_TITLE}) ::ShowWindow(::GetDlgItem(self, id), SW_HIDE);
  if (mode_ == kPackage) {
    ::CheckDlgButton(self, IDC_COPY_PLAYER, copyPlayer_ ? BST_CHECKED : BST_UNCHECKED);
  } else {
    for (int id : {IDC_COPY_PLAYER, IDC_COPY_PLAYER_LABEL, IDC_PLAYER_TERMS}) {
      ::ShowWindow(::GetDlgItem(self, id), SW_HIDE);
      ::EnableWindow(::GetDlgItem(self, id), FALSE);
    }
  }
  if (!settings_) ::EnableWindow(::GetDlgItem(self, IDC_SLIDE_SETTINGS), FALSE);
  if (!GetMirrorFolderPath(mirror_)) mirror_.clear();
}

bool SaveDialog::OnFileOk() {
  if (mode_ == kPackage) copyPlayer_ = ::IsDlgButtonChecked(GetHandle(), IDC_COPY_PLAYER) == BST_CHECKED || forCd_;
  return PhxFileSaveDialog::OnFileOk();
}

INT_PTR SaveDialog::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    switch (LOWORD(wp)) {
      case IDC_PLAYER_TERMS:
        CmTerms();
        return TRUE;
      case IDC_SAVE_TO_CD:
        CmSaveToCd();
        return TRUE;
      case IDC_ONLINE_FOLDER:
        CmOnlineFolder();
        return TRUE;
      case IDC_SLIDE_SETTINGS:
        if (settings_) settings_(GetHandle());
        return TRUE;
      default:
        break;
    }
  }
  return PhxFileSaveDialog::DialogFunction(msg, wp, lp);
}

void SaveDialog::CmTerms() { ShowTermsDialog(GetHandle()); }

// The package or movie goes into a new CD-R staging folder under its fixed name; the dialog
// closes as if the user had chosen that name.
void SaveDialog::CmSaveToCd() {
  if (!IsCdWritingAvailable()) {
    ShowMessageRes(kNoCdWriter, GetHandle());
    return;
  }
  const std::string staging = MakeCdStagingFolder();
  if (staging.empty()) return;
  forCd_ = true;
  const std::string name = staging + (mode_ == kPackage ? "\\phxslide.sqv" : "\\phxmovie.avi");
  hooks_.SetFileNameText(name.c_str());
  ::SendMessageA(hooks_.Window(), WM_COMMAND, IDOK, 0);
}

void SaveDialog::CmOnlineFolder() {
  if (mirror_.empty()) {
    ShowMessageRes(kNoOnlineFolder, GetHandle());
    return;
  }
  const std::string typed = hooks_.FileNameText();
  hooks_.SetFileNameText(mirror_.c_str());
  ::SendMessageA(hooks_.Window(), WM_COMMAND, IDOK, 0);
  hooks_.SetFileNameText(typed.c_str());
}

}  // namespace phxslsv

bool RunSlideSaveDialog(std::string& path, TOpenSaveDialog::TData& data, phxslsv::Mode mode, bool* copyPlayer,
                        bool& forCd, phxslsv::SettingsOpener settings) {
  forCd = false;
  data.Flags = TSystem::Has3dUI() ? (data.Flags | OFN_EXPLORER) : (data.Flags & ~OFN_EXPLORER);
  phxslsv::SaveDialog dialog(data, mode, copyPlayer ? *copyPlayer : false, forCd, std::move(settings));
  if (dialog.Execute() != IDOK) return false;
  if (copyPlayer) *copyPlayer = dialog.CopyPlayer();
  char chosen[MAX_PATH] = {};
  lstrcpynA(chosen, data.FileName, sizeof chosen);
  LowerCaseExtension(chosen);
  if (FileExists(chosen) && !AskYesNoResFor(GetMainWindowHandle(), MB_YESNO | MB_ICONQUESTION, kAskReplace))
    return false;
  path = chosen;
  return true;
}

bool RunPackageSaveDialog(std::string& path, bool& copyPlayer, bool& forCd, phxslsv::SettingsOpener settings) {
  static std::unique_ptr<TOpenSaveDialog::TData> data;
  static bool remembered = true;
  if (!data) {
    data.reset(new TOpenSaveDialog::TData(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE,
                                          "SQVﾌｧｲﾙ(*.SQV)|*.SQV|", nullptr, nullptr, "SQV", MAX_PATH));
    lstrcpynA(data->FileName, "phxslide.sqv", data->MaxPath);
  }
  if (!RunSlideSaveDialog(path, *data, phxslsv::kPackage, &remembered, forCd, std::move(settings))) return false;
  copyPlayer = remembered;
  return true;
}

void ShowTermsDialog(HWND owner) {
  try {
    TWindow* parent = TWindow::GetWindowPtr(GetMainWindowHandle());
    SqvLicenseDialog dialog(parent);
    (void)owner;
    dialog.Execute();
    GetGeneralSettingsA().slidePackage = 1;
  } catch (...) {
    ShowCaughtException(owner);
  }
}
