/*
 * Asks the user what to do when a transferred file or part meets one of the same name, and turns
 * each dialog's closing code into an answer for the caller. The Ask and Run functions build a
 * dialog on the stack, run it modally and report exceptions; after a failure they answer stop,
 * skip or false, so nothing gets written on the strength of it. The overwrite question only
 * returns a rename code, and the name is then asked for through AskNewFileName. The rewrite
 * question runs the name dialog itself and changes the caller's target. GetNewFileNameDialog
 * serves both ways.
 */
#include "phx/windows/TransferDialogs.h"

#include <cstdio>
#include <cstring>

#include "phx/controls/PhxItemNameEdit.h"
#include "phx/controls/PhxPictureControl.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxText.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/TransferStrings.h"
#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"

namespace {

// A folder of that name does not count, and a path whose attributes cannot be read counts as
// absent.
bool FileOfNameExists(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// ---- the overwrite question ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(CanUpdateFileDialog, PhxDialogBase)
  EV_COMMAND(IDYES, CmYes),
  EV_COMMAND(IDNO, CmNo),
  EV_COMMAND(IDC_OVERWRITE_ALL, CmAll),
  EV_COMMAND(IDC_OVERWRITE_RENAME, CmRename),
END_RESPONSE_TABLE;

// The count includes the current photo, so 1 selects the last-file template and 2 the one for
// several. Without formats the existing file's picture is not loaded.
CanUpdateFileDialog::CanUpdateFileDialog(TWindow* parent, ImageRecord* incoming, const char* existing,
                                         int remaining, XTDList* formats)
    : PhxDialogBase(remaining < 2 ? IDD_OVERWRITE_LAST_FILE : IDD_OVERWRITE_FILE, parent),
      existing_(existing ? existing : "") {
  current_ = new TStaticIcon(this, IDC_OVERWRITE_CURRENT, nullptr);
  incoming_ = new TStaticIcon(this, IDC_OVERWRITE_NEW, incoming);
  if (formats) current_->LoadFile(*formats, existing_.c_str());
}

// Delegates with no thumbnail and then loads the incoming picture from its file. The cast is
// needed because a bare nullptr would fit both constructors equally well.
CanUpdateFileDialog::CanUpdateFileDialog(TWindow* parent, const char* incomingFile, const char* existing,
                                         int remaining, XTDList* formats)
    : CanUpdateFileDialog(parent, static_cast<ImageRecord*>(nullptr), existing, remaining, formats) {
  if (formats && incomingFile) incoming_->LoadFile(*formats, incomingFile);
}

CanUpdateFileDialog::~CanUpdateFileDialog() = default;

void CanUpdateFileDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  SetCaption(GetFileNameOf(existing_.c_str()).c_str());
  ::SendDlgItemMessageA(HWindow, IDC_OVERWRITE_ICON, STM_SETICON, (WPARAM)::LoadIconA(nullptr, IDI_QUESTION), 0);
  // Centred on the whole screen.
  RECT r;
  ::GetWindowRect(HWindow, &r);
  // Half of the space left over: a dialog 400 wide on a screen of 1920 starts at 760.
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
  ::SetWindowPos(HWindow, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- the new name --------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(GetNewFileNameDialog, PhxDialogBase)
  EV_CHILD_NOTIFY(IDC_NEW_FILE_NAME, EN_CHANGE, EvNameChange),
END_RESPONSE_TABLE;

GetNewFileNameDialog::GetNewFileNameDialog(TWindow* parent, const char* path, int resourceId)
    : PhxDialogBase(resourceId, parent) {
  folder_ = GetFolderOf(path);
  // NewPath simply joins the two strings, so the folder must end in a backslash. An empty folder
  // stays empty, which keeps a bare file name relative.
  if (!folder_.empty() && !EndsWithBackslash(folder_.c_str())) folder_ += '\\';
  oldName_ = GetFileNameOf(path);
  newName_ = oldName_;
  // The extension is added after editing, so its length comes off the limit: four bytes leave 252.
  // The limit passed on is at least 1, however long the extension is.
  const int limit = 256 - static_cast<int>(sjis::ExtensionOf(oldName_).size());
  edit_ = new PhxItemNameEdit(this, IDC_NEW_FILE_NAME, false, static_cast<UINT>(limit > 1 ? limit : 1));
  ModifyOptions(kCentreOnPointer, kCentre);
}

void GetNewFileNameDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  char caption[600];
  std::snprintf(caption, sizeof caption, "名前の変更 - %s", oldName_.c_str());
  SetCaption(caption);
  // Only the part before the extension is offered for editing. OK starts disabled because the
  // unchanged name is no answer.
  const std::string ext = sjis::ExtensionOf(oldName_);
  ::SetDlgItemTextA(HWindow, IDC_NEW_FILE_NAME, oldName_.substr(0, oldName_.size() - ext.size()).c_str());
  ::EnableWindow(GetDlgItem(IDOK), FALSE);
}

void GetNewFileNameDialog::EvNameChange() {
  // A change notice that arrives without a live OK button is ignored, as there is nothing to
  // switch yet.
  if (!HWindow || !::IsWindow(GetDlgItem(IDOK))) return;
  char text[600] = {};
  ::GetDlgItemTextA(HWindow, IDC_NEW_FILE_NAME, text, sizeof text);
  if (!text[0]) {
    // CmOk takes an empty newName_ to mean that no name has been entered.
    newName_.clear();
    ::EnableWindow(GetDlgItem(IDOK), FALSE);
    return;
  }
  // The old extension is always put back. For "IMG1.JPG", typing "beach" gives "beach.JPG" and
  // opens OK, while "img1" differs only in case and keeps it disabled.
  newName_ = std::string(text) + sjis::ExtensionOf(oldName_);
  ::EnableWindow(GetDlgItem(IDOK), !sjis::EqualsNoCase(newName_.c_str(), oldName_.c_str()));
}

// Each failed check shows its message and returns without closing, so the user can correct the
// text. The file check comes last, once the joined path is known to be short enough.
void GetNewFileNameDialog::CmOk() {
  if (newName_.empty()) {
    ShowMessageRes(kMsgEnterName, HWindow);
    return;
  }
  // Folder and name must make a path the platform can hold.
  if (folder_.size() + newName_.size() >= MAX_PATH) {
    // MAX_PATH (260) counts the terminating zero, so folder and name may take 259 bytes together.
    ShowMessageRes(kMsgNameTooLong, HWindow);
    return;
  }
  if (FileOfNameExists(NewPath())) {
    ShowMessageRes(kMsgSameNameExists, HWindow);
    return;
  }
  CloseWindow(IDOK);
}

// ---- the two questions ---------------------------------------------------------------------

namespace {

// The overwrite question's answer: "すべて上書き(&A)" is yes for this file and for the rest.
int RunOverwriteQuestion(CanUpdateFileDialog& dialog, bool& overwriteAll) {
  try {
    const int answer = dialog.Execute();
    // The flag is only ever set here, never cleared, so the caller must start it at false.
    if (answer == IDC_OVERWRITE_ALL) {
      overwriteAll = true;
      return IDYES;
    }
    // Any other result, such as a dialog that could not be created, falls through to IDCANCEL and
    // stops the operation.
    if (answer == IDYES || answer == IDNO || answer == IDC_OVERWRITE_RENAME) return answer;
  } catch (...) {
    ShowCaughtException();
  }
  return IDCANCEL;
}

}  // namespace

int AskOverwriteFile(PhxItemInfo& incoming, const char* existing, bool& overwriteAll, int remaining) {
  try {
    // The dialog receives a pointer to this thumbnail, so it has to be made before the dialog is
    // constructed.
    incoming.EnsureThumbnail();
    // An item without an album, or an album without a catalog, gives no formats; the question is
    // still asked, without the existing file's preview.
    XTDList* formats = incoming.Album() && incoming.Album()->Catalog() ? incoming.Album()->Catalog()->Formats() : nullptr;
    CanUpdateFileDialog dialog(nullptr, const_cast<ImageRecord*>(&incoming.Thumbnail()), existing, remaining, formats);
    return RunOverwriteQuestion(dialog, overwriteAll);
  } catch (...) {
    ShowCaughtException();
  }
  return IDCANCEL;
}

int AskOverwriteWithFile(const char* incoming, const char* existing, bool& overwriteAll, int remaining,
                         XTDList* formats) {
  try {
    CanUpdateFileDialog dialog(nullptr, incoming, existing, remaining, formats);
    return RunOverwriteQuestion(dialog, overwriteAll);
  } catch (...) {
    ShowCaughtException();
  }
  return IDCANCEL;
}

int AskNewFileName(std::string& path) {
  try {
    GetNewFileNameDialog dialog(nullptr, path.c_str());
    if (dialog.Execute() != IDOK) return IDNO;
    // The dialog closes with IDOK only after its own checks, so no file had this path at that
    // moment. On any other answer the caller's path is left alone.
    path = dialog.NewPath();
    return IDYES;
  } catch (...) {
    ShowCaughtException();
  }
  return IDNO;
}

// ---- the parts question --------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PartsRegistDialog, PhxDialogBase)
  EV_COMMAND(IDYES, CmDelete),
END_RESPONSE_TABLE;

PartsRegistDialog::PartsRegistDialog(TWindow* parent) : PhxDialogBase(IDD_PARTS_REGIST, parent) {
  ModifyOptions(kCentreOnPointer, kCentre);
}

void PartsRegistDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  ::SendDlgItemMessageA(HWindow, IDC_PARTS_REGIST_ICON, STM_SETICON, (WPARAM)::LoadIconA(nullptr, IDI_QUESTION), 0);
  TApplication* app = TApplication::Current();
  // Without an application object the template's caption stays.
  if (app) SetCaption(app->GetName());
}

bool RunPartsRegistDialog(bool& deleteFirst) {
  try {
    PartsRegistDialog dialog(nullptr);
    const int answer = dialog.Execute();
    // Both answers register the picture, and only IDYES removes the old part first. On a false
    // return deleteFirst keeps the caller's value.
    if (answer != IDYES && answer != IDOK) return false;
    deleteFirst = answer == IDYES;
    return true;
  } catch (...) {
    ShowCaughtException();
  }
  return false;
}

// ---- the rewrite question ------------------------------------------------------------------

std::string RewriteSizeText(uint64_t bytes) {
  // Whole kilobytes rounded down, in 64 bits so that files over 4 GB come out right: 1536 bytes
  // give 1, and 5368709120 give 5242880.
  const uint64_t kb = bytes < 1024 ? 1 : bytes / 1024;
  return std::to_string(kb) + " KB";
}

bool RewriteRowTexts(const char* path, std::string& size, std::string& date) {
  // Both texts are emptied first, so a caller that ignores the result shows blanks and not
  // leftovers.
  size.clear();
  date.clear();
  // The directory search yields size and time together without opening the file.
  WIN32_FIND_DATAA found{};
  ScopedFindHandle h(::FindFirstFileA(path, &found));
  if (h.Get() == INVALID_HANDLE_VALUE) return false;
  size = RewriteSizeText((uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
  FILETIME local;
  SYSTEMTIME t;
  // If a time conversion fails the date stays empty, but the file was found, so the result is
  // still true.
  if (::FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) && ::FileTimeToSystemTime(&local, &t)) {
    char text[40];
    // The hour is padded with a space and the minute with a zero: 7 and 5 give " 7:05".
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %2d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    date = text;
  }
  return true;
}

DEFINE_RESPONSE_TABLE1(CanRewriteFileDialog, PhxDialogBase)
  EV_COMMAND(IDYES, CmYes),
  EV_COMMAND(IDNO, CmNo),
  EV_COMMAND(IDC_REWRITE_ALL, CmAll),
  EV_COMMAND(IDC_REWRITE_RENAME, CmRename),
END_RESPONSE_TABLE;

// The source is copied, but the target is held by reference: the caller's string must outlive the
// dialog, and CmRename writes to it.
CanRewriteFileDialog::CanRewriteFileDialog(TWindow* parent, const char* source, std::string& target, int count)
    : PhxDialogBase(count >= 2 ? IDD_REWRITE_FILES : IDD_REWRITE_FILE, parent),
      source_(source ? source : ""),
      target_(target) {}

void CanRewriteFileDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  SetCaption(GetFileNameOf(target_.c_str()).c_str());
  ::SendDlgItemMessageA(HWindow, IDC_REWRITE_ICON, STM_SETICON, (WPARAM)::LoadIconA(nullptr, IDI_QUESTION), 0);
  const struct {
    const std::string& path;
    int place, size, date;
  } rows[] = {{target_, IDC_REWRITE_TARGET_PLACE, IDC_REWRITE_TARGET_SIZE, IDC_REWRITE_TARGET_DATE},
              {source_, IDC_REWRITE_SOURCE_PLACE, IDC_REWRITE_SOURCE_SIZE, IDC_REWRITE_SOURCE_DATE}};
  for (const auto& row : rows) {
    // NormalizeFolderPath works in place on a character buffer, so the folder is copied first;
    // snprintf cuts a longer one and still ends it with a zero.
    char folder[MAX_PATH + 2] = {};
    const std::string f = GetFolderOf(row.path.c_str());
    std::snprintf(folder, sizeof folder, "%s", f.c_str());
    NormalizeFolderPath(folder);
    HWND place = GetDlgItem(row.place);
    RECT r{};
    ::GetClientRect(place, &r);
    ScopedGetDC dc(place);
    // A fresh device context carries the system font. The text must be measured in the dialog's
    // font or the ellipsis would fall in the wrong place.
    HGDIOBJ old = ::SelectObject(dc.Get(), (HFONT)::SendMessageA(HWindow, WM_GETFONT, 0, 0));
    const std::string fitted = FitTextWithEllipsis(folder, dc.Get(), r.right - r.left);
    ::SelectObject(dc.Get(), old);
    ::SetWindowTextA(place, fitted.c_str());
    std::string size, date;
    // The result can be ignored: a file that cannot be found leaves both texts empty, and the row
    // shows blanks.
    RewriteRowTexts(row.path.c_str(), size, date);
    ::SetDlgItemTextA(HWindow, row.size, size.c_str());
    ::SetDlgItemTextA(HWindow, row.date, date.c_str());
  }
}

// Cancelling the name dialog returns to this question, which stays open. A new name goes into the
// target first, and then the dialog closes as a plain yes.
void CanRewriteFileDialog::CmRename() {
  try {
    GetNewFileNameDialog rename(this, target_.c_str(), IDD_REWRITE_RENAME);
    if (rename.Execute() != IDOK) return;
    target_ = JoinPath(GetFolderOf(target_.c_str()).c_str(), rename.NewName().c_str());
    CloseWindow(IDYES);
  } catch (...) {
    ShowCaughtException(HWindow);
  }
}

int AskRewriteFile(const char* source, std::string& target, int count) {
  try {
    CanRewriteFileDialog dialog(nullptr, source, target, count);
    // IDYES may come from the yes button or from a finished rename, so the caller must write to
    // target as it stands now, not to the path it passed in.
    const int answer = dialog.Execute();
    return answer == IDOK ? 1 : answer;
  } catch (...) {
    ShowCaughtException();
  }
  return IDNO;
}
