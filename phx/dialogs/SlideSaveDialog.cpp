/*
 * Lets the user choose where a slide package or movie is saved and hands the path back; nothing is
 * written here. RunPackageSaveDialog keeps the file data and the player choice between calls and
 * goes through RunSlideSaveDialog, which runs a SaveDialog on them. The dialog's CD-R and online
 * folder buttons fill in the file name field and send the dialog an OK of their own. The caller's
 * forCd flag is shared with the dialog by reference and decides whether the file data is put back
 * afterwards.
 */
#include "phx/dialogs/SlideSaveDialog.h"

#include <memory>
#include <string>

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
  // TWindow is a virtual base, so this most derived class has to construct it itself.
  explicit SqvLicenseDialog(TWindow* parent) : TWindow(parent, nullptr, nullptr), PhxDialogBase(IDD_PLAYER_TERMS, parent) {}
  void SetupWindow() override {
    PhxDialogBase::SetupWindow();
    try {
      const std::string path = GetProgramFolder() + "ご使用条件.TXT";
      ifile in(path.c_str());
      std::string text((size_t)in.Remaining(), '\0');
      // An empty file leaves nothing to read and shows an empty text.
      if (!text.empty()) in.Read(&text[0], text.size());
      ::SetDlgItemTextA(GetHandle(), IDC_PLAYER_TERMS_TEXT, text.c_str());
    } catch (...) {
      ShowCaughtException(GetHandle());
      // Posted, so the dialog closes only after its setup has finished.
      PostMessage(WM_COMMAND, IDCANCEL, 0);
    }
  }
};

}  // namespace

namespace phxslsv {

// The mode picks the template, help topic and title. The dialog keeps a reference to forCd, which
// must therefore outlive it.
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
  // The base goes first; the controls are adjusted to the mode afterwards.
  PhxFileSaveDialog::FillRecentFolders();
  HWND self = GetHandle();
  // The old-style template has a title field the slide outputs do not use.
  for (int id : {IDC_PARTS_TITLE}) ::ShowWindow(::GetDlgItem(self, id), SW_HIDE);
  if (mode_ == kPackage) {
    ::CheckDlgButton(self, IDC_COPY_PLAYER, copyPlayer_ ? BST_CHECKED : BST_UNCHECKED);
  } else {
    // Disabled as well as hidden, so that their keyboard shortcuts cannot reach them in a movie
    // dialog.
    for (int id : {IDC_COPY_PLAYER, IDC_COPY_PLAYER_LABEL, IDC_PLAYER_TERMS}) {
      ::ShowWindow(::GetDlgItem(self, id), SW_HIDE);
      ::EnableWindow(::GetDlgItem(self, id), FALSE);
    }
  }
  if (!settings_) ::EnableWindow(::GetDlgItem(self, IDC_SLIDE_SETTINGS), FALSE);
  // An empty path is the sign for "no online folder" that CmOnlineFolder tests.
  if (!GetMirrorFolderPath(mirror_)) mirror_.clear();
}

bool SaveDialog::OnFileOk() {
  // Read while the check box still exists. A package for CD-R takes the player along even when the
  // box is clear, which is why CmSaveToCd sets the flag before it sends OK.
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
        // The sheet's own file dialogs may have remembered folders meanwhile.
        if (settings_) settings_(GetHandle());
        hooks_.RefillRecentFolders();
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
  // With an online folder set, its path goes in as the file name, and OK on a folder makes the
  // dialog move there instead of closing. The message is sent, not posted, so the name the user
  // had typed is put back once the move is done.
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

namespace {

// A save dialog's file data and the current folder as they were before the dialog ran.
class KeptFileData {
 public:
  explicit KeptFileData(const TOpenSaveDialog::TData& data)
      : fileName_(data.FileName ? data.FileName : ""),
        initialDir_(data.InitialDir ? data.InitialDir : ""),
        hasInitialDir_(data.InitialDir != nullptr),
        flags_(data.Flags),
        filterIndex_(data.FilterIndex) {
    char here[MAX_PATH] = {};
    ::GetCurrentDirectoryA(sizeof here, here);
    folder_ = here;
  }
  void Restore(TOpenSaveDialog::TData& data) const {
    // Copied into the caller's own buffer and cut to its size, terminator included.
    if (data.FileName && data.MaxPath > 0) lstrcpynA(data.FileName, fileName_.c_str(), data.MaxPath);
    data.SetInitialDir(hasInitialDir_ ? initialDir_.c_str() : nullptr);
    data.Flags = flags_;
    data.FilterIndex = filterIndex_;
    ::SetCurrentDirectoryA(folder_.c_str());
  }

 private:
  std::string fileName_, initialDir_, folder_;
  bool hasInitialDir_;
  DWORD flags_;
  int filterIndex_;
};

}  // namespace

bool RunSlideSaveDialog(std::string& path, TOpenSaveDialog::TData& data, phxslsv::Mode mode, bool* copyPlayer,
                        bool& forCd, phxslsv::SettingsOpener settings) {
  forCd = false;
  // The style bit is set or cleared on each run, because the same data may come back from an
  // earlier one. The copy below is taken after this and so keeps the right style.
  data.Flags = TSystem::Has3dUI() ? (data.Flags | OFN_EXPLORER) : (data.Flags & ~OFN_EXPLORER);
  // A package staged for a CD-R leaves the next save where this one started: its file data
  // and the current folder are put back.
  const KeptFileData kept(data);
  phxslsv::SaveDialog dialog(data, mode, copyPlayer ? *copyPlayer : false, forCd, std::move(settings));
  // On cancel neither the path nor the player choice is changed.
  if (dialog.Execute() != IDOK) return false;
  if (copyPlayer) *copyPlayer = dialog.CopyPlayer();
  char chosen[MAX_PATH] = {};
  // Copied out before Restore overwrites the file name buffer with the earlier name.
  lstrcpynA(chosen, data.FileName, sizeof chosen);
  LowerCaseExtension(chosen);
  // A staged output returns here, without the question about replacing a file.
  if (forCd) {
    kept.Restore(data);
    path = chosen;
    return true;
  }
  // Answering no ends the whole run like a cancel, with the path left as it was.
  if (FileExists(chosen) && !AskYesNoResFor(GetMainWindowHandle(), MB_YESNO | MB_ICONQUESTION, kAskReplace))
    return false;
  path = chosen;
  return true;
}

bool RunPackageSaveDialog(std::string& path, bool& copyPlayer, bool& forCd, phxslsv::SettingsOpener settings) {
  static std::unique_ptr<TOpenSaveDialog::TData> data;
  // Holds the check box state for the next call; the caller's copyPlayer is set from it only when
  // a path was chosen.
  static bool remembered = true;
  if (!data) {
    data.reset(new TOpenSaveDialog::TData(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE,
                                          "SQVﾌｧｲﾙ(*.SQV)|*.SQV|", nullptr, nullptr, "SQV", MAX_PATH));
    // Just a first suggestion: the data lives on, so later runs start from what was chosen last.
    lstrcpynA(data->FileName, "phxslide.sqv", data->MaxPath);
  }
  if (!RunSlideSaveDialog(path, *data, phxslsv::kPackage, &remembered, forCd, std::move(settings))) return false;
  copyPlayer = remembered;
  return true;
}

void ShowTermsDialog(HWND owner) {
  try {
    // The owner is held still behind the terms: the save dialog from its button, the main
    // window before the first package.
    std::unique_ptr<TWindow> alias;
    TWindow* parent = owner ? TWindow::GetWindowPtr(owner) : nullptr;
    if (!parent && owner) {
      // An owner without a window object gets a temporary one around its handle. It is declared
      // before the dialog, so it is destroyed after it.
      alias = std::make_unique<TWindow>(owner);
      parent = alias.get();
    }
    SqvLicenseDialog dialog(parent);
    dialog.Execute();
    GetGeneralSettingsA().slidePackage = 1;
  } catch (...) {
    ShowCaughtException(owner);
  }
}
