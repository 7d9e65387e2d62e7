/*
 * Runs a format conversion from the pane's marked entries through a chain of modal dialogs.
 * RunDataConversion first lets the user edit the conversion settings in place, then opens a result
 * window that works on the same settings object. That window drives the run from a one-shot timer:
 * each tick converts one marked entry, and the run reports back through the window's row and
 * question methods. A target that already exists leads to an overwrite question, which can open a
 * rename dialog and come back with another name. Sorting and closing the result window wait until
 * the run has ended.
 */
#include "phx/output/ConvertDialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "phx/controls/PhxPictureControl.h"
#include "phx/controls/PhxTextButtonGadget.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/dialogs/FolderDialogs.h"
#include "albumconverters/XTDList.h"
#include "phx/output/OutputFolder.h"
#include "phx/output/OutputShared.h"
#include "phx/windows/PhxPane.h"
#include "platform/classlib/TApplication.h"
#include "xtdhost/XTDProc.h"
#include "platform/Scoped.h"

namespace {

// Both bounds serve the spin controls and the clamp in CmOk. The edits accept four characters,
// which is as many digits as the upper bound has.
constexpr int kMinSize = 1, kMaxSize = 9999;
// The labels, edits and spins of the size limit, enabled with its check box.
constexpr int kSizeControls[] = {10812, 10813, 10814, 10815, 10816, 10817, 10818, 10819, 10820};
// Tested against a converter's flags in CbnFormatChange. Without this bit the new heading box is
// disabled, and CmOk then stores newHeading as false.
constexpr uint32_t kTakesHeading = 0x10000;
// 12912; its string block belongs to the slide output's texts.
constexpr char kAskDeleteSources[] = "元のファイルは完全に削除されます。\nよろしいですか？";

// The limit counts bytes, so a plain substr could split a double-byte character. The length is
// therefore taken in whole characters and may come out one byte below the limit.
std::string CutWhole(const std::string& text, size_t bytes) {
  return text.substr(0, sjis::WholeCharsLength(text.c_str(), text.size(), bytes));
}

// Answers null when the pane has no album or the album has no catalog, so callers test the result
// before they use it.
XTDList* FormatsOf(PhxPane& pane) {
  PhxCategory* album = pane.Album();
  PhxData* catalog = album ? album->Catalog() : nullptr;
  return catalog ? catalog->Formats() : nullptr;
}

}  // namespace

// ---- the settings ------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(DataConversionDialog, PhxDialogBase)
  EV_COMMAND(kConvertBrowse, CmBrowse),
  EV_COMMAND(kConvertMirror, CmMirror),
  EV_COMMAND(kConvertNewHeading, CmHeadingBox),
  EV_COMMAND(kConvertSizeLimit, CmSizeBox),
  EV_CHILD_NOTIFY(kConvertFolder, EN_CHANGE, EnFolderChange),
  EV_CHILD_NOTIFY(kConvertFormat, CBN_SELCHANGE, CbnFormatChange),
END_RESPONSE_TABLE;

DataConversionDialog::DataConversionDialog(TWindow* parent, PhxPane& pane, ConversionSettings& settings)
    : TWindow(parent, nullptr, nullptr), PhxDialogBase(kConvertSettingsDialog, parent), pane_(pane), settings_(settings) {}

std::string DataConversionDialog::ItemText(int id) const { return DialogItemText(GetHandle(), id); }

// Adds one line per file extension, not per converter: a converter that writes two extensions gets
// two lines with the same item data. The line's form matters, because CmOk reads the extension
// back out of it.
void DataConversionDialog::FillFormatList() {
  XTDList* formats = FormatsOf(pane_);
  HWND list = GetDlgItem(kConvertFormat);
  int chosen = -1, chosenConverter = -1;
  // The item data holds the converter's index in the format list. Converters that cannot write are
  // skipped, so a row number does not tell which converter a line belongs to.
  for (int c = 0; formats && c < formats->Count(); ++c) {
    XTDProc* p = formats->At(c);
    if (!p || !p->Supports(XTND_CMD_WRITE)) continue;
    std::string ext;
    for (int k = 0; p->Extension(k, ext); ++k) {
      const std::string line = std::string(p->Description()) + " (*" + ext + ")";
      const int at = int(::SendMessageA(list, CB_ADDSTRING, 0, LPARAM(line.c_str())));
      ::SendMessageA(list, CB_SETITEMDATA, at, c);
      // The first line with the extension of the previous settings wins; later converters offering
      // the same extension do not replace it.
      if (chosen < 0 && sjis::EqualsNoCase(ext.c_str(), settings_.targetExtension.c_str())) {
        chosen = at;
        chosenConverter = c;
      }
    }
  }
  FitComboLists();
  ::SendMessageA(list, CB_SETCURSEL, chosen < 0 ? 0 : chosen, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the handler is called by hand to bring the heading
  // controls in line with the restored format.
  if (chosenConverter >= 0) CbnFormatChange();
}

// Fills the controls from the settings. The check boxes are set before the Update methods run,
// since those read the state back from the controls and not from settings_.
void DataConversionDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  HWND dialog = GetHandle();
  FillFormatList();

  std::string folder = settings_.outputFolder;
  // With no folder from earlier settings, the active album's path is proposed, but just for a
  // folder album. Otherwise the field stays empty and UpdateOk keeps OK disabled.
  if (folder.empty()) {
    PhxCategory* album = pane_.Album();
    PhxData* catalog = album ? album->Catalog() : nullptr;
    PhxCategory* active = catalog ? catalog->ActiveAlbum() : nullptr;
    if (active && active->Kind() == kFolderAlbum) folder = active->PathText();
  }
  ::SetDlgItemTextA(dialog, kConvertFolder, folder.c_str());
  SendDlgItemMessage(kConvertHeading, EM_LIMITTEXT, 60);
  ::SetDlgItemTextA(dialog, kConvertHeading, settings_.heading.c_str());

  // Deleting sources is offered when at least one photo is marked. Otherwise the box is shown
  // unchecked and disabled, while the stored choice stays as it was.
  const bool photos = pane_.MarkedPhotos() > 0;
  ::EnableWindow(GetDlgItem(kConvertDeleteSource), photos);
  ::CheckDlgButton(dialog, kConvertDeleteSource, photos && settings_.deleteSource ? BST_CHECKED : BST_UNCHECKED);
  // With a single marked entry the box is fixed as checked, and CmOk reads the disabled box as
  // true.
  const bool several = pane_.MarkedCount() > 1;
  ::EnableWindow(GetDlgItem(kConvertPerFile), several);
  ::CheckDlgButton(dialog, kConvertPerFile, !several || settings_.confirmPerFile ? BST_CHECKED : BST_UNCHECKED);

  ::CheckDlgButton(dialog, kConvertNewHeading, settings_.newHeading ? BST_CHECKED : BST_UNCHECKED);
  UpdateOk();
  // Choosing the format may already have called this, but before the heading box had its check
  // mark, so the edit's state has to be worked out again.
  UpdateHeading();

  ::CheckDlgButton(dialog, kConvertSizeLimit, settings_.sizeLimit ? BST_CHECKED : BST_UNCHECKED);
  // A limit of -1 stands for not chosen yet and becomes the screen's size. It is replaced in the
  // settings themselves, so it remains even if the dialog is cancelled.
  if (settings_.maxWidth == -1) settings_.maxWidth = ::GetSystemMetrics(SM_CXSCREEN);
  if (settings_.maxHeight == -1) settings_.maxHeight = ::GetSystemMetrics(SM_CYSCREEN);
  SendDlgItemMessage(kConvertWidthSpin, UDM_SETRANGE32, kMinSize, kMaxSize);
  SendDlgItemMessage(kConvertHeightSpin, UDM_SETRANGE32, kMinSize, kMaxSize);
  SendDlgItemMessage(kConvertWidth, EM_LIMITTEXT, 4);
  SendDlgItemMessage(kConvertHeight, EM_LIMITTEXT, 4);
  ::SetDlgItemInt(dialog, kConvertWidth, UINT(settings_.maxWidth), FALSE);
  ::SetDlgItemInt(dialog, kConvertHeight, UINT(settings_.maxHeight), FALSE);
  UpdateSize();
}

void DataConversionDialog::UpdateOk() {
  ::EnableWindow(GetDlgItem(IDOK), !ItemText(kConvertFolder).empty() && !ItemText(kConvertFormat).empty());
}

// The heading edit needs both conditions: the format allows a heading (box enabled) and the user
// wants one (box checked). A checked but disabled box therefore leaves the edit disabled.
void DataConversionDialog::UpdateHeading() {
  HWND box = GetDlgItem(kConvertNewHeading);
  const bool on = ::IsWindowEnabled(box) && ::IsDlgButtonChecked(GetHandle(), kConvertNewHeading) == BST_CHECKED;
  ::EnableWindow(GetDlgItem(kConvertHeading), on);
  ::EnableWindow(GetDlgItem(kConvertHeadingLabel), on);
}

void DataConversionDialog::UpdateSize() {
  const bool on = ::IsDlgButtonChecked(GetHandle(), kConvertSizeLimit) == BST_CHECKED;
  for (int id : kSizeControls) ::EnableWindow(GetDlgItem(id), on);
}

void DataConversionDialog::CmHeadingBox() { UpdateHeading(); }
void DataConversionDialog::CmSizeBox() { UpdateSize(); }
void DataConversionDialog::EnFolderChange() { UpdateOk(); }

// Maps the selected line back to its converter through the item data and lets that converter
// decide whether a new heading can be asked for. If the converter is not found or does not support
// the query, the heading controls keep their present state.
void DataConversionDialog::CbnFormatChange() {
  XTDList* formats = FormatsOf(pane_);
  HWND list = GetDlgItem(kConvertFormat);
  const int sel = int(::SendMessageA(list, CB_GETCURSEL, 0, 0));
  if (!formats || sel == CB_ERR) return;
  XTDProc* p = formats->At(int(::SendMessageA(list, CB_GETITEMDATA, sel, 0)));
  if (!p || !p->Supports(XTND_CMD_FILE_TYPE)) return;
  // Flags of zero count as not given and are replaced by the default set before the heading bit is
  // tested.
  const uint32_t flags = p->Info().flags ? p->Info().flags : XTND_DEFAULT_FLAGS;
  ::EnableWindow(GetDlgItem(kConvertNewHeading), (flags & kTakesHeading) != 0);
  // Has to follow the change above, because UpdateHeading looks at whether the box is enabled.
  UpdateHeading();
}

// Stores the controls in the settings, then prepares the folder, and closes the dialog only if
// that succeeds. The settings are written first, so they keep the new values even when the folder
// is refused and the user then cancels.
void DataConversionDialog::CmOk() {
  HWND dialog = GetHandle();
  // The extension from the line "description (*.ext)".
  std::string line = ItemText(kConvertFormat);
  // For a line ending in "(*.JPG)" the text after the last dot is "JPG)"; cutting at the
  // parenthesis and lowering the case gives ".jpg". Searching from the end keeps a dot inside the
  // description from being taken for the extension's.
  const size_t dot = FindLastChar(line.c_str(), '.');
  if (dot < line.size()) {
    std::string ext = line.substr(dot + 1);
    const size_t close = FindLastChar(ext.c_str(), ')');
    ext = ext.substr(0, close);
    sjis::ToLower(&ext[0]);
    settings_.targetExtension = "." + std::string(ext.c_str());
  }
  // A disabled box counts as off even when it still carries a check mark from another format.
  settings_.newHeading = ::IsWindowEnabled(GetDlgItem(kConvertNewHeading)) &&
                         ::IsDlgButtonChecked(dialog, kConvertNewHeading) == BST_CHECKED;
  settings_.heading = CutWhole(ItemText(kConvertHeading), 64);
  // The box is disabled when no photo is marked. Its state then says nothing about the user's
  // wish, so the earlier choice is kept.
  if (::IsWindowEnabled(GetDlgItem(kConvertDeleteSource)))
    settings_.deleteSource = ::IsDlgButtonChecked(dialog, kConvertDeleteSource) == BST_CHECKED;
  settings_.confirmPerFile = !::IsWindowEnabled(GetDlgItem(kConvertPerFile)) ||
                             ::IsDlgButtonChecked(dialog, kConvertPerFile) == BST_CHECKED;
  settings_.sizeLimit = ::IsDlgButtonChecked(dialog, kConvertSizeLimit) == BST_CHECKED;
  // The fields are read just when the limit is on; switching it off keeps the last sizes for the
  // next time. An empty field reads as 0 and is raised to 1.
  if (settings_.sizeLimit) {
    settings_.maxWidth = std::min(kMaxSize, std::max(kMinSize, int(::GetDlgItemInt(dialog, kConvertWidth, nullptr, FALSE))));
    settings_.maxHeight = std::min(kMaxSize, std::max(kMinSize, int(::GetDlgItemInt(dialog, kConvertHeight, nullptr, FALSE))));
  }
  // The trailing backslash is part of the stored folder, which lets a file name be appended
  // directly.
  std::string folder = CutWhole(ItemText(kConvertFolder), 259);
  AddTrailingBackslash(folder);
  settings_.outputFolder = folder;

  std::string prepared;
  const OutputFolderCheck check = PrepareOutputFolder(folder.c_str(), dialog, prepared);
  // Only a folder that exists or has just been created lets the dialog close. For any other answer
  // a message is shown and the focus goes to the folder field for correction.
  if (check != OutputFolderCheck::kExisting && check != OutputFolderCheck::kCreated) {
    if (check == OutputFolderCheck::kUnreachable)
      ShowMessageRes(kMsgNoSuchFolder, dialog);
    else
      ShowOutputFolderMessage(check, dialog);
    ::SetFocus(GetDlgItem(kConvertFolder));
    return;
  }
  CloseWindow(IDOK);
}

// Typed text takes precedence as the starting point. The remembered path is used, and updated,
// only when the field was empty, so browsing from a typed folder leaves it alone.
void DataConversionDialog::CmBrowse() {
  char chosen[MAX_PATH] = {};
  const std::string start = ItemText(kConvertFolder);
  RememberedPaths& remembered = GetRememberedPaths();
  const char* from = start.empty() ? remembered.Get(1) : start.c_str();
  if (!BrowseForFolder(chosen, nullptr, GetHandle(), from, false)) return;
  if (start.empty()) remembered.Set(1, chosen);
  ::SetDlgItemTextA(GetHandle(), kConvertFolder, chosen);
  UpdateOk();
}

// A cancelled choice returns early and leaves the folder field as it was.
void DataConversionDialog::CmMirror() {
  std::string mirror;
  if (!ChooseMirrorFolder(mirror, GetHandle())) return;
  ::SetDlgItemTextA(GetHandle(), kConvertFolder, mirror.c_str());
  UpdateOk();
}

// ---- the run's window ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ConvertResultDialog, PhxSizableDialog)
  EV_WM_TIMER,
  EV_MESSAGE(WM_CLOSE, EvCloseMessage),
  EV_NOTIFY(kConvertResultList, LVN_COLUMNCLICK, LvnColumnClick),
END_RESPONSE_TABLE;

ConvertResultDialog::ConvertResultDialog(TWindow* parent, PhxPane& pane, const ConversionSettings& settings)
    : TWindow(parent, nullptr, nullptr),
      PhxSizableDialog(kConvertResultDialog, parent, true),
      pane_(pane),
      settings_(settings) {}

ConvertResultDialog::~ConvertResultDialog() = default;

// Builds the list's two columns, creates the run and starts the timer. No entry is converted here:
// the first one waits for the first tick, so the window can appear before any work starts.
void ConvertResultDialog::SetupWindow() {
  PhxSizableDialog::SetupWindow();
  HWND list = List();
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  RECT r;
  ::GetClientRect(list, &r);
  // The name column takes a quarter of the client width and the result column three quarters. With
  // 400 pixels that is 100 and 300.
  const int w = r.right - r.left;
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>("ﾌｧｲﾙ名");
  column.cx = w / 4;
  ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, LPARAM(&column));
  column.pszText = const_cast<char*>("変換結果");
  column.cx = 3 * w / 4;
  ::SendMessageA(list, LVM_INSERTCOLUMNA, 1, LPARAM(&column));
  XTDList* formats = FormatsOf(pane_);
  // Without a format list run_ stays null, and the first tick then goes straight to FinishRun.
  if (formats) run_ = std::make_unique<ConversionRun>(*formats, settings_, *this);
  ::EnableWindow(GetDlgItem(IDOK), FALSE);
  SetTimer(1, 500);
}

void ConvertResultDialog::LayoutControls(int dx, int dy) {
  MoveControl(IDOK, dx, 0, 0, 0);
  MoveControl(IDCANCEL, dx, 0, 0, 0);
  MoveControl(kConvertResultList, 0, 0, dx, dy);
}

// The cursor moves past an entry before it is returned, so later calls go on behind it and each
// position is looked at once per run. Null means the pane has no further marked entry.
PhxItemInfo* ConvertResultDialog::NextMarked() {
  while (cursor_ < pane_.Count()) {
    PhxItemInfo* e = pane_.Entry(cursor_++);
    if (e && e->IsMarked()) return e;
  }
  return nullptr;
}

// Does one step of the run. The timer is stopped before the work and started again after it, so a
// long conversion or an open question dialog cannot let a further tick start a second entry.
void ConvertResultDialog::EvTimer(UINT id) {
  if (id != 1) return;
  KillTimer(1);
  if (!running_) return;
  // Cancellation is tested between entries, so this method lets an entry that has begun return
  // from Convert before the run ends.
  if (!cancelled_ && run_) {
    if (PhxItemInfo* e = NextMarked()) {
      run_->Convert(*e);
      SetTimer(1, 500);
      return;
    }
  }
  FinishRun();
}

// Switches the window from running to finished. running_ is cleared first, since CmOk, CmCancel,
// closing and column clicks all depend on it.
void ConvertResultDialog::FinishRun() {
  running_ = false;
  // OK must be enabled before it can take the focus, and it takes the focus before Cancel is
  // disabled, so the focus is not left on a disabled button.
  HWND ok = GetDlgItem(IDOK);
  ::EnableWindow(ok, TRUE);
  ::SendMessageA(GetHandle(), DM_SETDEFID, IDOK, 0);
  ::SetFocus(ok);
  SetMessage("");
  ::EnableWindow(GetDlgItem(IDCANCEL), FALSE);
}

void ConvertResultDialog::CmOk() {
  if (!running_) CloseWindow(IDOK);
}

// During the run this just sets the flag and shows a message; the window stays open and the next
// tick ends the run. Closing here would destroy the window while run_ still reports to it.
void ConvertResultDialog::CmCancel() {
  if (!running_) {
    CloseWindow(IDCANCEL);
    return;
  }
  cancelled_ = true;
  SetMessage(ConversionResultText(kConvertCancelling).c_str());
}

// Treats the close box like Cancel, but without the message. WM_CLOSE is answered here and not
// passed on, so a running conversion keeps its window.
LRESULT ConvertResultDialog::EvCloseMessage(WPARAM, LPARAM) {
  if (running_)
    cancelled_ = true;
  else
    CloseWindow(IDCANCEL);
  return 0;
}

// Appends an entry at the end of the list with an empty stored result, then lets SetLastResult
// fill in both the visible text and the stored copy.
void ConvertResultDialog::AddRow(const std::string& name, const std::string& result) {
  HWND list = List();
  // Each Row is allocated on its own because the list item keeps its address. Rows stored directly
  // in the vector would move when it grows and leave those addresses dangling.
  rows_.push_back(std::make_unique<Row>(Row{name, std::string()}));
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = const_cast<char*>(name.c_str());
  item.lParam = LPARAM(rows_.back().get());
  ::SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&item));
  SetLastResult(result);
  ::SendMessageA(list, LVM_ENSUREVISIBLE, item.iItem, FALSE);
}

// Changes the bottom row, which is the newest one as long as the list is unsorted. LvnColumnClick
// keeps it so by refusing to sort during the run.
void ConvertResultDialog::SetLastResult(const std::string& result) {
  HWND list = List();
  const int last = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) - 1;
  if (last < 0) return;
  LVITEMA item{};
  item.iSubItem = 1;
  item.pszText = const_cast<char*>(result.c_str());
  ::SendMessageA(list, LVM_SETITEMTEXTA, last, LPARAM(&item));
  // The Row is reached through the item's lParam and gets the same text, because CompareRows sorts
  // by the Row and not by what the list displays.
  item = LVITEMA{};
  item.mask = LVIF_PARAM;
  item.iItem = last;
  if (::SendMessageA(list, LVM_GETITEMA, 0, LPARAM(&item)) && item.lParam)
    reinterpret_cast<Row*>(item.lParam)->result = result;
}

bool ConvertResultDialog::ConfirmDeletion() { return AskYesNoFor(GetHandle(), MB_ICONEXCLAMATION, "%s", kAskDeleteSources); }

// True means go on, with `name` holding the target to write, possibly a new one. On false, from a
// refusal or a missing format list, `name` is left unchanged.
bool ConvertResultDialog::AskOverwrite(PhxItemInfo& entry, const std::string& folder, std::string& name) {
  XTDList* formats = FormatsOf(pane_);
  if (!formats) return false;
  ConvertOverwriteDialog dialog(this, *formats, entry, folder, name);
  if (dialog.Execute() != IDOK) return false;
  name = dialog.Name();
  return true;
}

LRESULT ConvertResultDialog::LvnColumnClick(NMHDR& header) {
  // The order is the run's until it has ended.
  if (running_) return 0;
  SortBy(reinterpret_cast<NMLISTVIEW&>(header).iSubItem);
  return 0;
}

// A click on the column already sorted ascending turns it to descending; any other click starts
// ascending. Clicking the name column twice gives 1 and then 0x81, and a click on the result
// column after that gives 2.
void ConvertResultDialog::SortBy(int column) {
  if (column == 0)
    sortKey_ = sortKey_ == 1 ? 0x81 : 1;
  else
    sortKey_ = sortKey_ == 2 ? 0x82 : 2;
  ::SendMessageA(List(), LVM_SORTITEMS, WPARAM(sortKey_), LPARAM(&ConvertResultDialog::CompareRows));
}

// Called by the list view with the lParam of two items, which are Row addresses. Key 0x82 splits
// into bit 0x80, which swaps the two rows for descending order, and 2, which picks the result
// text.
int CALLBACK ConvertResultDialog::CompareRows(LPARAM a, LPARAM b, LPARAM key) {
  const Row* x = reinterpret_cast<const Row*>(a);
  const Row* y = reinterpret_cast<const Row*>(b);
  if (!x || !y) return 0;
  if (key & 0x80) std::swap(x, y);
  int c = 0;
  switch (key & 0x7F) {
    case 1: c = x->name.compare(y->name); break;
    case 2: c = x->result.compare(y->result); break;
    default: return 0;
  }
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ---- a target that exists ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ConvertOverwriteDialog, PhxDialogBase)
  EV_COMMAND(kConvertRenameButton, CmRename),
END_RESPONSE_TABLE;

// The folder and name are copied, while the format list and the entry are held by reference and
// must outlive the dialog. Both picture controls exist from here on, so SetupWindow can use them
// without a test.
ConvertOverwriteDialog::ConvertOverwriteDialog(TWindow* parent, XTDList& formats, PhxItemInfo& entry,
                                               const std::string& folder, const std::string& name)
    : TWindow(parent, nullptr, nullptr),
      PhxDialogBase(kConvertOverwriteDialog, parent),
      formats_(formats),
      entry_(entry),
      folder_(folder),
      name_(name) {
  RegisterGrayFrameClass(::GetModuleHandleA(nullptr));
  existing_ = new TStaticIcon(this, kConvertExistingPicture, nullptr);
  incoming_ = new TStaticIcon(this, kConvertNewPicture, nullptr);
}

ConvertOverwriteDialog::~ConvertOverwriteDialog() = default;

// Shows the existing target beside the entry about to replace it, so that the user can compare the
// two.
void ConvertOverwriteDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  ::SetWindowTextA(GetHandle(), name_.c_str());
  CenterOnParent(GetHandle());
  PhxData* catalog = entry_.Album() ? entry_.Album()->Catalog() : nullptr;
  if (catalog) {
    existing_->SetPalette(catalog->ScreenPalette(), false);
    incoming_->SetPalette(catalog->ScreenPalette(), false);
  }
  // Folder and name are joined without a separator, so folder_ must already end with one.
  existing_->LoadFile(formats_, (folder_ + name_).c_str());
  // The thumbnail is asked for before the flag is read. An entry flagged as having none shows the
  // catalog's blank picture, or no picture when there is no catalog.
  entry_.EnsureThumbnail();
  const bool none = (entry_.Record().flags & kItemNoThumbnail) != 0;
  const ImageRecord* shown = none ? (catalog ? &catalog->BlankThumbnail() : nullptr) : &entry_.Thumbnail();
  incoming_->SetImage(const_cast<ImageRecord*>(shown));
}

// A new name can end three ways: a bad one is reported and asked for again, one that is also taken
// becomes the target now in question, and a free one closes the dialog with OK.
void ConvertOverwriteDialog::CmRename() {
  HWND dialog = GetHandle();
  ConvertRenameDialog rename(this, name_);
  if (rename.Execute() != IDOK) return;
  const std::string n = rename.Name();
  const std::string p = folder_ + n;
  // Only a plain name of a file in the output folder: no separator, drive or parent step.
  auto again = [&] {
    ShowMessageRes(kConvertBadName, dialog);
    ::PostMessageA(dialog, WM_COMMAND, kConvertRenameButton, 0);
  };
  if (!IsPlainFileName(n.c_str())) return again();
  // The dialog stays open with the other file's picture, since overwriting that file needs the
  // same decision from the user.
  if (FileExists(p.c_str())) {
    name_ = n;
    ::SetWindowTextA(dialog, n.c_str());
    existing_->LoadFile(formats_, p.c_str());
    return;
  }
  // The trial file is closed (the owner ends with the test) before it is deleted.
  if (!ScopedHandle(::CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)))
    return again();
  ::DeleteFileA(p.c_str());
  name_ = n;
  CloseWindow(IDOK);
}

// ---- the new name --------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ConvertRenameDialog, PhxDialogBase)
  EV_WM_TIMER,
END_RESPONSE_TABLE;

// The extension is taken from the name passed in and does not change afterwards; CmOk measures
// whatever the user types against it.
ConvertRenameDialog::ConvertRenameDialog(TWindow* parent, const std::string& name)
    : TWindow(parent, nullptr, nullptr),
      PhxDialogBase(kConvertRenameDialog, parent),
      name_(name),
      extension_(sjis::ExtensionOf(name)) {}

void ConvertRenameDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  ::SetWindowTextA(GetHandle(), ("名前の変更 " + name_).c_str());
  SendDlgItemMessage(kConvertRenameEdit, EM_LIMITTEXT, 259);
  ::SetDlgItemTextA(GetHandle(), kConvertRenameEdit, name_.c_str());
  CenterOnParent(GetHandle());
}

// Empty text is ignored and the dialog stays open. A matching extension, compared without regard
// to case, closes it at once.
void ConvertRenameDialog::CmOk() {
  std::string text = DialogItemText(GetHandle(), kConvertRenameEdit);
  if (text.empty()) return;
  if (sjis::EqualsNoCase(sjis::ExtensionOf(text).c_str(), extension_.c_str())) {
    name_ = text;
    CloseWindow(IDOK);
    return;
  }
  // The format stays the one chosen: the extension is put back and shown for a moment.
  text = text.substr(0, FindLastChar(text.c_str(), '.')) + extension_;
  ::SetDlgItemTextA(GetHandle(), kConvertRenameEdit, text.c_str());
  name_ = text;
  SetTimer(1, 1000);
}

// Ends the moment in which the corrected name is shown. CmOk has already stored that name, so
// nothing is read from the edit here.
void ConvertRenameDialog::EvTimer(UINT id) {
  if (id != 1) return;
  KillTimer(1);
  CloseWindow(IDOK);
}

// ---- the command ----------------------------------------------------------------------------

bool RunDataConversion(PhxPane& pane) {
  // Held until the function returns, so it covers both dialogs and the whole run.
  PhxMonitoringLock monitoring;
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  try {
    ConversionSettings& settings = RunConversionSettings();
    {
      DataConversionDialog dialog(main, pane, settings);
      if (dialog.Execute() != IDOK) return false;
    }
    ConvertResultDialog result(main, pane, settings);
    result.Execute();
    return true;
  } catch (...) {
    ShowCaughtException(main ? main->GetHandle() : nullptr);
  }
  return false;
}
