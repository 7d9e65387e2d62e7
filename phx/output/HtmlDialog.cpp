/*
 * Runs the settings dialog of the HTML export and hands the answers back through HtmlSettings.
 * RunHtmlDialog lets the dialog work on a copy and takes it over on IDOK, so a cancel or an
 * exception leaves the caller's settings alone. SetupWindow fills the controls from that copy.
 * CmOk and CmCdWrite check the input first, obtain a folder, and write the settings just before
 * closing; one uses the folder typed in, the other a new staging folder. The window's centre is
 * noted before closing, because the caller reads it after Execute.
 */
#include "phx/output/HtmlDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/dialogs/CdrLibrary.h"
#include "phx/dialogs/FolderDialogs.h"
#include "phx/output/HtmlList.h"
#include "phx/output/OutputFolder.h"
#include "phx/output/TemplatePreview.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"
#include "platform/Scoped.h"

namespace {

// One range for the spin buttons, the check in SizeFieldsInRange and Clamp; changed here, it
// changes in all three.
constexpr int kMinSize = 128, kMaxSize = 9999;
constexpr unsigned kNoCdWriter = 12829;
constexpr char kNoTemplateFiles[] = "テンプレートファイルが見つかりません。";
constexpr char kEarlierExport[] = "出力先のフォルダに以前作成したファイルが存在します。\n削除してもよろしいですか？";
// The labels and controls of the size group, enabled with the limit check box.
constexpr int kSizeControls[] = {15713, 15714, 15715, 15716, 15717, 15718, 15719, 15720, 15721};

// The limit is in bytes, but a two-byte character is not split: 128 such characters cut to 255
// bytes leave 127, which is 254 bytes.
std::string Cut(const std::string& text, size_t bytes) {
  return text.substr(0, sjis::WholeCharsLength(text.c_str(), text.size(), bytes));
}

int Clamp(int v) { return std::min(kMaxSize, std::max(kMinSize, v)); }

// A folder with that name does not count as the file.
bool FileIn(const std::string& folder, const char* name) {
  const DWORD a = ::GetFileAttributesA((folder + "\\" + name).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Puts the current text first and the history after it, skipping empty entries and those already
// shown. With current "b" and a history of "A", "B", the list reads "b", "A".
void FillHistoryCombo(HWND combo, const std::string& current, const std::string (&history)[kHtmlHistoryEntries]) {
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  std::vector<std::string> shown;
  if (!current.empty()) shown.push_back(current);
  // The current text takes one place, so the last history entry is then left out and the list does
  // not grow beyond kHtmlHistoryEntries lines.
  const int n = current.empty() ? 0 : 1;
  for (int i = 0; i < kHtmlHistoryEntries - n; ++i) {
    const std::string& h = history[i];
    if (h.empty()) continue;
    // Compared with everything shown so far, so doubles inside the history drop out as well, not
    // just those of the current text.
    if (std::any_of(shown.begin(), shown.end(), [&](const std::string& s) { return sjis::EqualsNoCase(s.c_str(), h.c_str()); }))
      continue;
    shown.push_back(h);
  }
  for (const std::string& s : shown) ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(s.c_str()));
}

DEFINE_RESPONSE_TABLE1(HtmlDialog, PhxSizableDialog)
  EV_COMMAND(kHtmlBrowse, CmBrowse),
  EV_COMMAND(kHtmlMirror, CmMirror),
  EV_COMMAND(kHtmlCdWrite, CmCdWrite),
  EV_COMMAND(kHtmlLimit, CmLimit),
  EV_CHILD_NOTIFY(kHtmlOutput, CBN_EDITCHANGE, EnOutputChange),
  EV_CHILD_NOTIFY(kHtmlOutput, CBN_SELCHANGE, EnOutputChange),
  EV_CHILD_NOTIFY(kHtmlTemplateList, CBN_SELCHANGE, CbnTemplateChange),
  EV_CHILD_NOTIFY(kHtmlTemplateList, CBN_SELENDOK, CbnTemplateChange),
END_RESPONSE_TABLE;

// Keeps a reference to the settings and the bare formats and palette handed in, so these must
// outlive the dialog. The backslash is taken off the program folder because one is added in front
// of "template".
HtmlDialog::HtmlDialog(TWindow* parent, HtmlSettings& settings, XTDList* formats, HPALETTE palette)
    : PhxSizableDialog(kHtmlDialog, parent, false),
      settings_(settings),
      formats_(formats),
      palette_(palette),
      root_(WithoutBackslash(GetProgramFolder()) + "\\template") {}

// Holds up to MAX_PATH bytes plus the null, enough for the title's limit of 255 and the folder's
// of 259; longer text is cut.
std::string HtmlDialog::ItemText(int id) const {
  char text[MAX_PATH + 1] = {};
  ::GetDlgItemTextA(GetHandle(), id, text, sizeof text);
  return text;
}

void HtmlDialog::SetupWindow() {
  PhxSizableDialog::SetupWindow();
  HWND dialog = GetHandle();
  // The size fields: -1 offers the screen's size.
  ::CheckDlgButton(dialog, kHtmlLimit, settings_.limit ? BST_CHECKED : BST_UNCHECKED);
  const int width = settings_.width == -1 ? ::GetSystemMetrics(SM_CXSCREEN) : settings_.width;
  const int height = settings_.height == -1 ? ::GetSystemMetrics(SM_CYSCREEN) : settings_.height;
  SendDlgItemMessage(kHtmlWidthSpin, UDM_SETRANGE32, kMinSize, kMaxSize);
  SendDlgItemMessage(kHtmlHeightSpin, UDM_SETRANGE32, kMinSize, kMaxSize);
  ::SetDlgItemInt(dialog, kHtmlWidth, UINT(width), FALSE);
  ::SetDlgItemInt(dialog, kHtmlHeight, UINT(height), FALSE);
  // Four digits are enough for kMaxSize. The limit affects typing, not range: 50 can still be
  // entered and is caught in SizeFieldsInRange.
  SendDlgItemMessage(kHtmlWidth, EM_LIMITTEXT, 4);
  SendDlgItemMessage(kHtmlHeight, EM_LIMITTEXT, 4);
  UpdateSizeControls();

  // The templates: every named folder of the template root, in the order found.
  HWND list = GetDlgItem(kHtmlTemplateList);
  // Just the last part of the stored path is compared, so the template is still found when the
  // program folder has another place.
  const std::string stored = GetLastComponent(settings_.templatePath.c_str());
  // If the stored template is gone, the first one is chosen. With no templates at all the
  // selection below fails and the list stays at CB_ERR, which CmOk checks for.
  int chosen = 0;
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(::FindFirstFileA((root_ + "\\*.*").c_str(), &found));
  if (find) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      if (!found.cFileName[0] || !std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, "..")) continue;
      const int at = int(::SendMessageA(list, CB_ADDSTRING, 0, LPARAM(found.cFileName)));
      if (!stored.empty() && sjis::EqualsNoCase(found.cFileName, stored.c_str())) chosen = at;
    } while (::FindNextFileA(find.Get(), &found));
  }
  ::SendMessageA(list, CB_SETCURSEL, chosen, 0);
  // Setting the selection by message sends no CBN_SELCHANGE, so the preview has to be brought up
  // to date by hand.
  CbnTemplateChange();

  HWND title = GetDlgItem(kHtmlTitle);
  SendDlgItemMessage(kHtmlTitle, CB_LIMITTEXT, 255);
  // With an empty title the first line is the first history entry, and the selection below then
  // offers that one.
  FillHistoryCombo(title, settings_.title, settings_.titleHistory);
  ::SendMessageA(title, CB_SETCURSEL, 0, 0);

  ::CheckRadioButton(dialog, kHtmlGifRadio, kHtmlJpegRadio, settings_.format == 2 ? kHtmlJpegRadio : kHtmlGifRadio);

  HWND output = GetDlgItem(kHtmlOutput);
  // One less than MAX_PATH, which leaves room for the terminating null.
  SendDlgItemMessage(kHtmlOutput, CB_LIMITTEXT, 259);
  FillHistoryCombo(output, settings_.outputFolder, settings_.folderHistory);
  // Unlike the title, an old folder is not offered by itself: with no current folder the field
  // stays empty and OK is disabled until the user picks one.
  if (!settings_.outputFolder.empty()) ::SendMessageA(output, CB_SETCURSEL, 0, 0);

  // The two messages below pass -1 as the start, which takes the highlight off the texts just set.
  FitComboLists();
  ::SendMessageA(title, CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
  ::SendMessageA(output, CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
  UpdateOkButton();
}

// The preview takes the whole growth of the window. What lies below it moves down by dy, and the
// buttons also move right by dx.
void HtmlDialog::LayoutControls(int dx, int dy) {
  const int h = dx / 2;
  for (int id : {IDOK, IDCANCEL, 9, int(kHtmlBrowse), int(kHtmlCdWrite), int(kHtmlMirror)}) MoveControl(id, dx, dy, 0, 0);
  for (int id : {15701, 15703, 15708}) MoveControl(id, 0, dy, 0, 0);
  for (int id = 15712; id <= 15721; ++id) MoveControl(id, 0, dy, 0, 0);
  for (int id : {int(kHtmlTemplateList), int(kHtmlTitle), int(kHtmlOutput)}) MoveControl(id, 0, dy, dx, 0);
  MoveControl(kHtmlPreview, 0, 0, dx, dy);
  // Two columns share the added width. The second gets dx - h rather than h, so an odd pixel is
  // not lost: for dx 5 the left one grows by 2, and this one moves by 2 and grows by 3.
  MoveControl(15705, h, dy, dx - h, 0);
  MoveControl(kHtmlGifRadio, h, dy, 0, 0);
  MoveControl(kHtmlJpegRadio, h, dy, 0, 0);
  MoveControl(15724, 0, dy, h, 0);
}

// Also called while the dialog opens, so that the group matches the stored check mark from the
// start.
void HtmlDialog::UpdateSizeControls() {
  const bool on = ::IsDlgButtonChecked(GetHandle(), kHtmlLimit) == BST_CHECKED;
  for (int id : kSizeControls) ::EnableWindow(GetDlgItem(id), on);
}

void HtmlDialog::UpdateOkButton() { ::EnableWindow(GetDlgItem(IDOK), !ItemText(kHtmlOutput).empty()); }

void HtmlDialog::EnOutputChange() {
  HWND output = GetDlgItem(kHtmlOutput);
  const int sel = int(::SendMessageA(output, CB_GETCURSEL, 0, 0));
  bool any = !ItemText(kHtmlOutput).empty();
  // During CBN_SELCHANGE the edit field still holds the old text. The length of the chosen list
  // entry therefore decides, and the field's text counts just when nothing is selected.
  if (sel != CB_ERR) any = ::SendMessageA(output, CB_GETLBTEXTLEN, sel, 0) > 0;
  ::EnableWindow(GetDlgItem(IDOK), any);
}

void HtmlDialog::CmLimit() { UpdateSizeControls(); }

void HtmlDialog::CbnTemplateChange() {
  HWND list = GetDlgItem(kHtmlTemplateList);
  const int sel = int(::SendMessageA(list, CB_GETCURSEL, 0, 0));
  // Stays empty when nothing is selected, and the preview is then set with an empty name.
  char name[MAX_PATH] = {};
  if (sel != CB_ERR) ::SendMessageA(list, CB_GETLBTEXT, sel, LPARAM(name));
  SetTemplatePreview(GetDlgItem(kHtmlPreview), formats_, root_, name, palette_);
}

// Selects the whole text, so that typing replaces the folder that was refused.
void HtmlDialog::FocusOutput() {
  HWND output = GetDlgItem(kHtmlOutput);
  ::SetFocus(output);
  ::SendMessageA(output, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

// Needs the window to exist, so it must run before CloseWindow or the base class's CmCancel.
void HtmlDialog::KeepCentre() {
  RECT r;
  ::GetWindowRect(GetHandle(), &r);
  centre_ = {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

// A size field holding no value of its range: told as the program's numeric fields tell it,
// and the field gets the focus; true when both fields hold one.
bool HtmlDialog::SizeFieldsInRange() {
  HWND dialog = GetHandle();
  // With the limit off the fields are disabled and their values are not taken over, so a bad
  // number there must not block the dialog.
  if (::IsDlgButtonChecked(dialog, kHtmlLimit) != BST_CHECKED) return true;
  for (int id : {kHtmlWidth, kHtmlHeight}) {
    BOOL read = FALSE;
    const UINT value = ::GetDlgItemInt(dialog, id, &read, FALSE);
    // read is FALSE for an empty field or one that is no number; the value would then be 0 and
    // says nothing by itself.
    if (read && value >= UINT(kMinSize) && value <= UINT(kMaxSize)) continue;
    char text[256];
    // The format comes from a string resource and receives the two limits as long, so its
    // placeholders have to match that.
    std::snprintf(text, sizeof text, TXOwl::ResourceIdToString(nullptr, IDS_CLASSLIB_VALIDRANGE).c_str(),
                  long(kMinSize), long(kMaxSize));
    ShowMessage(text, dialog);
    HWND field = GetDlgItem(id);
    ::SetFocus(field);
    ::SendMessageA(field, EM_SETSEL, 0, -1);
    // Stops at the first field out of range, so the user gets one message and the focus is on the
    // field it is about.
    return false;
  }
  return true;
}

void HtmlDialog::CmOk() {
  HWND dialog = GetHandle();
  // 0. The size, before anything is touched: a value out of range is not changed behind the
  // user's back.
  if (!SizeFieldsInRange()) return;
  // 1. The template: its folder must hold a page file. With no template at all nothing is
  // taken, so no file outside the template root can ever be read as one.
  HWND list = GetDlgItem(kHtmlTemplateList);
  const int sel = int(::SendMessageA(list, CB_GETCURSEL, 0, 0));
  std::string templatePath;
  if (sel != CB_ERR) {
    char name[MAX_PATH] = {};
    ::SendMessageA(list, CB_GETLBTEXT, sel, LPARAM(name));
    templatePath = root_ + "\\" + name;
  }
  // Either page file is enough. The empty path is tested first, so that FileIn is not asked about
  // the root of the drive.
  if (templatePath.empty() || (!FileIn(templatePath, "index.htm") && !FileIn(templatePath, "image.htm"))) {
    ShowMessage(kNoTemplateFiles, dialog);
    ::SetFocus(list);
    return;
  }
  // 2. Title and format.
  const std::string title = Cut(ItemText(kHtmlTitle), 255);
  // If neither radio button is checked, the stored format stays.
  int format = settings_.format;
  if (::IsDlgButtonChecked(dialog, kHtmlGifRadio) == BST_CHECKED) format = 1;
  if (::IsDlgButtonChecked(dialog, kHtmlJpegRadio) == BST_CHECKED) format = 2;
  // 3-5. The output folder.
  const std::string text = Cut(ItemText(kHtmlOutput), 259);
  std::string folder;
  // Two forms of the folder are in use from here: the text as typed goes into the settings and the
  // history, while the prepared folder is where earlier files are looked for and deleted.
  const OutputFolderCheck check = PrepareOutputFolder(text.c_str(), dialog, folder);
  // Just these two results mean the folder can be used; with any other the dialog stays open and
  // the settings are unchanged.
  if (check != OutputFolderCheck::kExisting && check != OutputFolderCheck::kCreated) {
    ShowOutputFolderMessage(check, dialog);
    FocusOutput();
    return;
  }
  madeFolder_ = check == OutputFolderCheck::kCreated;
  // 6. An earlier export's files go only when the user agrees.
  if (check == OutputFolderCheck::kExisting && HasHtmlListFile(folder.c_str())) {
    // The text is passed as an argument to "%s", not as the format, so a percent sign in it would
    // do no harm.
    if (!AskYesNoFor(dialog, MB_ICONEXCLAMATION, "%s", kEarlierExport)) {
      FocusOutput();
      return;
    }
    DeleteEarlierExport(folder.c_str());
  }
  // 7, 8. Histories and size.
  settings_.templatePath = templatePath;
  settings_.title = title;
  settings_.format = format;
  settings_.outputFolder = text;
  PushHistory(settings_.titleHistory, title);
  PushHistory(settings_.folderHistory, text);
  settings_.limit = ::IsDlgButtonChecked(dialog, kHtmlLimit) == BST_CHECKED;
  // With the limit off, width and height keep their old values. A stored -1 thus survives, and the
  // next dialog offers the screen's size again.
  if (settings_.limit) {
    // SizeFieldsInRange has already passed this field, so Clamp changes nothing in the normal
    // case; it holds the stored value to 128..9999 in any event.
    settings_.width = Clamp(int(::GetDlgItemInt(dialog, kHtmlWidth, nullptr, FALSE)));
    settings_.height = Clamp(int(::GetDlgItemInt(dialog, kHtmlHeight, nullptr, FALSE)));
  }
  KeepCentre();
  CloseWindow(IDOK);
}

// The centre is noted on cancel too, as RunHtmlDialog passes it on whatever the answer.
void HtmlDialog::CmCancel() {
  KeepCentre();
  PhxSizableDialog::CmCancel();
}

void HtmlDialog::CmBrowse() {
  char chosen[MAX_PATH] = {};
  const std::string start = ItemText(kHtmlOutput);
  RememberedPaths& remembered = GetRememberedPaths();
  // Browsing starts at the folder in the field, or at the remembered one when the field is empty.
  const char* from = start.empty() ? remembered.Get(1) : start.c_str();
  if (!BrowseForFolder(chosen, nullptr, GetHandle(), from, false)) return;
  // Updated only if the remembered folder was the starting point; browsing from a typed folder
  // leaves it as it was.
  if (start.empty()) remembered.Set(1, chosen);
  HWND output = GetDlgItem(kHtmlOutput);
  // The -1 searches the whole list, and case is ignored. A folder already listed moves to the top
  // in the spelling just chosen, instead of appearing twice.
  const int at = int(::SendMessageA(output, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(chosen)));
  if (at != CB_ERR) {
    ::SendMessageA(output, CB_DELETESTRING, at, 0);
    ::SendMessageA(output, CB_INSERTSTRING, 0, LPARAM(chosen));
    ::SendMessageA(output, CB_SETCURSEL, 0, 0);
  } else {
    ::SetWindowTextA(output, chosen);
    ::SendMessageA(output, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  }
  // CB_SETCURSEL sends no notification, so EnOutputChange cannot be relied on to enable OK.
  UpdateOkButton();
}

void HtmlDialog::CmMirror() {
  std::string mirror;
  // When no folder is chosen, the field and the OK button stay as they are.
  if (!ChooseMirrorFolder(mirror, GetHandle())) return;
  ::SetWindowTextA(GetDlgItem(kHtmlOutput), mirror.c_str());
  UpdateOkButton();
}

// The export goes into a new CD-R staging folder instead of the output folder, whose text
// and history stay as they are.
void HtmlDialog::CmCdWrite() {
  HWND dialog = GetHandle();
  HWND list = GetDlgItem(kHtmlTemplateList);
  // Checked first, so that the user is not asked to correct other fields for a CD that cannot be
  // written.
  if (!IsCdWritingAvailable()) {
    ShowMessageRes(kNoCdWriter, dialog);
    ::SetFocus(list);
    return;
  }
  const int sel = int(::SendMessageA(list, CB_GETCURSEL, 0, 0));
  std::string templatePath;
  if (sel != CB_ERR) {
    char name[MAX_PATH] = {};
    ::SendMessageA(list, CB_GETLBTEXT, sel, LPARAM(name));
    templatePath = root_ + "\\" + name;
    if (!FileIn(templatePath, "index.htm") && !FileIn(templatePath, "image.htm")) {
      ShowMessage(kNoTemplateFiles, dialog);
      ::SetFocus(list);
      return;
    }
  }
  const std::string title = Cut(ItemText(kHtmlTitle), 255);
  int format = settings_.format;
  if (::IsDlgButtonChecked(dialog, kHtmlGifRadio) == BST_CHECKED) format = 1;
  if (::IsDlgButtonChecked(dialog, kHtmlJpegRadio) == BST_CHECKED) format = 2;
  if (!SizeFieldsInRange()) return;
  // Made after the checks on template and size, so that a refused attempt leaves no empty folder
  // behind.
  const std::string staging = MakeCdStagingFolder();
  if (staging.empty()) {
    ShowOutputFolderMessage(OutputFolderCheck::kCannotCreate, dialog);
    return;
  }
  settings_.templatePath = templatePath;
  settings_.title = title;
  settings_.format = format;
  // The caller receives the staging folder in the place of the user's own; forCd tells the two
  // apart. It is not pushed into the folder history, where it would later be offered as a choice.
  settings_.outputFolder = staging;
  PushHistory(settings_.titleHistory, title);
  settings_.limit = ::IsDlgButtonChecked(dialog, kHtmlLimit) == BST_CHECKED;
  if (settings_.limit) {
    settings_.width = Clamp(int(::GetDlgItemInt(dialog, kHtmlWidth, nullptr, FALSE)));
    settings_.height = Clamp(int(::GetDlgItemInt(dialog, kHtmlHeight, nullptr, FALSE)));
  }
  forCd_ = true;
  KeepCentre();
  CloseWindow(IDOK);
}

bool RunHtmlDialog(HtmlSettings& settings, POINT& centre, XTDList* formats, HPALETTE palette, bool* forCd,
                   bool* madeFolder) {
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  try {
    // A window class must be registered before a window of that class is created, so this comes
    // ahead of Execute.
    RegisterTemplatePreviewClass();
    HtmlSettings copy = settings;
    HtmlDialog dialog(main, copy, formats, palette);
    const bool ok = dialog.Execute() == IDOK;
    // Taken over on cancel as well, unlike the settings.
    centre = dialog.Centre();
    // Both flags are optional for the caller and are true just together with OK, so a flag left
    // set in a cancelled dialog is not reported.
    if (forCd) *forCd = ok && dialog.ForCd();
    if (madeFolder) *madeFolder = ok && dialog.MadeFolder();
    if (ok) settings = copy;
    return ok;
  } catch (...) {
    // After an exception the function returns false, and outputs not yet assigned keep the
    // caller's values.
    ShowCaughtException(main ? main->GetHandle() : nullptr);
  }
  return false;
}
