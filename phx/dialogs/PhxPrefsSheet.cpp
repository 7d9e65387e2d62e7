/*
 * Runs the preferences dialog: a sheet of four tab pages, which load their controls from the
 * global settings and write them back on OK. The sheet creates all pages at once and shows one;
 * leaving a tab or pressing OK first asks the shown page's Validate, and closing with OK calls
 * StoreSettings on all four. The folder page also moves the catalog and the albums' item files,
 * and rolls the moves back when one fails. The catalog is a file-wide pointer, so
 * SetPreferencesCatalog has to run before the sheet opens.
 */
#include "phx/controls/TabPages.h"
#include "phx/dialogs/PhxPrefsSheet.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "framework/FrameworkIds.h"
#include "framework/RDocWind.h"
#include "framework/RNumEdit.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumbase/DriveQueries.h"
#include "phx/core/base/HelpContext.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/PhxShell.h"
#include "albumbase/PhxText.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/dialogs/CdWriterChoice.h"
#include "phx/dialogs/DialogsHost.h"
#include "phx/dialogs/FolderDialogs.h"
#include "albumconverters/ExifInfo.h"
#include "albumconverters/XTDList.h"
#include "phx/windows/PhxWind.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TSystem.h"
#include "platform/classlib/TXOwl.h"

namespace {

// Not owned here. While it is null the pages still work, but they count no data size and update no
// album windows.
PhxData* gPrefsCatalog = nullptr;
// Zero-based tab of the last sheet closed with OK; SetupWindow clamps it before use, so an outside
// value may be out of range.
int gRememberedTab = 0;
bool (*gFreeSpaceQuery)(const char*, uint64_t&) = nullptr;
// Negative asks the system, 0 plays a platform other than NT, and any other value plays NT.
int gNtOverride = -1;
bool (*gMover)(const char*, const char*) = nullptr;

// MOVEFILE_COPY_ALLOWED lets a file go to another drive, as a copy followed by a delete, and
// WRITE_THROUGH returns after the data is on the disk. Replacing is not allowed, so an existing
// target makes the call fail; MoveOne therefore clears the place first.
bool MoveFileNow(const char* from, const char* to) {
  if (gMover) return gMover(from, to);
  return ::MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != 0;
}

bool IsNtPlatform() { return gNtOverride < 0 ? TSystem::IsNT() : gNtOverride != 0; }

bool PlatformFreeSpace(const char* root, uint64_t& bytes) {
  DWORD perCluster = 0, perSector = 0, freeClusters = 0, clusters = 0;
  if (!::GetDiskFreeSpaceA(root, &perCluster, &perSector, &freeClusters, &clusters)) return false;
  // The first factor is widened so that the product is made in 64 bits: 512 bytes times 8 sectors
  // times 2,000,000 clusters is 8,192,000,000, more than 32 bits hold.
  bytes = uint64_t(perSector) * perCluster * freeClusters;
  return true;
}

HWND Item(TWindow* w, int id) { return ::GetDlgItem(w->GetHandle(), id); }

// Screen coordinates are mapped to the parent's client area, because SetWindowPos expects a
// child's place there. A negative dy moves the window down.
void MoveUp(HWND w, int dy) {
  RECT r;
  ::GetWindowRect(w, &r);
  ::MapWindowPoints(nullptr, ::GetParent(w), (POINT*)&r, 2);
  ::SetWindowPos(w, nullptr, r.left, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// "1,234" style: groups of three digits.
std::string Thousands(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come form whole groups of three. For 12345 that
    // is at i = 2, with three left, giving "12,345"; the test of i keeps "123" from starting with
    // a comma.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A file moved during the catalog move, and the file it pushed aside at its new place.
struct DoneMove {
  // aside stays empty when nothing stood at the new place.
  std::string from, to, aside;
};

bool AnyEntry(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Tries ".~000" to ".~999" behind the full name and returns the first that is free, or an empty
// string when all thousand are taken.
std::string AsideName(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".~%03d", i);
    if (!AnyEntry(path + suffix)) return path + suffix;
  }
  return std::string();
}

// A missing source counts as success and leaves no record, since an album need not have a file
// yet. On failure the file pushed aside is moved back, so the caller has to undo just the moves
// listed in done.
bool MoveOne(const std::string& from, const std::string& to, std::vector<DoneMove>& done) {
  if (!AnyEntry(from)) return true;
  DoneMove move{from, to, std::string()};
  if (AnyEntry(to)) {
    // The old file at the new place stays until the whole move has succeeded.
    move.aside = AsideName(to);
    if (move.aside.empty() || !MoveFileNow(to.c_str(), move.aside.c_str())) return false;
  }
  if (!MoveFileNow(from.c_str(), to.c_str())) {
    if (!move.aside.empty()) MoveFileNow(move.aside.c_str(), to.c_str());
    return false;
  }
  // Recorded after both steps have worked, so the list holds complete moves only.
  done.push_back(move);
  return true;
}

}  // namespace

void SetPreferencesCatalog(PhxData* catalog) { gPrefsCatalog = catalog; }
void SetFreeSpaceQueryForTesting(bool (*query)(const char*, uint64_t&)) { gFreeSpaceQuery = query; }
void SetNtPlatformForTesting(int nt) { gNtOverride = nt; }
void SetFileMoverForTesting(bool (*move)(const char*, const char*)) { gMover = move; }


// Moves the catalog file and then the item file of every album, all or nothing. The settings are
// not touched: the caller takes over the new ones after a true answer. Without a catalog just the
// catalog file moves.
bool MoveCatalogFiles(PhxData* catalog, const GeneralSettingsB& from, const GeneralSettingsB& to) {
  std::vector<DoneMove> done;
  bool ok = MoveOne(MakeCatalogPath(from), MakeCatalogPath(to), done);
  if (ok && catalog) {
    for (PhxCategory* album = catalog->Albums().First(); album && ok; album = static_cast<PhxCategory*>(album->Next())) {
      const std::string oldPath = MakeItemFilePath(from, (uint32_t)album->Id());
      const std::string newPath = MakeItemFilePath(to, (uint32_t)album->Id());
      // When both settings lead to the same file it must be skipped: MoveOne would find it at the
      // target, push it aside, then miss it as the source, and the whole move would fail.
      if (SamePath(oldPath.c_str(), newPath.c_str())) continue;
      ok = MoveOne(oldPath, newPath, done);
    }
  }
  if (ok) {
    // The old files at the new place are given up only now that every move has succeeded. Their
    // attributes are reset first because DeleteFile refuses a read-only file.
    for (const DoneMove& m : done)
      if (!m.aside.empty()) {
        ::SetFileAttributesA(m.aside.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(m.aside.c_str());
      }
    return true;
  }
  // Undone from last to first. Within a move the moved file goes back before the one set aside,
  // whose old name is occupied until then.
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    MoveFileNow(it->to.c_str(), it->from.c_str());
    if (!it->aside.empty()) MoveFileNow(it->aside.c_str(), it->to.c_str());
  }
  return false;
}

// ---- PhxPrefsPage ------------------------------------------------------------------------

PhxPrefsPage::PhxPrefsPage(TWindow* sheet, int resId)
    : TWindow(sheet, nullptr, nullptr), PhxDialogBase(resId, sheet) {
  SetOptions(0);
}

// The base call comes first because LoadSettings writes into the page's controls.
void PhxPrefsPage::SetupWindow() {
  PhxDialogBase::SetupWindow();
  LoadSettings();
}

bool PhxPrefsPage::Checked(int id) const {
  return ::IsDlgButtonChecked(GetHandle(), id) == BST_CHECKED;
}

void PhxPrefsPage::Check(int id, bool on) { ::CheckDlgButton(GetHandle(), id, on ? BST_CHECKED : BST_UNCHECKED); }

// ---- EnvironmentPage ---------------------------------------------------------------------

EnvironmentPage::EnvironmentPage(TWindow* sheet)
    : TWindow(sheet, nullptr, nullptr),
      PhxPrefsPage(sheet, IDD_PREFS_ENVIRONMENT),
      dpi_(new RNumEdit(this, IDC_ENV_DPI)),
      interval_(new RNumEdit(this, IDC_ENV_INTERVAL)) {}

void EnvironmentPage::LoadSettings() {
  const GeneralSettingsA& g = GetGeneralSettingsA();
  // The flag means "hide" and the box means "show", so the bit is inverted here and again in
  // StoreSettings.
  Check(IDC_ENV_SHOW_PLACE, !(g.displayFlags & kHideFolderInTitle));
  dpi_->SetRange(10, 9999);
  dpi_->SetValue(g.partsResolution);
  interval_->SetRange(1, 600);
  // Kept in milliseconds, edited in seconds: 5000 shows as 5, and a remainder is cut, so 1500
  // shows as 1.
  interval_->SetValue(g.monitorInterval / 1000);
  ::SendMessageA(Item(this, IDC_ENV_DPI), EM_LIMITTEXT, 5, 0);
  ::SendMessageA(Item(this, IDC_ENV_INTERVAL), EM_LIMITTEXT, 4, 0);
  ::SendMessageA(Item(this, IDC_ENV_DPI_SPIN), UDM_SETBUDDY, (WPARAM)Item(this, IDC_ENV_DPI), 0);
  ::SendMessageA(Item(this, IDC_ENV_DPI_SPIN), UDM_SETRANGE32, 10, 9999);
  ::SendMessageA(Item(this, IDC_ENV_INTERVAL_SPIN), UDM_SETBUDDY, (WPARAM)Item(this, IDC_ENV_INTERVAL), 0);
  ::SendMessageA(Item(this, IDC_ENV_INTERVAL_SPIN), UDM_SETRANGE32, 1, 600);
  // Off NT the network box is hidden and the controls below it close the gap. Both rectangles are
  // read before anything moves: with the box at 176 and the group at 200, the listed controls go
  // up by 24.
  if (IsNtPlatform()) {
    Check(IDC_ENV_NETWORK, (g.displayFlags & kMonitorNetworkFolders) != 0);
  } else {
    HWND network = Item(this, IDC_ENV_NETWORK);
    RECT a, b;
    ::GetWindowRect(network, &a);
    ::GetWindowRect(Item(this, IDC_ENV_INFO_GROUP), &b);
    ::EnableWindow(network, FALSE);
    ::ShowWindow(network, SW_HIDE);
    for (int id : {IDC_ENV_INFO_GROUP, IDC_ENV_INFO_PICTURE, IDC_ENV_INFO_SHOOTING, IDC_ENV_SHOW_PLACE,
                   IDC_ENV_CD_LABEL, IDC_ENV_CD_WRITER})
      MoveUp(Item(this, id), b.top - a.top);
  }
  Check(g.infoLineKind ? IDC_ENV_INFO_SHOOTING : IDC_ENV_INFO_PICTURE, true);
  HWND box = Item(this, IDC_ENV_CD_WRITER);
  FillCdWriterCombo(box);
  // The label follows the combo box, which may be disabled after the filling.
  if (!::IsWindowEnabled(box)) ::EnableWindow(Item(this, IDC_ENV_CD_LABEL), FALSE);
}

void EnvironmentPage::StoreSettings() {
  GeneralSettingsA& g = GetGeneralSettingsA();
  // Kept to see below whether the title flag really changed.
  const int32_t oldFlags = g.displayFlags;
  if (Checked(IDC_ENV_SHOW_PLACE)) g.displayFlags &= ~kHideFolderInTitle;
  else g.displayFlags |= kHideFolderInTitle;
  // The exclusive or leaves the bits that differ, so captions are rewritten only when the title
  // flag flipped. Other flags in the same word do not cause it.
  if ((oldFlags ^ g.displayFlags) & kHideFolderInTitle && gPrefsCatalog) {
    for (int i = 0; i < gPrefsCatalog->CountWindows(); ++i) {
      // The cast gives null for windows of another class; they are passed over, as are windows
      // without a handle or an album and those of albums that are not folder albums.
      auto* window = dynamic_cast<PhxWind*>(gPrefsCatalog->WindowAt(i));
      if (window && window->GetHandle() && window->Album() && window->Album()->Kind() == kFolderAlbum)
        window->UpdateCaption();
    }
  }
  g.partsResolution = ParseWholeNumber(dpi_->GetWindowText().c_str());
  g.monitorInterval = ParseWholeNumber(interval_->GetWindowText().c_str()) * 1000;
  // Off NT the box is hidden and was not filled from the flag. Reading it would clear the stored
  // choice, so the bit is left as it is.
  if (IsNtPlatform()) {
    if (Checked(IDC_ENV_NETWORK)) g.displayFlags |= kMonitorNetworkFolders;
    else g.displayFlags &= ~kMonitorNetworkFolders;
  }
  g.infoLineKind = Checked(IDC_ENV_INFO_SHOOTING) ? 1 : 0;
  StoreCdWriterChoice(Item(this, IDC_ENV_CD_WRITER));
}

// ---- AssociationPage ---------------------------------------------------------------------

AssociationPage::AssociationPage(TWindow* sheet)
    : TWindow(sheet, nullptr, nullptr), PhxPrefsPage(sheet, IDD_PREFS_ASSOCIATION) {}

// Fills the list with one row per file extension, not per format: a converter with two extensions
// gives two rows with the same description. The second column names the program that Windows would
// open such a file with.
void AssociationPage::LoadSettings() {
  Check(GetGeneralSettingsA().openInRetouch ? IDC_ASSOC_RETOUCH : IDC_ASSOC_ASSOCIATED, true);
  HWND list = Item(this, IDC_ASSOC_LIST);
  ListView_SetImageList(list, GetSystemSmallImageList(), LVSIL_SMALL);
  RECT client;
  ::GetClientRect(list, &client);
  const int width = client.right - client.left;
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = width * 2 / 3;
  column.pszText = const_cast<char*>("種類");
  ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, (LPARAM)&column);
  // The second column gives up the width of a vertical scroll bar, so that its appearance does not
  // force a horizontal one. In a list 300 wide with a bar of 17 the columns get 200 and 83.
  column.cx = width - width * 2 / 3 - ::GetSystemMetrics(SM_CXVSCROLL);
  column.pszText = const_cast<char*>("ｱﾌﾟﾘｹｰｼｮﾝ");
  ::SendMessageA(list, LVM_INSERTCOLUMNA, 1, (LPARAM)&column);
  const XTDList* formats = DialogFormats();
  if (!formats) return;
  for (int i = 0; i < formats->Count(); ++i) {
    XTDProc* proc = formats->At(i);
    std::string extension;
    // Extension answers false past the last one, which ends the loop; a null converter adds no
    // row.
    for (int n = 0; proc && proc->Extension(n, extension); ++n) {
      FileTypeInfo type(extension.c_str());
      char text[512];
      std::snprintf(text, sizeof text, "%s (*%s)", proc->Description(), extension.c_str());
      LVITEMA item{};
      item.mask = LVIF_TEXT | LVIF_IMAGE;
      item.iItem = ListView_GetItemCount(list);
      item.pszText = text;
      item.iImage = type.IconIndex();
      const int at = (int)::SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
      std::string program;
      // The row's real index comes from the insertion and is negative when that failed. Without a
      // usable path or program the second column stays blank.
      if (at >= 0 && !type.Path().empty() && FindExecutableFor(type.Path().c_str(), program)) {
        std::string name = GetFileNameOf(program.c_str());
        LVITEMA sub{};
        sub.iSubItem = 1;
        sub.pszText = const_cast<char*>(name.c_str());
        ::SendMessageA(list, LVM_SETITEMTEXTA, at, (LPARAM)&sub);
      }
    }
  }
}

void AssociationPage::StoreSettings() { GetGeneralSettingsA().openInRetouch = Checked(IDC_ASSOC_RETOUCH) ? 1 : 0; }

// ---- FolderPage --------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(FolderPage, PhxPrefsPage)
  EV_CHILD_NOTIFY(IDC_FOLDER_OWN, BN_CLICKED, CmOwnFolder),
  EV_CHILD_NOTIFY(IDC_FOLDER_BROWSE, BN_CLICKED, CmBrowse),
  EV_CHILD_NOTIFY(IDC_FOLDER_NAME, EN_UPDATE, EnUpdateFolder),
END_RESPONSE_TABLE;

FolderPage::FolderPage(TWindow* sheet) : TWindow(sheet, nullptr, nullptr), PhxPrefsPage(sheet, IDD_PREFS_FOLDER) {}

void FolderPage::LoadSettings() {
  const GeneralSettingsB& b = GetGeneralSettingsB();
  ::SendMessageA(Item(this, IDC_FOLDER_NAME), EM_LIMITTEXT, 260, 0);
  Check(IDC_FOLDER_OWN, b.catalogInDoc == 0);
  ::SetDlgItemTextA(GetHandle(), IDC_FOLDER_NAME, b.catalogFolder);
  // Shown to the user here and used again by Validate for the space needed, so it must be counted
  // on loading even if the page is never opened.
  dataKilobytes_ = 0;
  bool counted = gPrefsCatalog != nullptr;
  if (counted) {
    for (PhxCategory* album = gPrefsCatalog->Albums().First(); album; album = static_cast<PhxCategory*>(album->Next())) {
      if (!album->IsShown()) continue;
      WIN32_FILE_ATTRIBUTE_DATA data;
      const std::string path = album->GetItemFilePath();
      // An album whose file does not exist or cannot be asked adds nothing to the sum.
      if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) continue;
      const uint64_t size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      // Rounded up per file: 1 byte counts as 1 kilobyte, 1025 bytes as 2.
      dataKilobytes_ += (size + 1023) / 1024;
    }
  }
  if (counted) {
    ::SetDlgItemTextA(GetHandle(), IDC_FOLDER_SIZE, (Thousands(dataKilobytes_) + "ｷﾛﾊﾞｲﾄ").c_str());
  } else {
    ::SetDlgItemTextA(GetHandle(), IDC_FOLDER_SIZE, "");
    ::SetDlgItemTextA(GetHandle(), IDC_FOLDER_SIZE_LABEL, "");
  }
  ::SetDlgItemTextA(GetHandle(), IDC_FOLDER_DEFAULT, (GetProgramFolder() + "DOC").c_str());
  // Comes last because it reads the box and the name set above.
  UpdateControls();
}

// Besides the page's own controls this switches the sheet's OK button: an own folder without a
// name cannot be confirmed. It therefore has to run after every change of the box or the text.
void FolderPage::UpdateControls() {
  const bool own = Checked(IDC_FOLDER_OWN);
  for (int id : {IDC_FOLDER_NAME_LABEL, IDC_FOLDER_NAME, IDC_FOLDER_BROWSE}) ::EnableWindow(Item(this, id), own);
  const bool empty = ::GetWindowTextLengthA(Item(this, IDC_FOLDER_NAME)) == 0;
  if (TWindow* sheet = GetParentO()) ::EnableWindow(::GetDlgItem(sheet->GetHandle(), IDOK), !(own && empty));
}

void FolderPage::CmOwnFolder() { UpdateControls(); }
void FolderPage::EnUpdateFolder() { UpdateControls(); }

void FolderPage::CmBrowse() {
  char folder[MAX_PATH] = {};
  if (!BrowseForFolder(folder, "ｶﾀﾛｸﾞﾌｧｲﾙのﾌｫﾙﾀﾞ", GetHandle(), nullptr, false)) return;
  ::SetDlgItemTextA(GetHandle(), IDC_FOLDER_NAME, folder);
  UpdateControls();
}

// Answers whether the page may be left. The program's own folder needs no check; an own folder
// must exist and have room, otherwise a message appears and the focus returns to the name.
bool FolderPage::Validate() {
  if (!Checked(IDC_FOLDER_OWN)) return true;
  char folder[MAX_PATH + 1] = {};
  ::GetDlgItemTextA(GetHandle(), IDC_FOLDER_NAME, folder, sizeof folder);
  unsigned refusal = 0;
  {
    // Lives for the drive queries only; the block ends before the message box opens.
    QuietDriveErrors quiet;
    if (!PathExists(folder)) {
      refusal = 12009;
    } else {
      // A folder whose drive root cannot be asked (a \\server\share path) is taken: the move
      // itself reports when the place turns out to be unusable.
      const std::string root(folder, std::min<size_t>(3, std::strlen(folder)));
      uint64_t free = 0;
      const bool known = gFreeSpaceQuery ? gFreeSpaceQuery(root.c_str(), free) : PlatformFreeSpace(root.c_str(), free);
      // 1280 bytes per counted kilobyte is the size plus a quarter: 1,000 kilobytes of data ask
      // for 1,280,000 free bytes. An unknown amount does not refuse the folder.
      if (known && free < dataKilobytes_ * 1280) refusal = 12003;
    }
  }
  if (!refusal) return true;
  ShowMessageRes(refusal, GetHandle());
  ::SetFocus(Item(this, IDC_FOLDER_NAME));
  return false;
}

// Works on a copy of the settings and puts it into force in two cases: the catalog's path stays
// the same, or its files have been moved. A failed move leaves the old settings valid.
void FolderPage::StoreSettings() {
  GeneralSettingsB& b = GetGeneralSettingsB();
  const GeneralSettingsB old = b;
  GeneralSettingsB next = b;
  char folder[MAX_PATH + 1] = {};
  ::GetDlgItemTextA(GetHandle(), IDC_FOLDER_NAME, folder, sizeof folder);
  next.catalogInDoc = next.indexInDoc = Checked(IDC_FOLDER_OWN) ? 0 : 1;
  // Cleared first because strncpy writes no terminator when it fills its whole count; the last
  // byte, which it is not given, stays zero.
  std::memset(next.catalogFolder, 0, sizeof next.catalogFolder);
  std::memset(next.indexFolder, 0, sizeof next.indexFolder);
  std::strncpy(next.catalogFolder, folder, sizeof next.catalogFolder - 1);
  std::strncpy(next.indexFolder, folder, sizeof next.indexFolder - 1);
  const std::string oldPath = MakeCatalogPath(old), newPath = MakeCatalogPath(next);
  // Nothing to move, but the settings are still taken over, since the folder may be spelled
  // differently. Going on would make the catalog file its own target.
  if (_stricmp(oldPath.c_str(), newPath.c_str()) == 0) {
    b = next;
    return;
  }
  if (!MoveCatalogFiles(gPrefsCatalog, old, next)) {
    // Everything stays where it was: the settings, the catalog's path and its folders.
    ShowMessageRes(IDS_CATALOG_NOT_MOVED, GetHandle());
    return;
  }
  b = next;
  if (gPrefsCatalog) {
    // The open catalog has to learn the new place too, or it would go on with the old paths. Its
    // folders are read, changed in three fields and set back, so the others keep their values.
    CatalogFolders folders = gPrefsCatalog->Folders();
    folders.catalogPath = newPath;
    folders.indexFolder = GetIconFolder();
    folders.defaultFolder = b.catalogInDoc != 0;
    gPrefsCatalog->SetFolders(folders);
    gPrefsCatalog->SetPath(newPath.c_str());
  }
}

// ---- ExifInfoPage ------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ExifInfoPage, PhxPrefsPage)
  EV_CHILD_NOTIFY(IDC_EXIF_ALL, BN_CLICKED, CmAll),
  EV_CHILD_NOTIFY(IDC_EXIF_NONE, BN_CLICKED, CmNone),
END_RESPONSE_TABLE;

ExifInfoPage::ExifInfoPage(TWindow* sheet) : TWindow(sheet, nullptr, nullptr), PhxPrefsPage(sheet, IDD_PREFS_EXIF) {}

// Bit n hides item n, so a set bit clears the box: a mask of 5 leaves boxes 0 and 2 unticked.
void ExifInfoPage::LoadSettings() {
  const int32_t mask = GetGeneralSettingsA().exifHidden;
  for (int n = 0; n < kExifItemCount; ++n) Check(IDC_EXIF_FIRST + n, !(mask & (1 << n)));
}

// Changes the boxes only; the settings follow in StoreSettings, so Cancel still drops the choice.
void ExifInfoPage::CmAll() {
  for (int n = 0; n < kExifItemCount; ++n) Check(IDC_EXIF_FIRST + n, true);
}

void ExifInfoPage::CmNone() {
  for (int n = 0; n < kExifItemCount; ++n) Check(IDC_EXIF_FIRST + n, false);
}

void ExifInfoPage::StoreSettings() {
  int32_t mask = 0;
  for (int n = 0; n < kExifItemCount; ++n)
    if (!Checked(IDC_EXIF_FIRST + n)) mask |= 1 << n;
  // An unchanged mask ends here and spares a refresh of all windows.
  if (mask == GetGeneralSettingsA().exifHidden) return;
  GetGeneralSettingsA().exifHidden = mask;
  // Has to come before the refresh, so that the windows are drawn anew with the new choice in
  // force.
  SetExifHiddenItems(uint32_t(mask));
  if (gPrefsCatalog) gPrefsCatalog->RefreshWindows(nullptr);
}

// ---- PhxPrefsSheet -----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxPrefsSheet, PhxDialogBase)
  EV_COMMAND(kCmdDialogHelp, CmHelp),
END_RESPONSE_TABLE;

int PhxPrefsSheet::RememberedTab() { return gRememberedTab; }
void PhxPrefsSheet::SetRememberedTab(int index) { gRememberedTab = index; }

PhxPrefsSheet::PhxPrefsSheet(TWindow* parent)
    : TWindow(parent, nullptr, nullptr), PhxDialogBase(IDD_PREFS_SHEET, parent) {
  pages_[0] = new EnvironmentPage(this);
  pages_[1] = new AssociationPage(this);
  pages_[2] = new FolderPage(this);
  pages_[3] = new ExifInfoPage(this);
  // Must keep the order of pages_, because the help topic is looked up by the index of the shown
  // tab.
  const int ids[kPages] = {IDD_PREFS_ENVIRONMENT, IDD_PREFS_ASSOCIATION, IDD_PREFS_FOLDER, IDD_PREFS_EXIF};
  for (int i = 0; i < kPages; ++i) helpTopics_[i] = HelpTopicForControl(ids[i]);
}

void PhxPrefsSheet::SetupWindow() {
  PhxDialogBase::SetupWindow();
  HWND tab = Item(this, IDC_PREFS_TAB);
  RECT place;
  ::GetWindowRect(Item(this, IDC_PREFS_PLACE), &place);
  ::MapWindowPoints(nullptr, GetHandle(), (POINT*)&place, 2);
  const int first = std::clamp(gRememberedTab, 0, kPages - 1);
  int widest = 0, tallest = 0;
  for (int i = 0; i < kPages; ++i) {
    PhxPrefsPage* page = pages_[i];
    if (!page->GetHandle()) page->Create();
    const SIZE size = AddPageTab(tab, i, page->GetHandle(), place, HWND_TOP);
    widest = std::max(widest, (int)size.cx);
    tallest = std::max(tallest, (int)size.cy);
    // Hiding a page does not touch current_, so after the loop it names the one page shown.
    ShowPage(i, i == first);
  }
  ::SendMessageA(tab, TCM_SETCURSEL, first, 0);
  // How much the largest page exceeds the room in the template; the tab and the sheet grow by it
  // and the buttons move along. A page of 400 by 300 in a place of 380 by 290 gives 20 and 10.
  const int dx = widest - (place.right - place.left), dy = tallest - (place.bottom - place.top);
  auto grow = [&](HWND w, bool move) {
    RECT r;
    ::GetWindowRect(w, &r);
    if (w != GetHandle()) ::MapWindowPoints(nullptr, GetHandle(), (POINT*)&r, 2);
    if (move) ::SetWindowPos(w, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else ::SetWindowPos(w, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy, SWP_NOMOVE | SWP_NOZORDER);
  };
  grow(tab, false);
  for (int id : {IDOK, IDCANCEL, (int)kCmdDialogHelp}) grow(Item(this, id), true);
  grow(GetHandle(), false);
  MoveTo(0x40000000, 0x40000000);
}

// A hidden page is disabled as well, which keeps keyboard input away from its controls.
void PhxPrefsSheet::ShowPage(int index, bool show) {
  HWND page = pages_[index]->GetHandle();
  ::EnableWindow(page, show);
  ::ShowWindow(page, show ? SW_SHOW : SW_HIDE);
  if (show) current_ = index;
}

LRESULT PhxPrefsSheet::EvNotify(UINT id, NMHDR& nm) {
  // Answering TRUE to TCN_SELCHANGING keeps the tab where it is, so a page with a refused entry
  // cannot be left.
  if (id == IDC_PREFS_TAB && nm.code == TCN_SELCHANGING) return pages_[current_]->Validate() ? FALSE : TRUE;
  if (id == IDC_PREFS_TAB && nm.code == TCN_SELCHANGE) {
    // This notification comes after the change, so the control already reports the new tab while
    // current_ still holds the old one.
    const int selected = (int)::SendMessageA(nm.hwndFrom, TCM_GETCURSEL, 0, 0);
    if (selected >= 0 && selected < kPages && selected != current_) {
      ShowPage(current_, false);
      ShowPage(selected, true);
      ::SetFocus(nm.hwndFrom);
    }
    return 0;
  }
  return PhxDialogBase::EvNotify(id, nm);
}

void PhxPrefsSheet::CmOk() {
  // Checking the shown page is enough, since another page was checked when its tab was left.
  if (!pages_[current_]->Validate()) return;
  PhxDialogBase::CmOk();
}

void PhxPrefsSheet::CloseWindow(int retVal) {
  if (retVal == IDOK) {
    if (!CanClose()) return;
    // Every page stores, even one that was never shown, for all were loaded when the sheet opened.
    // It happens before the shutdown because the values are read from the controls.
    for (PhxPrefsPage* page : pages_) page->StoreSettings();
    gRememberedTab = current_;
    ShutDownWindow(retVal);
    return;
  }
  PhxDialogBase::CloseWindow(retVal);
}

void PhxPrefsSheet::CmHelp() {
  // Does nothing for a page without a topic or when there is no help file.
  if (!helpTopics_[current_] || HelpContext::HelpPath().empty()) return;
  HelpContext(helpTopics_[current_], nullptr).ShowTopic(GetHandle());
  helpShown_[current_] = true;
}

// Closes the help of those pages where it was opened, before the base cleanup, since Quit needs
// the sheet's window. The flags are reset so that a second run closes nothing again.
void PhxPrefsSheet::CleanupWindow() {
  for (int i = 0; i < kPages; ++i) {
    if (helpShown_[i]) HelpContext(helpTopics_[i], nullptr).Quit(GetHandle());
    helpShown_[i] = false;
  }
  PhxDialogBase::CleanupWindow();
}

// True after OK, false after Cancel. The constructor is inside the try block too, so a failure
// while building the pages is shown in the same way and answers false.
bool RunPreferences() {
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  HWND owner = main ? main->GetHandle() : nullptr;
  try {
    PhxPrefsSheet sheet(main);
    return sheet.Execute() == IDOK;
  } catch (...) {
    ShowCaughtException(owner);
  }
  return false;
}
