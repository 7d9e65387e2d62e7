/*
 * Brings photos into an album's folder, either copied from a source folder (mode 0) or scanned
 * through TWAIN (mode 1). RunPhotoImport leads the run: it gives the host's dialog a copy of the
 * remembered record, takes over the answer, checks and creates the destination, opens or registers
 * its album, and only then copies or scans. PhotoImportDialog edits its own copy of the record,
 * and each change of a path ends in UpdateOk, which decides whether OK can be pressed. The path
 * helpers serve both sides, so the dialog and the run refuse the program's data folders by the
 * same test.
 */
#include "phx/dialogs/PhotoImport.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <commctrl.h>

#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/Progress.h"
#include "phx/dialogs/ScannerAcquisition.h"
#include "albumbase/PhxText.h"
#include "phx/core/base/PhxLocks.h"
#include "phx/core/base/HelpContext.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxText.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/dialogs/FolderDialogs.h"
#include "albumconverters/XTDList.h"
#include "platform/Scoped.h"

namespace {

constexpr int kDiskFull = 12003;
constexpr int kNotWritten = 12002;
constexpr char kDataFolderRefused[] =
    "プログラムのデータ用のフォルダには取り込めません。別の保存場所を選んでください。";

bool EntryExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// In Shift-JIS the second byte of a character can be 0x5C, the code of the backslash, so the last
// byte is dropped only when it starts a character of its own. "C:\" becomes "C:", and one
// character is always left.
std::string WithoutTrailingBackslash(std::string path) {
  while (path.size() > 1 && path.back() == '\\' && sjis::CharStart(path.c_str(), path.size() - 1) == path.size() - 1)
    path.pop_back();
  return path;
}

// The readable plain files of the folder in listing order (no folders, hidden or system files).
std::vector<std::string> ReadablePictures(const std::string& folder, const XTDList& formats) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(::FindFirstFileA((WithoutTrailingBackslash(folder) + "\\*.*").c_str(), &found));
  // A folder that is missing or cannot be read gives the same empty list as a folder without
  // pictures.
  if (find.Get() == INVALID_HANDLE_VALUE) return names;
  do {
    // In a do-while loop continue jumps to the condition, so the search still moves on to the next
    // entry.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    if (formats.CanRead(found.cFileName)) names.push_back(found.cFileName);
  } while (::FindNextFileA(find.Get(), &found));
  return names;
}

}  // namespace

// A reference into the preference blocks: whatever is written through it changes the remembered
// settings.
PhotoImportRecord& GetPhotoImportRecord() { return GetPreferenceBlocks().photoImport; }

// Finds the first free name, counting up from number, which the caller keeps between calls. The
// number returned is not stepped past: the next call tries it again and moves on only if that file
// now exists. With PHOTO001.JPG present, "JPG" gives PHOTO002.JPG. The extension takes part in the
// test, so PHOTO001.JPG and PHOTO001.BMP can stand side by side.
std::string NextPhotoPath(const std::string& folder, int& number, const std::string& extension) {
  const std::string base = WithoutTrailingBackslash(folder);
  for (;; ++number) {
    char name[64];
    std::snprintf(name, sizeof name, number < 1000 ? "\\PHOTO%03d." : "\\PHOTO%d.", number);
    const std::string path = base + name + extension;
    if (!EntryExists(path)) return path;
  }
}

// Null counts as an empty path. At most 259 bytes are taken into the zeroed buffer, which keeps it
// terminated and leaves spare room for the normalizing done in place.
std::string NormalizedFolder(const char* path) {
  char buffer[MAX_PATH + 2] = {};
  std::strncpy(buffer, path ? path : "", MAX_PATH - 1);
  NormalizeFolderPath(buffer);
  return buffer;
}

// Compares the texts without regard to case first, then the short 8.3 names, so a long name and
// its short form count as one folder. Short names can be had only for existing paths, so a folder
// not yet made matches by its text alone. An empty path equals nothing, not even another empty
// one.
bool IsSameFolderPath(const char* a, const char* b) {
  if (!a || !b || !*a || !*b) return false;
  const std::string x = WithoutTrailingBackslash(a), y = WithoutTrailingBackslash(b);
  if (sjis::EqualsNoCase(x.c_str(), y.c_str())) return true;
  char shortX[MAX_PATH] = {}, shortY[MAX_PATH] = {};
  if (!::GetShortPathNameA(x.c_str(), shortX, sizeof shortX) || !::GetShortPathNameA(y.c_str(), shortY, sizeof shortY))
    return false;
  return sjis::EqualsNoCase(shortX, shortY);
}

bool IsProgramDataFolder(const char* path) {
  if (!path || !*path) return false;
  std::string program = GetProgramFolder();
  // Without the program's folder the names below would be compared as bare relative paths.
  if (program.empty()) return false;
  if (!EndsWithBackslash(program.c_str())) program += '\\';
  // The folder and each folder above it, up to the drive's root.
  std::string folder = NormalizedFolder(path);
  for (int depth = 0; depth < MAX_PATH && !folder.empty(); ++depth) {
    for (const char* data : {"DOC", "TMP", "BUHIN", "PRINT", "FRAME", "template"})
      if (IsSameFolderPath(folder.c_str(), (program + data).c_str())) return true;
    const std::string parent = NormalizedFolder(GetFolderOf(folder.c_str()).c_str());
    // At the root the parent no longer gets shorter, and the walk ends. For C:\APP\DOC\1998 with
    // the program in C:\APP, the first round finds nothing and the second matches C:\APP\DOC.
    if (parent.size() >= folder.size()) break;
    folder = parent;
  }
  return false;
}

// Leaves an existing folder as it is and otherwise creates it; failure is thrown as a message,
// which RunPhotoImport catches and shows.
void PrepareImportDestination(const char* folder) {
  const std::string path = NormalizedFolder(folder);
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  // Three bytes or fewer is at most a drive's root such as "C:\", which cannot be created.
  if (path.size() <= 3) ThrowMessage(IDS_NO_SUCH_FOLDER);
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  // Only the last level is made, so a missing parent folder ends here too, as does a plain file of
  // the same name.
  if (!::CreateDirectoryA(path.c_str(), &security)) ThrowMessage(IDS_FOLDER_NOT_MADE);
}

// Returns false only when the source holds no readable picture. A picture that fails is noted in
// the error log and the loop goes on, so true does not mean that everything was copied.
bool CopyPicturesToFolder(const char* sourceFolder, const char* destinationFolder, const XTDList& formats,
                          const ImportTarget& target, int albumKind) {
  const std::string source = WithoutTrailingBackslash(sourceFolder ? sourceFolder : "");
  const std::vector<std::string> names = ReadablePictures(source, formats);
  if (names.empty()) return false;
  PhxErrorLog errors;
  errors.SetTitle("以下の%sがｺﾋﾟｰできませんでした。", albumKind);
  Progress progress(" 画像のｺﾋﾟｰ中... ", (int)names.size());
  // Lives outside the loop so that each search for a free name goes on from the last number
  // instead of starting at 1 again.
  int number = 1, done = 0;
  for (const std::string& name : names) {
    const std::string from = source + "\\" + name;
    const size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const std::string to = NextPhotoPath(destinationFolder, number, extension);
    const std::string toName = GetFileNameOf(to.c_str());
    Progress::SetMessage(toName.c_str(), Progress::kCopy);
    try {
      if (!::CopyFileA(from.c_str(), to.c_str(), FALSE))
        ThrowMessage(::GetLastError() == ERROR_DISK_FULL ? kDiskFull : kNotWritten);
      // CopyFileA carries the attributes over, so a read-only original gives a read-only copy. The
      // flag is taken off before the album receives the file.
      const DWORD attributes = ::GetFileAttributesA(to.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesA(to.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
      // Stands inside the try: when the album throws on the new picture, the copy is deleted
      // below.
      if (target.addPicture) target.addPicture(to.c_str());
      if (target.reload) target.reload();
    } catch (const std::exception& e) {
      // DeleteFileA refuses a read-only file, hence the normal attributes first. The freed name
      // can be used again by the next picture.
      if (EntryExists(to)) {
        ::SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(to.c_str());
      }
      errors.AddException(ExceptionText(e).c_str(), toName.c_str());
    } catch (...) {
      if (EntryExists(to)) ::DeleteFileA(to.c_str());
      errors.AddInternalError(toName.c_str());
    }
    // Failed pictures count as well, so the progress reaches its total.
    Progress::Step(++done, (int)names.size());
  }
  return true;
}

// ---- PhotoImportDialog -------------------------------------------------------------------

namespace {
// Stand in for the folder dialogs while set; null brings the real ones back.
bool (*gBrowse)(char*) = nullptr;
bool (*gNewFolder)(char*, char*) = nullptr;
constexpr DWORD kHelpFromFolder = 9129, kHelpFromTwain = 9130;
// Tree values in this range, both ends included, are groups; DestinationChosen looks up any other
// value as an album id.
constexpr LPARAM kFirstGroupId = 0x100000, kLastGroupId = 0x2FFFFF;
}  // namespace

// CBN_SELENDOK comes from a choice the user makes, not from CB_SETCURSEL, so CmBrowse has to fill
// the source itself after selecting its new entry.
DEFINE_RESPONSE_TABLE1(PhotoImportDialog, RDialog)
  EV_COMMAND(IDC_PI_BROWSE, CmBrowse),
  EV_COMMAND(IDC_PI_NEW_FOLDER, CmNewFolder),
  EV_COMMAND(IDHELP, CmHelp),
  EV_CHILD_NOTIFY(IDC_PI_SOURCE, CBN_SELENDOK, SourceChosen),
END_RESPONSE_TABLE;

void PhotoImportDialog::SetPickersForTesting(bool (*browse)(char*), bool (*newFolder)(char*, char*)) {
  gBrowse = browse;
  gNewFolder = newFolder;
}

PhotoImportDialog::PhotoImportDialog(TWindow* parent, PhxData* catalog, const PhotoImportRecord& record)
    : TWindow(parent, nullptr, nullptr), RDialog(parent, IDD_PHOTO_IMPORT), catalog_(catalog), record_(record) {
  // A data folder of the program is never offered as the destination.
  if (IsProgramDataFolder(record_.destination)) std::memset(record_.destination, 0, sizeof record_.destination);
  // Folder albums in their groups, empty groups shown, one tree; the album registered for
  // the destination folder is selected.
  tree_ = new GroupTreeView(this, IDC_PI_TREE, catalog, kTreeFolderAlbums, true, false);
  tree_->SetRootText("ﾌｫﾙﾀﾞ");
  if (PhxCategory* destination = catalog && record_.destination[0] ? catalog->FindAlbumByPath(record_.destination) : nullptr)
    tree_->SelectGroup(destination->Id());
}

// The controls exist only after the base class has run. UpdateOk needs both paths and therefore
// comes near the end.
void PhotoImportDialog::SetupWindow() {
  RDialog::SetupWindow();
  HWND h = GetHandle();
  ::SetWindowTextA(h, record_.mode ? "TWAINからの取り込み" : "メモリカードからの取り込み");
  HWND combo = ::GetDlgItem(h, IDC_PI_SOURCE);
  if (record_.source[0]) {
    ::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)record_.source);
    ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
  }
  if (record_.mode) {
    ::SetDlgItemTextA(h, IDC_PI_PLACE_LABEL, "機器：");
    ::ShowWindow(combo, SW_HIDE);
    // 34 bytes is the size of TWAIN's TW_STR32, the type of a source's product name. Without TWAIN
    // the name stays empty.
    char name[34] = {};
    if (PhxTwain32* twain = ApplicationTwain()) twain->GetCurrentSource(name);
    ShowDeviceName(name);
  } else {
    ::ShowWindow(::GetDlgItem(h, IDC_PI_DEVICE), SW_HIDE);
  }
  ShowPictures();
  // The tree told its first choice while the controls still had the template's font.
  if (PhxCategory* chosen = tree_->GetSelectedAlbum()) SetFittedText(IDC_PI_ALBUM_NAME, chosen->Name());
  ShowDestination();
  UpdateOk();
  MoveTo(0x40000000, 0x40000000);
}

void PhotoImportDialog::ShowPictures() {
  {
    ScopedGdiObject<HBITMAP> strip(static_cast<HBITMAP>(::LoadImageA(
        ::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kImportPictureId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!strip) return;
    BITMAP info{};
    ::GetObjectA(strip.Get(), sizeof info, &info);
    // The strip's height gives the width of a cell too: a strip 32 pixels high is cut into squares
    // of 32 by 32, and the first becomes the icon. Pixels of RGB(192, 192, 192) turn transparent.
    ScopedImageList list(ImageList_Create(info.bmHeight, info.bmHeight, ILC_MASK | ILC_COLOR24, 1, 1));
    if (list) {
      ImageList_AddMasked(list.Get(), strip.Get(), RGB(192, 192, 192));
      ImageList_SetBkColor(list.Get(), CLR_NONE);
      picture_.Reset(ImageList_GetIcon(list.Get(), 0, ILD_TRANSPARENT));
    }
  }
  // Without the picture the two controls stay as the template made them. Otherwise both show the
  // same icon, which they do not own, so picture_ has to keep it until CleanupWindow.
  if (!picture_) return;
  for (int id : {IDC_PI_SOURCE_ICON, IDC_PI_DESTINATION_ICON})
    ::SendDlgItemMessageA(GetHandle(), id, STM_SETICON, reinterpret_cast<WPARAM>(picture_.Get()), 0);
}

void PhotoImportDialog::SetFittedText(int id, const char* text) {
  HWND control = ::GetDlgItem(GetHandle(), id);
  if (!control) return;
  RECT r;
  ::GetClientRect(control, &r);
  ScopedGetDC dc(control);
  // A fresh device context measures with the system font, so the control's own font is selected to
  // make the shortened text fit what is drawn.
  HGDIOBJ old = ::SelectObject(dc.Get(), reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)));
  const std::string fitted = text && *text ? FitTextWithEllipsis(text, dc.Get(), r.right - r.left) : std::string();
  ::SelectObject(dc.Get(), old);
  ::SetWindowTextA(control, fitted.c_str());
}

void PhotoImportDialog::ShowDestination() { ::SetDlgItemTextA(GetHandle(), IDC_PI_DESTINATION, record_.destination); }

void PhotoImportDialog::UpdateOk() {
  // A TWAIN import needs no source folder, only a destination.
  const bool ok = record_.destination[0] && (record_.mode || record_.source[0]);
  ::EnableWindow(::GetDlgItem(GetHandle(), IDOK), ok);
}

// The source's name, shortened to what the label shows.
void PhotoImportDialog::ShowDeviceName(const char* name) {
  HWND label = ::GetDlgItem(GetHandle(), IDC_PI_DEVICE);
  RECT client{};
  ::GetClientRect(label, &client);
  ScopedGetDC dc(label);
  HGDIOBJ old = ::SelectObject(dc.Get(), (HGDIOBJ)::SendMessageA(label, WM_GETFONT, 0, 0));
  const std::string shown = FitTextWithEllipsis(name, dc.Get(), client.right - client.left);
  ::SelectObject(dc.Get(), old);
  ::SetWindowTextA(label, shown.c_str());
}

void PhotoImportDialog::CmBrowse() {
  if (record_.mode) {
    PhxTwain32* twain = ApplicationTwain();
    if (!twain) return;
    char name[34] = {};
    {
      // Holds only for this block, while the source selection is open, and is gone before the
      // label changes.
      PhxWndInputLock lock(GetHandle());
      twain->SelectSource(name);
    }
    ShowDeviceName(name);
    return;
  }
  // The browser is owned by this dialog: when it closes, the dialog is in front again and
  // the main window stays disabled under it until the import ends.
  for (;;) {
    char folder[MAX_PATH] = {};
    const bool chosen =
        gBrowse ? gBrowse(folder)
                : BrowseForFolder(folder,
                                  "取り込みたい写真があるﾌｫﾙﾀﾞを選択してください。\n[+]をｸﾘｯｸすると下の階層が表示されます。",
                                  GetHandle(),
                                  record_.source[0] ? record_.source : nullptr, true);
    if (!chosen) return;
    // The refused folder never reaches the record: the message is shown and the browser opens
    // again.
    if (IsSameFolderPath(folder, record_.destination)) {
      ShowMessageRes(IDS_SAME_IMPORT_FOLDER, GetHandle());
      continue;
    }
    const std::string source = NormalizedFolder(folder);
    std::memset(record_.source, 0, sizeof record_.source);
    std::strncpy(record_.source, source.c_str(), sizeof record_.source - 1);
    HWND combo = ::GetDlgItem(GetHandle(), IDC_PI_SOURCE);
    // The index comes from the combo box because a sorted list may put the new entry anywhere.
    const int at = (int)::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)record_.source);
    ::SendMessageA(combo, CB_SETCURSEL, at, 0);
    UpdateOk();
    return;
  }
}

void PhotoImportDialog::SourceChosen() {
  HWND combo = ::GetDlgItem(GetHandle(), IDC_PI_SOURCE);
  const int at = (int)::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (at < 0) return;
  char text[MAX_PATH] = {};
  // CB_GETLBTEXT copies without a limit, so the length is checked first: 259 bytes and the
  // terminator just fit, 260 are left alone.
  if ((int)::SendMessageA(combo, CB_GETLBTEXTLEN, at, 0) >= (int)sizeof text) return;
  ::SendMessageA(combo, CB_GETLBTEXT, at, (LPARAM)text);
  std::memset(record_.source, 0, sizeof record_.source);
  std::strncpy(record_.source, text, sizeof record_.source - 1);
  UpdateOk();
}

void PhotoImportDialog::CmNewFolder() {
  RememberedPaths& remembered = GetRememberedPaths();
  char location[MAX_PATH] = {};
  std::strncpy(location, remembered.Get(0) ? remembered.Get(0) : "", sizeof location - 1);
  // The new folder's place is never a data folder of the program (the folder dialog's own
  // start when nothing is remembered): the user's folder instead.
  if (!location[0] || IsProgramDataFolder(location))
    std::strncpy(location, GetUserFolder().c_str(), sizeof location - 1);
  // Declared outside the loop like location, so what one round leaves in them goes into the next
  // after a refusal.
  char path[MAX_PATH] = {};
  for (;;) {
    const bool ok = gNewFolder ? gNewFolder(path, location) : AskNewFolderName(path, location, GetHandle());
    if (!ok) return;
    // In TWAIN mode there is no source folder to clash with.
    if (!record_.mode && IsSameFolderPath(path, record_.source)) {
      ShowMessageRes(IDS_SAME_IMPORT_FOLDER, GetHandle());
      continue;
    }
    if (IsProgramDataFolder(path)) {
      ShowMessage(kDataFolderRefused, GetHandle());
      continue;
    }
    break;
  }
  // Comes before the destination is written: a selection change reported by the tree can run
  // DestinationChosen, which overwrites the record.
  tree_->SelectGroup(-1);
  const std::string destination = NormalizedFolder(path);
  std::memset(record_.destination, 0, sizeof record_.destination);
  std::strncpy(record_.destination, destination.c_str(), sizeof record_.destination - 1);
  ::SetDlgItemTextA(GetHandle(), IDC_PI_ALBUM_NAME, "");
  ShowDestination();
  // The place is remembered only once a folder has been accepted.
  remembered.Set(0, location);
  UpdateOk();
}

void PhotoImportDialog::DestinationChosen(LPARAM value) {
  PhxCategory* album = nullptr;
  if (!(value >= kFirstGroupId && value <= kLastGroupId) && catalog_) album = catalog_->FindAlbum((int32_t)value);
  // Cleared before the album is judged, so a click on a group, such as value 0x100005, leaves no
  // earlier destination behind and UpdateOk greys the OK button.
  std::memset(record_.destination, 0, sizeof record_.destination);
  // An album kept in a data folder of the program is no destination.
  if (album && IsProgramDataFolder(album->PathText().c_str())) album = nullptr;
  if (album) {
    SetFittedText(IDC_PI_ALBUM_NAME, album->Name());
    const std::string folder = NormalizedFolder(album->PathText().c_str());
    std::strncpy(record_.destination, folder.c_str(), sizeof record_.destination - 1);
  } else {
    ::SetDlgItemTextA(GetHandle(), IDC_PI_ALBUM_NAME, "");
  }
  ShowDestination();
  UpdateOk();
}

LRESULT PhotoImportDialog::EvNotify(UINT id, NMHDR& nm) {
  if (id == IDC_PI_TREE && nm.code == TVN_SELCHANGEDA) {
    const auto& change = reinterpret_cast<const NMTREEVIEWA&>(nm);
    // No new item means that the selection was only taken away; acting on it would wipe the folder
    // set by CmNewFolder.
    if (change.itemNew.hItem) DestinationChosen(change.itemNew.lParam);
    return 0;
  }
  return RDialog::EvNotify(id, nm);
}

void PhotoImportDialog::CmOk() {
  // The command can arrive without a click on the button, so the button's state is asked again.
  if (!::IsWindowEnabled(::GetDlgItem(GetHandle(), IDOK))) return;
  RDialog::CmOk();
}

void PhotoImportDialog::CmHelp() {
  if (HelpContext::HelpPath().empty()) return;
  HelpContext(record_.mode ? kHelpFromTwain : kHelpFromFolder, nullptr).ShowTopic(GetHandle());
  helpShown_ = true;
}

void PhotoImportDialog::CleanupWindow() {
  // Help is closed only if this dialog opened it, and while the window handle still exists.
  if (helpShown_) HelpContext(record_.mode ? kHelpFromTwain : kHelpFromFolder, nullptr).Quit(GetHandle());
  helpShown_ = false;
  picture_.Reset();
  RDialog::CleanupWindow();
}

// ---- the import --------------------------------------------------------------------------

bool RunPhotoImport(int32_t mode, const PhotoImportHost& host) {
  PhotoImportRecord& record = GetPhotoImportRecord();
  record.mode = mode;
  // The dialog works on a copy, so cancelling leaves the remembered paths alone.
  PhotoImportRecord chosen = record;
  try {
    if (!host.runDialog || !host.runDialog(chosen)) return false;
    record.mode = chosen.mode;
    // A TWAIN import leaves the remembered source folder untouched for the next import from a
    // folder.
    if (mode == 0) std::memcpy(record.source, chosen.source, sizeof record.source);
    std::memcpy(record.destination, chosen.destination, sizeof record.destination);

    // The dialog refuses these folders too, but the path comes from the host's runDialog, which
    // may be something else.
    if (IsProgramDataFolder(record.destination)) {
      ShowMessage(kDataFolderRefused);
      return false;
    }
    // A source without a picture to import: said before anything is made or registered.
    if (mode == 0 && host.formats && ReadablePictures(record.source, *host.formats).empty()) {
      ShowMessageRes(IDS_NO_SUCH_FILES);
      return false;
    }
    PrepareImportDestination(record.destination);
    bool registered = false;
    PhxCategory* album = host.openAlbum ? host.openAlbum(record.destination) : nullptr;
    if (!album) {
      album = host.registerAlbum ? host.registerAlbum(record.destination) : nullptr;
      if (!album) return false;
      // Marks an album made by this run; one that openAlbum found is not put up for renaming.
      registered = true;
    }
    bool result = false;
    if (mode == 1) {
      if (host.catalog) host.catalog->SetLastCommand(nullptr);
      result = host.scan && host.scan(album);
    } else if (album->Kind() == kFolderAlbum && album->CheckReachable(true) && host.formats) {
      if (host.catalog) host.catalog->SetLastCommand(nullptr);
      ImportTarget target;
      // The callbacks hold host by reference, which is sound because CopyPicturesToFolder finishes
      // before this function returns.
      target.addPicture = [album](const char* path) { album->AddPicture(path); };
      target.reload = [&host, album] {
        if (host.reload) host.reload(album);
      };
      result = CopyPicturesToFolder(record.source, record.destination, *host.formats, target, album->Kind());
    }
    // Comes after the pictures are in, and also runs when the copy or scan returned false, because
    // the album is registered by then.
    if (registered && host.startRename) host.startRename(album);
    return result;
  } catch (...) {
    // Gets no argument, so it has to be called inside the handler, while the exception is still
    // current.
    ShowCaughtException();
  }
  return false;
}
