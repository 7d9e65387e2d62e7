#include "mosaro/app/OutputFileDialog.h"

#include <cstring>

#include "mosaro/app/AlbumFolderPicker.h"
#include "mosaro/app/CMainFrame.h"
#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroRules.h"
#include "mosaro/app/XtndHost.h"
#include "platform/Sjis.h"

namespace mosaro {

DEFINE_RESPONSE_TABLE1(COutputFileDialog, CFileDialog)
  EV_CHILD_NOTIFY(IDC_OUTPUT_HISTORY, CBN_SELCHANGE, CbnHistoryChosen),
  EV_CHILD_NOTIFY(IDC_OUTPUT_HELP, BN_CLICKED, BnHelp),
  EV_CHILD_NOTIFY(IDC_OUTPUT_ALBUM_FOLDERS, BN_CLICKED, BnAlbumFolders),
END_RESPONSE_TABLE;

COutputFileDialog::COutputFileDialog(TWindow* parent, const std::string& defExt, const std::string& fileName,
                                     const std::string& filter, const std::string& folder, int filterIndex,
                                     const std::vector<std::string>& history, std::function<void(HWND)> help)
    : TWindow(parent, nullptr, nullptr),
      CFileDialog(false, defExt.c_str(), fileName.c_str(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                  filter.c_str(), parent, IDD_OUTPUT_EXTRA),
      history_(history),
      help_(std::move(help)) {
  CdTitle = "ﾌｧｲﾙへ出力";
  Record().FilterIndex = filterIndex;
  Record().SetInitialDir(folder.c_str());
}

bool COutputFileDialog::StoresTitle(int filterIndex) {
  const char* f = Record().Filter;
  for (int i = 1; f && *f && i < filterIndex; ++i) f += std::strlen(f) + 1, f += std::strlen(f) + 1;
  if (filterIndex < 1 || !f || !*f) return false;
  const std::string pattern = f + std::strlen(f) + 1;
  const size_t dot = pattern.rfind('.');
  if (dot == std::string::npos || dot + 1 == pattern.size()) return false;
  return (XtndGetFormatFlags(XtndFindFormatIndex("x" + pattern.substr(dot))) & 0x10000) != 0;
}

void COutputFileDialog::EnableTitle() {
  const bool on = StoresTitle(CurrentFilterIndex());
  ::EnableWindow(GetDlgItem(IDC_OUTPUT_TITLE), on);
  ::EnableWindow(GetDlgItem(IDC_OUTPUT_TITLE_LABEL), on);
}

void COutputFileDialog::SetupWindow() {
  CFileDialog::SetupWindow();
  HWND combo = GetDlgItem(IDC_OUTPUT_HISTORY);
  for (const std::string& f : history_) ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
  SendDlgItemMessage(IDC_OUTPUT_TITLE, EM_LIMITTEXT, 63, 0);
  ::SetWindowTextA(GetDlgItem(IDC_OUTPUT_TITLE), title_.c_str());
  EnableTitle();
  // An empty history offers nothing to choose.
  ::EnableWindow(combo, !history_.empty());
  ::EnableWindow(GetDlgItem(IDC_OUTPUT_HISTORY_LABEL), !history_.empty());
}

void COutputFileDialog::OnInitDone() { EnableTitle(); }

// The typed name takes the new type's extension.
void COutputFileDialog::OnTypeChange() {
  const char* f = Record().Filter;
  for (int i = 1; f && *f && i < CurrentFilterIndex(); ++i) f += std::strlen(f) + 1, f += std::strlen(f) + 1;
  if (f && *f) {
    const char* pattern = f + std::strlen(f) + 1;
    char name[MAX_PATH] = {};
    HWND dialog = GetDialogWindow();
    ::SendMessageA(dialog, CDM_GETSPEC, sizeof name, reinterpret_cast<LPARAM>(name));
    const std::string renamed = WithPatternExtension(name, pattern);
    if (renamed != name)
      ::SendMessageA(dialog, CDM_SETCONTROLTEXT, ::GetDlgItem(dialog, cmb13) ? cmb13 : edt1,
                     reinterpret_cast<LPARAM>(renamed.c_str()));
  }
  EnableTitle();
}

// The history shows the folder the dialog is in, when it holds it.
void COutputFileDialog::OnFolderChange() {
  // The history keeps folders with their last separator; the dialog names them without.
  std::string folder = GetFolderPath();
  if (!folder.empty() && !sjis::EndsWithSeparator(folder.c_str())) folder += '\\';
  const LRESULT at = folder.empty() ? CB_ERR
                                    : SendDlgItemMessage(IDC_OUTPUT_HISTORY, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                         reinterpret_cast<LPARAM>(folder.c_str()));
  if (at != CB_ERR) SendDlgItemMessage(IDC_OUTPUT_HISTORY, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

bool COutputFileDialog::OnFileNameOK() {
  char title[64] = {};
  ::GetDlgItemTextA(HWindow, IDC_OUTPUT_TITLE, title, sizeof title);
  title_ = StoresTitle(CurrentFilterIndex()) ? title : "";
  return true;
}

// Takes the dialog to a folder as if it had been typed: the folder goes into the file-name
// field, OK makes the dialog change into it instead of closing, and the name the user had
// typed comes back.
void COutputFileDialog::GoToFolder(const std::string& folder) {
  if (folder.empty()) return;
  HWND dialog = GetDialogWindow();
  if (folder == GetFolderPath()) return;
  char name[MAX_PATH] = {};
  ::SendMessageA(dialog, CDM_GETSPEC, sizeof name, reinterpret_cast<LPARAM>(name));
  // The file-name field is a combo box in the newer dialogs, an edit in the older ones.
  const int field = ::GetDlgItem(dialog, cmb13) ? cmb13 : edt1;
  ::SetFocus(::GetDlgItem(dialog, field));
  ::SendMessageA(dialog, CDM_SETCONTROLTEXT, field, reinterpret_cast<LPARAM>(folder.c_str()));
  ::SendMessageA(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  ::SendMessageA(dialog, CDM_SETCONTROLTEXT, field, reinterpret_cast<LPARAM>(name));
}

// A folder of the history: the dialog goes there as if it had been typed.
void COutputFileDialog::CbnHistoryChosen() {
  char folder[MAX_PATH] = {};
  ::GetDlgItemTextA(HWindow, IDC_OUTPUT_HISTORY, folder, sizeof folder);
  GoToFolder(folder);
  ::SetFocus(GetDlgItem(IDC_OUTPUT_HISTORY));
}

void COutputFileDialog::BnHelp() {
  if (help_) help_(GetDialogWindow());
}

void COutputFileDialog::BnAlbumFolders() {
  const std::string index = AlbumFolderIndexFile();
  if (!HasAlbumFolders(index)) {
    ::MessageBoxA(GetDialogWindow(), "Velmoraに登録されているﾌｫﾙﾀﾞがありません。", kApplicationName,
                  MB_OK | MB_ICONINFORMATION);
    return;
  }
  std::string folder;
  if (PickAlbumFolder(GetDialogWindow(), index, folder) == IDOK && !folder.empty())
    GoToFolder(folder + "\\");
}

}  // namespace mosaro
