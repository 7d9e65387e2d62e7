/*
 * Runs the open and save picture dialogs on top of the platform's common file dialogs, the open
 * one in an Explorer style or an old full-template style. In both open dialogs a changed selection
 * goes through OpenFileInfo, which reads and shows the picture's facts at once and then hands the
 * path to Thumbnail; that loads the pixels later, from its timer. The preview switch is a bit of
 * FileOpenFlags, so both styles share it. The save dialog keeps the name's extension and the title
 * field in step with the chosen type. Recent folders are reached by driving the dialog's own name
 * field and OK button.
 */
#include "rtx/files/ImageFileDialogs.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/Scoped.h"
#include "platform/classlib/TSystem.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/RecentLists.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/ProgramHelpFile.h"
#include "rtx/files/AlbumFolders.h"
#include "rtx/files/FormatHost.h"
#include "rtx/core/ToolWindowState.h"

namespace {

uint32_t TickClock() { return ::GetTickCount(); }
// The clock that Thumbnail gives to its schedule. SetPreviewClock can replace it, but the window
// timer that polls the schedule still ticks in real time.
PreviewClock gClock = TickClock;

constexpr UINT kPreviewTimer = 1;
// The preview switch within FileOpenFlags; the other bits of that setting have to survive a change
// of this one.
constexpr uint8_t kPreviewBit = 0x04;
constexpr int kFileNameField = 1152;  // edt1 of the platform's file dialogs
constexpr int kHelpButton = 9;
constexpr DWORD kOpenHelpContext = 205;
constexpr DWORD kSaveHelpContext = 218;
int gOpenFilterIndex = 0;             // the file type of the open dialog, for the run
// -1 leaves the choice to TSystem, 0 forces the old style and 1 the Explorer style.
int gForcedExplorer = -1;
constexpr int kOldHelpButton = 1038;  // pshHelp of the old-style dialogs

// F1 or the "?" on a control: the control's pop-up help. The dialogs give their controls no
// topics of their own, so the table the viewer gets is empty.
void ShowControlPopupHelp(const HELPINFO& info) {
  static DWORD noTopics[2] = {0, 0};
  // For a menu item hItemHandle holds a menu handle, which must not be passed on as a window.
  if (info.iContextType != HELPINFO_WINDOW) return;
  ShowHelp((HWND)info.hItemHandle, HELP_WM_HELP, (ULONG_PTR)noTopics);
}

// Types other than mono, grey and full colour are told apart by palette size: 4 bits, or 1 to 16
// colours, count as 16 colours, so an 8-bit file with 12 entries does too. A colour count of 0
// says nothing, and such a file is shown as 256 colours unless it has 4 bits.
const char* ColourKindText(uint32_t colorType, uint32_t bits, uint32_t colours) {
  switch (colorType) {
    case XTND_COLOR_MONO: return "ﾓﾉｸﾛ";
    case XTND_COLOR_GREY: return "ｸﾞﾚｰ";
    case XTND_COLOR_FULL: return "ﾌﾙｶﾗｰ";
    default: break;
  }
  if (bits == 4 || (colours > 0 && colours <= 16)) return "16色";
  return "256色";
}

// Entries go in in the order of the list, because HistoryChosen uses the combo's index as the
// list's index. A null list counts as empty and disables the combo and its label; the album button
// depends on the album tree file instead.
void FillHistory(HWND dialog, RecentListBase* list) {
  HWND combo = ::GetDlgItem(dialog, IDC_IMGDLG_HISTORY);
  if (!combo) return;
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  int n = list ? list->Count() : 0;
  for (int i = 0; i < n; ++i) ::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)list->Get(i));
  ::EnableWindow(combo, n > 0);
  if (HWND label = ::GetDlgItem(dialog, IDC_IMGDLG_HISTORY_LABEL)) ::EnableWindow(label, n > 0);
  if (HWND album = ::GetDlgItem(dialog, IDC_IMGDLG_ALBUM_FOLDER))
    ::EnableWindow(album, AlbumTreeFileExists());
}

// The folder has to end in a backslash, as each entry gets one before the comparison, which
// ignores case. Without a match found stays -1, which clears the selection. CB_SETCURSEL sends no
// CBN_SELCHANGE, so this does not set off HistoryChosen.
void SelectHistoryFolder(HWND dialog, const std::string& folder) {
  HWND combo = ::GetDlgItem(dialog, IDC_IMGDLG_HISTORY);
  if (!combo) return;
  int n = (int)::SendMessageA(combo, CB_GETCOUNT, 0, 0), found = -1;
  char text[MAX_PATH * 2];
  for (int i = 0; i < n && found < 0; ++i) {
    text[0] = 0;
    // CB_GETLBTEXT is given no buffer size, so the length is asked for first; it excludes the
    // terminator, hence "less than". A longer entry is not fetched.
    if (::SendMessageA(combo, CB_GETLBTEXTLEN, i, 0) < (LRESULT)sizeof text)
      ::SendMessageA(combo, CB_GETLBTEXT, i, (LPARAM)text);
    std::string entry = text;
    AppendBackslash(entry);
    if (::lstrcmpiA(entry.c_str(), folder.c_str()) == 0) found = i;
  }
  ::SendMessageA(combo, CB_SETCURSEL, (WPARAM)found, 0);
}

void CentreOnScreen(HWND window) {
  RECT r{};
  if (!window || !::GetWindowRect(window, &r)) return;
  // The work area leaves out the taskbar: in one from 0 to 1040, a window 400 high gets its top at
  // 320.
  RECT work{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  int w = r.right - r.left, h = r.bottom - r.top;
  ::SetWindowPos(window, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Moves a file dialog to a folder the way a user would: the folder typed into the name
// field and OK pressed; the field then gets keep back and the focus goes to focusId.
void NavigateTo(HWND dialog, HWND common, const std::string& folder, const std::string& keep,
                int focusId) {
  auto setName = [&](const char* text) {
    ::SendMessageA(common, CDM_SETCONTROLTEXT, kFileNameField, (LPARAM)text);
    ::SendMessageA(common, CDM_SETCONTROLTEXT, cmb13, (LPARAM)text);
  };
  if (HWND field = ::GetDlgItem(common, kFileNameField)) ::SetFocus(field);
  setName(folder.c_str());
  ::SendMessageA(common, WM_COMMAND, IDOK, 0);
  // SendMessageA returns only after the dialog has handled OK, so the folder has been read from
  // the field by now. With a posted message, keep would overwrite it first.
  setName(keep.c_str());
  if (HWND target = ::GetDlgItem(dialog, focusId)) ::SetFocus(target);
}

// Answers an empty text for a folder that is empty or has MAX_PATH bytes or more, so callers have
// one value to test for "no usable folder".
std::string FolderWithBackslash(std::string folder) {
  if (folder.empty() || folder.size() >= MAX_PATH) return std::string();
  AppendBackslash(folder);
  return folder;
}

// Case and a missing final backslash make no difference: "c:\pics" equals "C:\Pics\". Two unusable
// folders both become empty and so compare equal.
bool SameFolder(const std::string& a, const std::string& b) {
  return ::lstrcmpiA(FolderWithBackslash(a).c_str(), FolderWithBackslash(b).c_str()) == 0;
}

// The preview check box: the switch is kept in the settings and the pane follows it.
void PreviewSwitched(HWND dialog, Thumbnail* preview) {
  const bool on = ::IsDlgButtonChecked(dialog, IDC_IMGDLG_PREVIEW_CHECK) == BST_CHECKED;
  const uint8_t flags = FileOpenFlags.Get();
  // Only the preview bit changes: 0x03 becomes 0x07 when switched on, and 0x07 goes back to 0x03
  // when switched off.
  FileOpenFlags.Set(on ? uint8_t(flags | kPreviewBit) : uint8_t(flags & ~kPreviewBit));
  if (on)
    preview->Enable();
  else
    preview->Disable();
}

}  // namespace

bool ExplorerDialogsAvailable() {
  return gForcedExplorer >= 0 ? gForcedExplorer != 0 : TSystem::Has3dUI();
}

// Negative values go back to asking TSystem; others are reduced to 0 or 1.
void ForceExplorerDialogs(int available) { gForcedExplorer = available < 0 ? -1 : available != 0; }

void SetPreviewClock(PreviewClock clock) { gClock = clock ? clock : TickClock; }

// ---- Thumbnail -----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(Thumbnail, RControl)
  EV_WM_PAINT,
  EV_WM_TIMER,
END_RESPONSE_TABLE;

Thumbnail::Thumbnail(TWindow* parent, int resourceId, bool enabled)
    : TWindow(parent, nullptr, nullptr), RControl(parent, resourceId), enabled_(enabled) {}

Thumbnail::~Thumbnail() { FreeImage(); }

// The record is reset once its planes are released, so neither painting nor a second call meets
// old pointers or sizes.
void Thumbnail::FreeImage() {
  FreePictureBits(&image_);
  image_ = Colorpctldef{};
}

void Thumbnail::SetupWindow() {
  RControl::SetupWindow();
  // The timer only polls: at 100 ms a tick, a load starts at the first tick after its 700 ms have
  // passed. If no timer can be had, timerId_ is 0 and SetFile loads at once.
  timerId_ = ::SetTimer(HWindow, kPreviewTimer, 100, nullptr);
}

void Thumbnail::CleanupWindow() {
  // The timer belongs to the window, so it is stopped while HWindow still exists, before the base
  // class cleans up.
  if (timerId_) ::KillTimer(HWindow, kPreviewTimer);
  timerId_ = 0;
  RControl::CleanupWindow();
}

// While the pane is off, SetFile keeps the path but drops the load, so it is made up for here
// without the delay. A picture still held from before Disable is shown again without another read.
void Thumbnail::Enable() {
  enabled_ = true;
  if (!HasPreview() && !schedule_.Path().empty()) Load();
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

// Only hides the picture: image_ and the path stay, so that Enable can bring it back.
void Thumbnail::Disable() {
  enabled_ = false;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

// A repeated path returns at once and neither restarts the delay nor drops the picture. For a new
// path the old picture goes immediately, so the pane does not show the previous file while the new
// one waits.
void Thumbnail::SetFile(const char* path) {
  if (!schedule_.SetFile(path, gClock())) return;
  // Before the window exists the load just stays pending; the timer started in SetupWindow picks
  // it up.
  if (!HWindow) return;
  FreeImage();
  if (!enabled_ || schedule_.Path().empty()) {
    schedule_.Cancel();
  } else if (!timerId_) {
    schedule_.Cancel();
    Load();
  }
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void Thumbnail::EvTimer(UINT id) {
  // The switch is tested before TakeDue, because TakeDue removes the load from the schedule even
  // if nothing were then loaded.
  if (id != kPreviewTimer || !enabled_) return;
  if (!schedule_.TakeDue(gClock())) return;
  Load();
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

// Reads the scheduled file at once and leaves either a reduced picture in image_ or none.
// Cancelling first keeps the timer from loading the same file again after a direct call from
// Enable or SetFile.
void Thumbnail::Load() {
  schedule_.Cancel();
  HWND dialog = Parent ? Parent->HWindow : nullptr;
  // In the Explorer style our dialog is a child inside the platform's dialog, and that outer
  // window is the one to disable. The WS_CHILD test is needed because GetParent answers the owner
  // for a window that is not a child.
  if (dialog && ::GetParent(dialog) && (::GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD))
    dialog = ::GetParent(dialog);
  // The dialog takes no input during the read. It is enabled again, and the wait cursor ended,
  // only after the catch blocks, so the try block must not return early.
  if (dialog) ::EnableWindow(dialog, FALSE);
  BeginWaitCursor();
  FreeImage();
  ++loads_;
  bool ok = false;
  try {
    // The 6 taken from each side below is the limit PlacePreview uses (4 for the box, 2 more
    // inside it): a client width of 106 asks for a preview at most 100 wide.
    RECT c{};
    ::GetClientRect(HWindow, &c);
    // This pointer borrows the schedule's own text, so the path must not be changed or cleared
    // until the reads are over.
    const char* path = schedule_.Path().c_str();
    PictureFile file;
    // The small picture the file keeps or its converter makes quickly for the pane's box;
    // only a file without one is read whole and reduced.
    if (!ReadFilePreview(path, file, c.right - 6, c.bottom - 6))
      ReadDocumentFile(path, file, 0, nullptr);
    if (file.record.pixels) {
      PreviewPlacement place = PlacePreview(file.record.width, file.record.height, c.right, c.bottom);
      if (place.fits &&
          ThumbnailPictureBits(&file.record, place.width, place.height) != nullptr) {
        image_ = file.record;
        // image_ now owns the planes; the pointers are cleared so that the destructor of file does
        // not free them a second time. The palette is copied because it goes away with file.
        file.record.pixels = file.record.mask = nullptr;
        std::memcpy(palette_, file.palette, sizeof palette_);
        imageX_ = place.x;
        imageY_ = place.y;
        ok = true;
      }
    } else {
      ok = true;  // nothing to show, nothing wrong
    }
  } catch (const std::bad_alloc&) {
  } catch (const xmsg&) {
  } catch (const DocumentCancel&) {
  }
  // A file that cannot be read is not tried again.
  if (!ok) {
    // With the path empty, Enable finds nothing to load when the check box is switched off and on
    // again.
    FreeImage();
    schedule_.ClearPath();
  }
  EndWaitCursor();
  if (dialog) ::EnableWindow(dialog, TRUE);
}

void Thumbnail::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  RECT c{};
  ::GetClientRect(HWindow, &c);
  FillRectBackground(dc, 2, 2, c.right - 2, c.bottom - 2);
  if (enabled_ && HasPreview()) DrawPicture(dc, imageX_, imageY_, &image_, palette_);
  auto line = [&](int x0, int y0, int x1, int y1, int colour) {
    const ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(colour)));
    // The old pen is selected back before the scoped pen is deleted at the end of the lambda,
    // since GDI does not delete a pen that is still selected.
    HGDIOBJ old = ::SelectObject(dc, pen.Get());
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
    ::SelectObject(dc, old);
  };
  // A sunken two-pixel border.
  for (int i = 0; i < 2; ++i) {
    int topLeft = i == 0 ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME;
    int bottomRight = i == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE;
    int l = i, t = i, r = c.right - 1 - i, b = c.bottom - 1 - i;
    // LineTo leaves out its end point, so each line's missing corner is drawn by the line after
    // it. The last one runs to l - 1 so that it covers the bottom left corner itself.
    line(l, b, l, t, topLeft);
    line(l, t, r, t, topLeft);
    line(r, t, r, b, bottomRight);
    line(r, b, l - 1, b, bottomRight);
  }
  ::EndPaint(HWindow, &ps);
}

// ---- GetOpenImageFileNew ----------------------------------------------------------

DEFINE_RESPONSE_TABLE1(GetOpenImageFileNew, TFileOpenDialog)
  EV_WM_DESTROY,
  EV_COMMAND(IDC_IMGDLG_PREVIEW_CHECK, PreviewClicked),
  EV_CHILD_NOTIFY(IDC_IMGDLG_HISTORY, CBN_SELCHANGE, HistoryChosen),
  EV_COMMAND(IDC_IMGDLG_ALBUM_FOLDER, AlbumFolderClicked),
  EV_COMMAND(kHelpButton, HelpClicked),
  EV_WM_HELP,
END_RESPONSE_TABLE;

GetOpenImageFileNew::GetOpenImageFileNew(TWindow* parent, TData& data, const char* title,
                                         RecentListBase* recentFolders)
    : TWindow(parent, nullptr, nullptr),
      TFileOpenDialog(parent, data, TResId(IDD_RTX_OPEN_IMAGE), title ? title : "開く"),
      preview_(new Thumbnail(this, IDC_IMGDLG_PREVIEW, (FileOpenFlags.Get() & kPreviewBit) != 0)),
      recentFolders_(recentFolders) {
  // The tool windows' state is changed for the life of the dialog object, not just while it runs;
  // the destructor sets it back.
  SetToolWindowsModalState(false);
}

GetOpenImageFileNew::~GetOpenImageFileNew() { SetToolWindowsModalState(true); }

int GetOpenImageFileNew::DoExecute() {
  Data.Flags |= OFN_EXPLORER;  // the child template, not a full old-style one
  return TFileOpenDialog::DoExecute();
}

void GetOpenImageFileNew::SetupWindow() {
  TFileOpenDialog::SetupWindow();
  ::CheckDlgButton(HWindow, IDC_IMGDLG_PREVIEW_CHECK,
                   (FileOpenFlags.Get() & kPreviewBit) ? BST_CHECKED : BST_UNCHECKED);
  info_.Setup(HWindow);
  FillHistory(HWindow, recentFolders_);
}

void GetOpenImageFileNew::InitDone() {
  CentreOnScreen(GetCommonDialogHandle());
  // Until now SelectionToInfo ignores the notifications that arrive while the platform is still
  // building its dialog.
  ready_ = true;
}

void GetOpenImageFileNew::PreviewClicked() {
  PreviewSwitched(HWindow, preview_);
}

// The template's own texts for size and resolution serve as printf formats and must be read before
// Show overwrites them. Show gives each exactly two int values, so a changed template has to keep
// two integer conversions.
void OpenFileInfo::Setup(HWND dialog) {
  dialog_ = dialog;
  ::GetDlgItemTextA(dialog, IDC_IMGDLG_SIZE, sizeFormat_, sizeof sizeFormat_);
  ::GetDlgItemTextA(dialog, IDC_IMGDLG_RESOLUTION, resolutionFormat_, sizeof resolutionFormat_);
  Hide();
}

void OpenFileInfo::Hide() {
  for (int id : {IDC_IMGDLG_TITLE, IDC_IMGDLG_SIZE, IDC_IMGDLG_COLOURS, IDC_IMGDLG_RESOLUTION})
    if (HWND item = ::GetDlgItem(dialog_, id)) ::ShowWindow(item, SW_HIDE);
}

// Shows the facts of a file and schedules its preview. On failure it hides the fields, empties the
// pane and answers false, which lets the caller decide whether to remember the path.
bool OpenFileInfo::Show(const char* path, Thumbnail* preview) {
  // The file's information block and picture information only: its pixels are left for
  // the preview, which loads once the selection has rested.
  XTNDPicture info{};
  char title[256] = {};
  bool ok = false;
  try {
    ReadFileInfoBlock(path, title);
    ReadPictureInfo(path, &info);
    // A side of 0 counts as unreadable, even though no exception was thrown.
    ok = info.width > 0 && info.height > 0;
  } catch (const std::bad_alloc&) {
  } catch (const xmsg&) {
  } catch (const DocumentCancel&) {
  }
  if (!ok) {
    Hide();
    if (preview) preview->SetFile(nullptr);
    return false;
  }
  char text[300];
  ::SetDlgItemTextA(dialog_, IDC_IMGDLG_TITLE, title);
  std::snprintf(text, sizeof text, sizeFormat_, int(info.width), int(info.height));
  ::SetDlgItemTextA(dialog_, IDC_IMGDLG_SIZE, text);
  ::SetDlgItemTextA(dialog_, IDC_IMGDLG_COLOURS,
                    ColourKindText(info.colorType, info.bitsPerPixel, info.paletteEntries));
  std::snprintf(text, sizeof text, resolutionFormat_, int(info.xResolution), int(info.yResolution));
  ::SetDlgItemTextA(dialog_, IDC_IMGDLG_RESOLUTION, text);
  for (int id : {IDC_IMGDLG_TITLE, IDC_IMGDLG_SIZE, IDC_IMGDLG_COLOURS, IDC_IMGDLG_RESOLUTION})
    if (HWND item = ::GetDlgItem(dialog_, id)) ::ShowWindow(item, SW_SHOW);
  if (preview) preview->SetFile(path);
  return true;
}

// Called for changes of selection, type and folder alike, so several calls may come for one
// action; shownPath_ keeps the same file from being read again each time.
void GetOpenImageFileNew::SelectionToInfo() {
  if (!ready_) return;
  std::string path = GetFilePath();
  if (path.size() >= MAX_PATH) path.clear();
  if (!path.empty()) {
    if (path == shownPath_) return;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    // A folder or a name that does not exist leaves the fields and preview of the last file in
    // place; only an empty path clears them.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    shownPath_ = path;
    // After a failure the path is forgotten, so selecting the file again tries it again.
    if (!info_.Show(path.c_str(), preview_)) shownPath_.clear();
    return;
  }
  if (!shownPath_.empty()) info_.Hide();
  shownPath_.clear();
  preview_->SetFile(nullptr);
}

void GetOpenImageFileNew::SelChanged() { SelectionToInfo(); }
void GetOpenImageFileNew::TypeChanged(int) { SelectionToInfo(); }

void GetOpenImageFileNew::FolderChanged() {
  std::string folder = GetFolderPath();
  AppendBackslash(folder);
  SelectHistoryFolder(HWindow, folder);
  SelectionToInfo();
}

// Navigation presses OK in the dialog, so it is skipped when the folder is already showing. The
// name field is left empty, unlike in the save dialog, which puts the typed name back.
void GetOpenImageFileNew::GoToFolder(const std::string& folder) {
  if (SameFolder(GetFolderPath(), folder)) return;
  NavigateTo(HWindow, GetCommonDialogHandle(), folder, std::string(), IDC_IMGDLG_HISTORY);
}

void GetOpenImageFileNew::SetFileNameText(const char* text) {
  // The name field is an edit in older dialogs and a combo box in newer ones.
  SetControlText(kFileNameField, text);
  SetControlText(cmb13, text);
}

void GetOpenImageFileNew::AlbumFolderClicked() {
  char folder[MAX_PATH] = {};
  std::snprintf(folder, sizeof folder, "%s", GetFolderPath().c_str());
  if (ChooseAlbumFolder(this, folder)) GoToFolder(folder);
}

void GetOpenImageFileNew::HelpClicked() { ShowHelp(HWindow, HELP_CONTEXT, kOpenHelpContext); }

void GetOpenImageFileNew::EvHelp(HELPINFO& info) { ShowControlPopupHelp(info); }

// The platform's dialog ends itself (no clean-up of ours runs): its help closes here.
void GetOpenImageFileNew::EvDestroy() {
  CloseHelp(HWindow);
  TFileOpenDialog::EvDestroy();
}

void GetOpenImageFileNew::HistoryChosen() {
  HWND combo = ::GetDlgItem(HWindow, IDC_IMGDLG_HISTORY);
  int i = (int)::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL answers -1 when nothing is selected; the upper test guards against a list that
  // has become shorter than the combo.
  if (i < 0 || !recentFolders_ || i >= recentFolders_->Count()) return;
  GoToFolder(recentFolders_->Get(i));
}

// ---- GetSaveImageFileNew ----------------------------------------------------------

DEFINE_RESPONSE_TABLE1(GetSaveImageFileNew, TFileSaveDialog)
  EV_WM_DESTROY,
  EV_COMMAND(kHelpButton, HelpClicked),
  EV_WM_HELP,
  EV_CHILD_NOTIFY(IDC_IMGDLG_HISTORY, CBN_SELCHANGE, HistoryChosen),
  EV_COMMAND(IDC_IMGDLG_ALBUM_FOLDER, AlbumFolderClicked),
END_RESPONSE_TABLE;

// The title buffer stays the caller's: it must outlive the dialog and hold at least 64 bytes,
// because EvDestroy writes that many into it. Null means that no title is wanted back.
GetSaveImageFileNew::GetSaveImageFileNew(TWindow* parent, TData& data, char* title,
                                         RecentListBase* recentFolders)
    : TWindow(parent, nullptr, nullptr),
      TFileSaveDialog(parent, data, TResId(IDD_RTX_SAVE_IMAGE), "名前を付けて保存"),
      title_(title),
      recentFolders_(recentFolders) {
  SetToolWindowsModalState(false);
}

GetSaveImageFileNew::~GetSaveImageFileNew() { SetToolWindowsModalState(true); }

int GetSaveImageFileNew::DoExecute() {
  if (Data.Filter && Data.DefExt) {
    // Starts the dialog on the file type that matches the default extension. Filter indexes count
    // from 1, so 0 or less means no match and leaves the caller's choice.
    int index = FindFilterIndex(Data.Filter, Data.DefExt);
    if (index > 0) Data.FilterIndex = index;
  }
  Data.Flags |= OFN_EXPLORER;  // the child template, not a full old-style one
  return TFileSaveDialog::DoExecute();
}

// The title can be typed only if the converter found for the name has capability bit 0x10000. An
// invented name will do, as long as it has the right extension.
void GetSaveImageFileNew::EnableTitle(const char* name) {
  bool titled = (ConverterCapabilities(name) & 0x10000) != 0;
  for (int id : {IDC_IMGDLG_TITLE_LABEL, IDC_IMGDLG_TITLE_EDIT})
    if (HWND item = ::GetDlgItem(HWindow, id)) ::EnableWindow(item, titled);
}

void GetSaveImageFileNew::SetupWindow() {
  TFileSaveDialog::SetupWindow();
  ::SendDlgItemMessageA(HWindow, IDC_IMGDLG_TITLE_EDIT, EM_LIMITTEXT, 60, 0);
  ::SetDlgItemTextA(HWindow, IDC_IMGDLG_TITLE_EDIT, title_ ? title_ : "");
  // The platform counts file types from 1 and FilterExtension from 0, hence the - 1.
  std::string extension = Data.Filter ? FilterExtension(Data.Filter, Data.FilterIndex - 1) : "";
  EnableTitle(("a" + extension).c_str());
  FillHistory(HWindow, recentFolders_);
}

void GetSaveImageFileNew::InitDone() { CentreOnScreen(GetCommonDialogHandle()); }

void GetSaveImageFileNew::FolderChanged() { SelectHistoryFolder(HWindow, GetFolder()); }

// Answers the folder with a final backslash, as SelectHistoryFolder needs it, or an empty text
// when the message fails or the path is too long.
std::string GetSaveImageFileNew::GetFolder() const {
  char folder[MAX_PATH * 2] = {};
  LRESULT n = ::SendMessageA(GetCommonDialogHandle(), CDM_GETFOLDERPATH, MAX_PATH, (LPARAM)folder);
  if (n <= 0 || n >= MAX_PATH) return std::string();
  return FolderWithBackslash(folder);
}

void GetSaveImageFileNew::GoToFolder(const std::string& folder) {
  HWND common = GetCommonDialogHandle();
  // The typed name is saved first, because navigation overwrites the name field with the folder;
  // NavigateTo then puts it back.
  char kept[MAX_PATH * 2] = {};
  ::SendMessageA(common, CDM_GETSPEC, MAX_PATH, (LPARAM)kept);
  NavigateTo(HWindow, common, folder, kept, IDC_IMGDLG_HISTORY);
}

void GetSaveImageFileNew::HistoryChosen() {
  HWND combo = ::GetDlgItem(HWindow, IDC_IMGDLG_HISTORY);
  int i = (int)::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (i < 0 || !recentFolders_ || i >= recentFolders_->Count()) return;
  const std::string folder = recentFolders_->Get(i);
  if (!SameFolder(folder, GetFolder())) GoToFolder(folder);
}

void GetSaveImageFileNew::AlbumFolderClicked() {
  char folder[MAX_PATH] = {};
  if (ChooseAlbumFolder(this, folder) && !SameFolder(folder, GetFolder())) GoToFolder(folder);
}

// With ".jpg" chosen, "photo.BMP" becomes "photo.jpg". An empty field stays empty instead of
// turning into a bare ".jpg", and the title field is then set from "a.jpg".
void GetSaveImageFileNew::TypeChanged(int filterIndex) {
  HWND common = GetCommonDialogHandle();
  char name[MAX_PATH * 2] = {};
  ::SendMessageA(common, CDM_GETSPEC, MAX_PATH, (LPARAM)name);
  std::string extension = Data.Filter ? FilterExtension(Data.Filter, filterIndex - 1) : "";
  std::string renamed = NameWithTypeExtension(name, extension.c_str());
  if (name[0]) {
    SetControlText(kFileNameField, renamed.c_str());
    SetControlText(cmb13, renamed.c_str());
  }
  EnableTitle(name[0] ? renamed.c_str() : ("a" + extension).c_str());
}

// Refuses a name without an extension, since the extension is what selects the writer. The
// dialog's result is tested first, then the path the dialog reports; only if both lack one does
// the message appear.
bool GetSaveImageFileNew::FileOk() {
  if (NameHasExtension(Data.FileName)) return true;
  std::string path = GetFilePath();
  if (path.empty()) path = Data.FileName;
  if (NameHasExtension(path.c_str())) return true;
  char format[256] = {};
  ::LoadStringA(*GetModule(), IDS_RTX_BAD_SAVE_NAME, format, sizeof format);
  char text[MAX_PATH * 2 + 256];
  std::snprintf(text, sizeof text, format, sjis::FileNameOf(path.c_str()).c_str());
  char caption[128] = {};
  ::GetWindowTextA(GetCommonDialogHandle(), caption, sizeof caption);
  ShowClasslibMessage(GetCommonDialogHandle(), text, caption, MB_OK | MB_ICONEXCLAMATION);
  ::SetWindowLongPtrA(HWindow, DWLP_MSGRESULT, 1);
  // The nonzero DWLP_MSGRESULT set above is what tells the platform to reject the name and stay
  // open.
  return false;
}

void GetSaveImageFileNew::HelpClicked() { ShowHelp(HWindow, HELP_CONTEXT, kSaveHelpContext); }

void GetSaveImageFileNew::EvHelp(HELPINFO& info) { ShowControlPopupHelp(info); }

// The title is fetched here because its edit control still exists at this point. This also happens
// when the dialog is cancelled.
void GetSaveImageFileNew::EvDestroy() {
  CloseHelp(HWindow);
  if (title_) {
    // The limit of 61 counts the terminator, so at most 60 bytes of title arrive, matching the
    // edit's limit; the rest of the 64 copied bytes are zero.
    char text[64] = {};
    ::GetDlgItemTextA(HWindow, IDC_IMGDLG_TITLE_EDIT, text, 61);
    std::memcpy(title_, text, sizeof text);
  }
  TFileSaveDialog::EvDestroy();
}

// ---- FolderBtn ------------------------------------------------------------------------

FolderBtn::FolderBtn(TWindow* parent, int resourceId)
    : TWindow(parent, nullptr, nullptr), TButton(parent, resourceId) {}

FolderBtn::~FolderBtn() {
}

void FolderBtn::SetupWindow() {
  TButton::SetupWindow();
  // The bitmap is loaded once and kept, so a second set-up of the window does not load it again.
  if (!picture_)
    picture_.Reset((HBITMAP)::LoadImageA(*GetModule(), MAKEINTRESOURCEA(IDB_RTX_FOLDER_BUTTON),
                                         IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  isDefault_ = (GetStyle() & 0x0F) == BS_DEFPUSHBUTTON;
}

void FolderBtn::ODADrawEntire(DRAWITEMSTRUCT& dis) { Paint(dis); }
void FolderBtn::ODAFocus(DRAWITEMSTRUCT& dis) { Paint(dis); }
void FolderBtn::ODASelect(DRAWITEMSTRUCT& dis) { Paint(dis); }

// Draws the whole button from itemState, whichever of the three owner-draw requests came. The
// order matters: the disabled pattern has to go over the picture, and the focus rectangle over
// both.
void FolderBtn::Paint(const DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  RECT r = dis.rcItem;
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  const bool pressed = (dis.itemState & ODS_SELECTED) != 0;
  if (picture_) {
    BITMAP bm{};
    ::GetObjectA(picture_.Get(), sizeof bm, &bm);
    const ScopedCreateDC memory(::CreateCompatibleDC(dc));
    // Declared after the memory DC, so it is destroyed first and the bitmap is deselected before
    // the DC goes.
    const ScopedSelectObject selected(memory.Get(), picture_.Get());
    // A pressed button moves its picture one pixel right and down: a 16-pixel picture in a
    // 24-pixel button starts at 4, or at 5 when pressed.
    const int shift = pressed ? 1 : 0;
    ::BitBlt(dc, r.left + (r.right - r.left - bm.bmWidth) / 2 + shift,
             r.top + (r.bottom - r.top - bm.bmHeight) / 2 + shift, bm.bmWidth, bm.bmHeight,
             memory.Get(), 0, 0, SRCCOPY);
  }
  // The black outline of a default button takes the outer pixel, and the raised frame moves
  // inwards to make room.
  if (isDefault_) {
    ::FrameRect(dc, &r, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    ::InflateRect(&r, -1, -1);
  }
  DrawRaisedFrame(dc, r.left, r.top, r.right - 1, r.bottom - 1, !pressed);
  ::InflateRect(&r, -1, -1);
  if (dis.itemState & ODS_DISABLED) FillRectBackgroundPattern(dc, r.left, r.top, r.right, r.bottom);
  if (dis.itemState & ODS_FOCUS) {
    RECT f = r;
    ::InflateRect(&f, -1, -1);
    ::DrawFocusRect(dc, &f);
  }
}

// The choice is not returned here: it reaches the button's parent as a menu command, which the old
// dialog's EvCommand passes to OldDialogRecentFolderCommand. The menu hangs below the button with
// their right edges in line.
void ShowRecentFolderMenu(TWindow* button, RecentListBase* recentFolders) {
  if (!button || !button->HWindow || !recentFolders || recentFolders->Count() == 0) return;
  const ScopedMenu menu(::CreatePopupMenu());
  if (!menu) return;
  recentFolders->AppendToMenu(menu.Get());
  RECT r{};
  ::GetWindowRect(button->HWindow, &r);
  ::TrackPopupMenu(menu.Get(), TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, r.right, r.bottom, 0,
                   ::GetParent(button->HWindow), nullptr);
}

// ---- GetOpenImageFileOld --------------------------------------------------------------

bool OldDialogRecentFolderCommand(HWND dialog, RecentListBase* recentFolders, UINT id,
                                  bool keepName) {
  // False means that the id is not a recent folder and the caller should go on handling it. True
  // covers a folder that is already current, where nothing is done.
  const int index = recentFolders ? recentFolders->IndexFromCommand(id) : -1;
  if (index < 0) return false;
  char current[MAX_PATH * 2] = {};
  ::GetCurrentDirectoryA(MAX_PATH, current);
  const std::string folder = recentFolders->Get(index);
  if (SameFolder(current, folder)) return true;
  char kept[MAX_PATH + 1] = {};
  // Without keepName kept stays empty, so the last step clears the field instead of restoring a
  // name.
  if (keepName) ::GetDlgItemTextA(dialog, kFileNameField, kept, sizeof kept);
  HWND field = ::GetDlgItem(dialog, kFileNameField);
  ::SetFocus(field);
  ::SetDlgItemTextA(dialog, kFileNameField, folder.c_str());
  ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  ::SetDlgItemTextA(dialog, kFileNameField, kept);
  if (!keepName) ::SetFocus(field);
  return true;
}

// Registered once and then remembered. Registration can fail and give 0, which is why
// DialogFunction also tests for 0, so that message 0 is not taken for a selection.
UINT FileDialogSelChangedMessage() {
  static const UINT message = ::RegisterWindowMessageA("commdlg_LBSelChangedNotify");
  return message;
}

UINT FileDialogNameOkMessage() {
  static const UINT message = ::RegisterWindowMessageA("commdlg_FileNameOK");
  return message;
}

DEFINE_RESPONSE_TABLE1(GetOpenImageFileOld, TFileOpenDialog)
  EV_WM_CLOSE,
  EV_WM_DESTROY,
  EV_COMMAND(IDC_IMGDLG_PREVIEW_CHECK, PreviewClicked),
  EV_COMMAND(IDC_IMGDLG_FOLDER_BUTTON, FolderButtonClicked),
  EV_COMMAND(kOldHelpButton, HelpClicked),
  EV_WM_HELP,
END_RESPONSE_TABLE;

GetOpenImageFileOld::GetOpenImageFileOld(TWindow* parent, TData& data, const char* title,
                                         RecentListBase* recentFolders)
    : TWindow(parent, nullptr, nullptr),
      TFileOpenDialog(parent, data, TResId(IDD_RTX_OPEN_IMAGE_OLD), title ? title : "開く"),
      preview_(new Thumbnail(this, IDC_IMGDLG_PREVIEW, (FileOpenFlags.Get() & kPreviewBit) != 0)),
      folderButton_(new FolderBtn(this, IDC_IMGDLG_FOLDER_BUTTON)),
      recentFolders_(recentFolders) {
  FileDialogSelChangedMessage();
  FileDialogNameOkMessage();
  Data.Flags &= ~DWORD(OFN_EXPLORER);  // the full template of the old style
  SetToolWindowsModalState(false);
}

GetOpenImageFileOld::~GetOpenImageFileOld() { SetToolWindowsModalState(true); }

void GetOpenImageFileOld::EvHelp(HELPINFO& info) { ShowControlPopupHelp(info); }

void GetOpenImageFileOld::SetupWindow() {
  TFileOpenDialog::SetupWindow();
  ::CheckDlgButton(HWindow, IDC_IMGDLG_PREVIEW_CHECK,
                   (FileOpenFlags.Get() & kPreviewBit) ? BST_CHECKED : BST_UNCHECKED);
  info_.Setup(HWindow);
}

// The platform's dialog ends itself (no clean-up of ours runs): its help closes here.
void GetOpenImageFileOld::EvDestroy() {
  CloseHelp(HWindow);
  TFileOpenDialog::EvDestroy();
}

INT_PTR GetOpenImageFileOld::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  // The platform's old-style dialog tells the hook of a selection in its lists through a
  // registered message; a single selection (high word 0) may be a new file.
  if (msg == FileDialogSelChangedMessage() && msg != 0) {
    // Notifications sent while the dialog is still being created are swallowed without reading a
    // file.
    if (HIWORD(lp) == 0 && IsFlagSet(wfFullyCreated)) FileNameToInfo();
    return TRUE;
  }
  return TFileOpenDialog::DialogFunction(msg, wp, lp);
}

LRESULT GetOpenImageFileOld::EvCommand(UINT id, HWND control, UINT notifyCode) {
  // Menu commands come without a control handle; the test keeps a notification from a control
  // whose id falls in the menu's range from changing the folder.
  if (!control && IsFlagSet(wfFullyCreated) &&
      OldDialogRecentFolderCommand(HWindow, recentFolders_, id, false))
    return 0;
  // EN_UPDATE comes whenever the name field's text changes, so typed names are followed as well as
  // selected ones.
  if (id == UINT(kFileNameField) && notifyCode == EN_UPDATE) {
    FileNameUpdated();
    return 0;
  }
  return TFileOpenDialog::EvCommand(id, control, notifyCode);
}

void GetOpenImageFileOld::PreviewClicked() {
  PreviewSwitched(HWindow, preview_);
}

void GetOpenImageFileOld::FolderButtonClicked() { ShowRecentFolderMenu(folderButton_, recentFolders_); }

void GetOpenImageFileOld::FileNameUpdated() {
  if (IsFlagSet(wfFullyCreated)) FileNameToInfo();
}

void GetOpenImageFileOld::FileNameToInfo() {
  char name[MAX_PATH + 1] = {};
  ::GetDlgItemTextA(HWindow, kFileNameField, name, MAX_PATH + 1);
  if (name[0]) {
    if (shownPath_ == name) return;
    // Noted before the file is tried and kept on failure, so an unreadable name is not read again
    // at each notification; the Explorer dialog forgets it instead.
    shownPath_ = name;
    // A name relative to the folder the dialog shows (the current directory), or a
    // pattern: only an existing file has information.
    DWORD attributes = ::GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !info_.Show(name, preview_)) {
      info_.Hide();
      preview_->SetFile(nullptr);
    }
    return;
  }
  if (!shownPath_.empty()) {
    info_.Hide();
    preview_->SetFile(nullptr);
  }
  shownPath_.clear();
}

// ---- BrowseOpenImageFile ------------------------------------------------------------

int BrowseOpenImageFile(TWindow* parent, char* path, const char* title, ImageFolderState& folders) {
  // Answers 1 with the chosen path, or -1 for a cancelled or failed dialog, which leaves path and
  // folders as they were. The caller's path buffer must hold MAX_PATH bytes.
  std::string filter = OpenDialogFilter();
  // Asked once, so that the flags and the dialog class agree. Only the old style needs
  // OFN_SHOWHELP to get the platform's help button; the Explorer template is handled through its
  // own button id.
  const bool explorer = ExplorerDialogsAvailable();
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                                  OFN_NOTESTFILECREATE | (explorer ? 0 : OFN_SHOWHELP),
                              filter.c_str(), nullptr,
                              folders.defaultFolder.empty() ? nullptr : folders.defaultFolder.c_str(),
                              "QRP", MAX_PATH, gOpenFilterIndex);
  int result;
  if (explorer) {
    GetOpenImageFileNew dialog(parent, data, title, folders.recentFolders);
    result = ExecuteImageFileDialog(dialog);
  } else {
    GetOpenImageFileOld dialog(parent, data, title, folders.recentFolders);
    result = ExecuteImageFileDialog(dialog);
  }
  if (result != IDOK) return -1;
  std::strncpy(path, data.FileName, MAX_PATH - 1);
  // strncpy adds no terminator when the name fills the space it is given.
  path[MAX_PATH - 1] = 0;
  folders.defaultFolder = sjis::FolderOf(path);
  if (folders.recentFolders) folders.recentFolders->Add(folders.defaultFolder.c_str());
  gOpenFilterIndex = data.FilterIndex;
  return 1;
}

// A TXOwl failure is shown to the user and becomes -1, which callers treat like a cancelled dialog
// because it is not IDOK. Other exceptions pass through.
int ExecuteImageFileDialog(TCommonDialog& dialog) {
  try {
    return dialog.Execute();
  } catch (const TXOwl& e) {
    ShowMessageText(e.what());
    return -1;
  }
}
