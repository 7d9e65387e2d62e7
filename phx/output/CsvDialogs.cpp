/*
 * Takes the user through a CSV export: it asks for the file, target, quote character and columns,
 * then hands the answers to WriteCsvFile. CsvExportCommand fills a CsvSaveDialog from the run
 * settings and, once the dialog is confirmed and any replacement agreed to, stores its answers
 * there for the next run. The save dialog's column button opens a CsvOrderDialog on a copy of the
 * column set, which comes back only with OK. While that dialog is open the list rows themselves
 * hold the edited order and checks; dragging moves rows through MoveListRow, and CmOk turns them
 * back into a column set.
 */
#include "albumbase/PhxStrings.h"
#include "phx/output/CsvDialogs.h"

#include <cstring>
#include <memory>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/core/catalog/PhxData.h"
#include "platform/classlib/TSystem.h"

namespace {

constexpr unsigned kNoColumn = 16101;
constexpr unsigned kAskReplace = 12910;
constexpr DWORD kCsvHelp = 9131;

// The run's settings: the last completed export's choices until the program ends.
struct CsvRunSettings {
  bool made = false;
  char quote = '"';
  // All columns are off until the first command calls Reset, so the set must not be used while
  // made is false.
  CsvColumnSet columns{};
  bool subgroups = false;
  // The save dialog works on this object by reference, so it has to outlive each run's dialog.
  std::unique_ptr<TOpenSaveDialog::TData> data;
};
CsvRunSettings& RunSettings() {
  static CsvRunSettings settings;
  return settings;
}

// At most 63 bytes and a null are copied. A heading must fit in that, because CmOk finds the
// column again by this text.
std::string RowText(HWND list, int row) {
  char text[64] = {};
  LVITEMA item{};
  item.iSubItem = 0;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendMessageA(list, LVM_GETITEMTEXTA, row, LPARAM(&item));
  return text;
}

}  // namespace

// Inserts a copy of the row and then deletes the old one. Text and check state are all that is
// carried over, so any other item data would be lost.
int MoveListRow(HWND list, int from, int before) {
  const int count = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  if (from < 0 || from >= count) return from;
  if (before < 0 || before > count) before = count;
  // Before itself or before its successor is where the row already stands, so nothing is inserted
  // or deleted.
  if (before == from || before == from + 1) return from;
  std::string text = RowText(list, from);
  const BOOL checked = ListView_GetCheckState(list, from);
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = before;
  item.pszText = &text[0];
  const int made = int(::SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&item)));
  // The check can only be set once the new row exists. Inserting above the old row pushes that one
  // down by one: moving 3 before 1 inserts at 1 and deletes 4.
  ListView_SetCheckState(list, made, checked);
  ::SendMessageA(list, LVM_DELETEITEM, made < from ? from + 1 : from, 0);
  // Deleting a row above the copy pulls the copy up: moving 0 before 3 inserts at 3, deletes 0 and
  // answers 2.
  return made < from ? made : made - 1;
}

// ---- the column list -------------------------------------------------------------------

CsvOrderList::CsvOrderList(TWindow* parent, int resourceId)
    : TWindow(parent, nullptr, nullptr),
      TControl(parent, resourceId),
      cursor_(::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(7))) {}

// Only the left and right limits come from row 0; the height is the whole client area, so the band
// also covers space below the last row. An empty list has no band.
void CsvOrderList::ChooseCursor() {
  POINT at;
  ::GetCursorPos(&at);
  ::ScreenToClient(GetHandle(), &at);
  RECT client, text{};
  ::GetClientRect(GetHandle(), &client);
  const bool rows = ListView_GetItemRect(GetHandle(), 0, &text, LVIR_LABEL) != FALSE;
  const bool band = rows && at.x >= text.left && at.x < client.right && at.y >= client.top && at.y < client.bottom;
  ::SetCursor(band && cursor_ ? cursor_ : ::LoadCursorA(nullptr, IDC_ARROW));
}

LRESULT CsvOrderList::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETCURSOR:
      // With the mouse captured or outside the client area the control's default handling chooses
      // the cursor.
      if (::GetCapture() || LOWORD(lp) != HTCLIENT) break;
      ChooseCursor();
      return TRUE;
    case WM_MOUSEMOVE: {
      // The control handles the move first, so that a cursor it sets does not replace the one
      // chosen here.
      const LRESULT result = TControl::WindowProc(msg, wp, lp);
      if (!::GetCapture()) ChooseCursor();
      return result;
    }
  }
  return TControl::WindowProc(msg, wp, lp);
}

// ---- the column dialog -----------------------------------------------------------------

CsvOrderDialog::CsvOrderDialog(TWindow* parent, const CsvColumnSet& columns)
    : TWindow(parent, nullptr, nullptr),
      PhxDialogBase(kCsvOrderDialog, parent),
      columns_(columns),
      list_(new CsvOrderList(this, kCsvOrderList)) {}

void CsvOrderDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  // The list's window exists only after the base class has set up the dialog, so rows are filled
  // in here and not in the constructor.
  HWND list = List();
  ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  RECT r;
  ::GetClientRect(list, &r);
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>(" ");
  column.cx = r.right;
  ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, LPARAM(&column));
  for (int p = 0; p < kCsvColumns; ++p) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = p;
    item.pszText = const_cast<char*>(CsvColumnName(columns_.column[p]));
    const int at = int(::SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&item)));
    // The check is set on the index the insertion answered, after the row is there to carry it.
    ListView_SetCheckState(list, at, columns_.enabled[p] ? TRUE : FALSE);
  }
  // Exactly fifteen rows show: the list and the dialog lose the room under the last row.
  RECT last{};
  if (ListView_GetItemRect(list, kCsvColumns - 1, &last, LVIR_BOUNDS)) {
    // With a client height of 300 and a last row ending at 270, 28 pixels are spare: two stay as a
    // margin, and list and dialog both shrink by 28.
    const int spare = r.bottom - last.bottom - 2;
    if (spare > 0) {
      RECT w, d;
      ::GetWindowRect(list, &w);
      ::SetWindowPos(list, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - spare, SWP_NOMOVE | SWP_NOZORDER);
      ::GetWindowRect(GetHandle(), &d);
      ::SetWindowPos(GetHandle(), nullptr, 0, 0, d.right - d.left, d.bottom - d.top - spare, SWP_NOMOVE | SWP_NOZORDER);
    }
  }
}

void CsvOrderDialog::BeginDrag(const NMLISTVIEW& nm) {
  POINT origin{};
  dragImage_.Reset(ListView_CreateDragImage(List(), nm.iItem, &origin));
  // Set even when no drag image could be made: dragged_ alone says that a drag is running, and the
  // row can still be moved without a picture.
  dragged_ = nm.iItem;
  if (dragImage_) {
    ImageList_BeginDrag(dragImage_.Get(), 0, 8, 8);
    // ImageList_DragEnter with a null window takes screen coordinates, while the notification
    // gives them relative to the list. The capture then sends the mouse messages to the dialog,
    // where DialogFunction follows them.
    POINT at = nm.ptAction;
    ::ClientToScreen(List(), &at);
    ImageList_DragEnter(nullptr, at.x, at.y);
  }
  ::SetCapture(GetHandle());
}

void CsvOrderDialog::EndDrag(bool drop) {
  // CmOk, WM_CANCELMODE and WM_DESTROY call this whether or not a drag is running. Clearing
  // dragged_ before anything else also makes a nested call harmless.
  if (dragged_ < 0) return;
  const int from = dragged_;
  dragged_ = -1;
  if (::GetCapture() == GetHandle()) ::ReleaseCapture();
  // The image is taken off the screen and destroyed before the list changes beneath it.
  if (dragImage_) {
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    dragImage_.Reset();
  }
  if (!drop) return;
  POINT at;
  ::GetCursorPos(&at);
  if (::WindowFromPoint(at) != List()) return;
  ::ScreenToClient(List(), &at);
  LVHITTESTINFO hit{};
  // Testing 10 pixels below the pointer makes the lower part of a row count as the next one, so
  // the row lands after it. A miss gives -1, which MoveListRow takes as the end.
  hit.pt = {at.x, at.y + 10};
  const int target = int(::SendMessageA(List(), LVM_HITTEST, 0, LPARAM(&hit)));
  MoveListRow(List(), from, target);
}

INT_PTR CsvOrderDialog::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NOTIFY: {
      const NMHDR* h = reinterpret_cast<const NMHDR*>(lp);
      if (h->idFrom == UINT_PTR(kCsvOrderList) && h->code == LVN_BEGINDRAG) {
        BeginDrag(*reinterpret_cast<const NMLISTVIEW*>(lp));
        return TRUE;
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (dragged_ >= 0 && dragImage_) {
        POINT at{};
        ::GetCursorPos(&at);
        ImageList_DragMove(at.x, at.y);
      }
      break;
    case WM_LBUTTONUP:
      if (dragged_ >= 0) EndDrag(true);
      break;
    case WM_CANCELMODE:
    case WM_DESTROY: EndDrag(false); break;
  }
  return PhxDialogBase::DialogFunction(msg, wp, lp);
}

void CsvOrderDialog::CmOk() {
  // A drag still running is dropped without moving a row, so the order read below is settled.
  EndDrag(false);
  HWND list = List();
  // Works on a copy: when no column is checked the dialog stays open and columns_ keeps its old
  // value.
  CsvColumnSet read = columns_;
  for (int p = 0; p < kCsvColumns; ++p) {
    const int column = CsvColumnByName(RowText(list, p).c_str());
    // A text that matches no heading gives the column whose number equals the row's position.
    read.column[p] = column < 0 ? p : column;
    read.enabled[p] = ListView_GetCheckState(list, p) ? 1 : 0;
  }
  if (read.EnabledCount() == 0) {
    ShowMessageRes(kNoColumn, GetHandle());
    return;
  }
  columns_ = read;
  PhxDialogBase::CmOk();
}

// ---- the save dialog -------------------------------------------------------------------

CsvSaveDialog::CsvSaveDialog(TOpenSaveDialog::TData& data, PhxData* catalog, char quote, uint32_t targetId,
                             bool isRoot, const CsvColumnSet& columns, bool withSubgroups)
    : TWindow(TWindow::GetWindowPtr(GetMainWindowHandle()), nullptr, nullptr),
      PhxFileSaveDialog(data, &GetRecentFolders(), kCsvSaveTemplate, IDD_PARTS_SAVE_OLD, kCsvHelp, 0, "CSV形式で保存",
                        true),
      catalog_(catalog),
      quote_(quote),
      columns_(columns),
      subgroups_(withSubgroups) {
  // The combo is given a pointer to setup_, and TargetId, FolderEntry and IsRootChosen read the
  // choice back from it, so it is filled before the combo is made.
  setup_.rootText = kAllAlbumsText;
  setup_.selectedId = int32_t(targetId);
  setup_.selectAll = 0;
  setup_.callerByte = isRoot ? 1 : 0;
  setup_.kinds = kTreeFolderAlbums | kTreeReferenceAlbums | kTreePartsAlbums;
  setup_.showEmpty = 1;
  setup_.closed = &TargetClosed;
  setup_.twoTree = 1;
  combo_ = new GroupTreeCombo(this, kCsvTarget, catalog, &setup_);
}

bool CsvSaveDialog::IsRootChosen() const { return IsRootGroupOfTree(setup_); }

void CsvSaveDialog::FillRecentFolders() {
  // The dialog's own controls get their starting state after the base class has done its part. A
  // quote other than the apostrophe shows as the double quote.
  PhxFileSaveDialog::FillRecentFolders();
  HWND self = GetHandle();
  ::ShowWindow(::GetDlgItem(self, IDC_PARTS_TITLE), SW_HIDE);
  ::CheckRadioButton(self, kCsvDoubleQuote, kCsvApostrophe, quote_ == '\'' ? kCsvApostrophe : kCsvDoubleQuote);
  ::CheckDlgButton(self, kCsvSubgroups, subgroups_ ? BST_CHECKED : BST_UNCHECKED);
  UpdateSubgroups();
}

// Albums have no sub-groups; the root group always takes all of them.
void CsvSaveDialog::UpdateSubgroups() {
  // Only the enabling changes, the check mark stays. A disabled box is still read by OnFileOk;
  // CsvExportCommand overrides it for the root, and WriteCsvFile ignores it for an album.
  const bool enable = !IsFolderGroupId(setup_) && !IsRootGroupOfTree(setup_);
  ::EnableWindow(::GetDlgItem(GetHandle(), kCsvSubgroups), enable);
}

void CsvSaveDialog::TargetClosed(GroupTreeCombo* combo, bool) {
  if (!combo) return;
  // A static callback has no dialog of its own, so it is found through the combo's parent.
  if (auto* dialog = dynamic_cast<CsvSaveDialog*>(combo->GetParentO())) dialog->UpdateSubgroups();
}

bool CsvSaveDialog::OnFileOk() {
  HWND self = GetHandle();
  // The controls are read here, while the window still exists; the command asks for the values
  // after Execute has returned.
  quote_ = ::IsDlgButtonChecked(self, kCsvApostrophe) == BST_CHECKED ? '\'' : '"';
  subgroups_ = ::IsDlgButtonChecked(self, kCsvSubgroups) == BST_CHECKED;
  return PhxFileSaveDialog::OnFileOk();
}

INT_PTR CsvSaveDialog::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == kCsvColumnsButton && HIWORD(wp) == BN_CLICKED) {
    // Exceptions are shown here so that none leaves through the window procedure.
    try {
      CsvOrderDialog order(this, columns_);
      if (order.Execute() == IDOK) columns_ = order.Columns();
    } catch (...) {
      ShowCaughtException(GetHandle());
    }
    return TRUE;
  }
  return PhxFileSaveDialog::DialogFunction(msg, wp, lp);
}

// ---- the command -------------------------------------------------------------------------

bool CsvExportCommand(PhxData& catalog) {
  { PhxMonitoringLock restart; }
  CsvRunSettings& run = RunSettings();
  if (!run.made) {
    run.made = true;
    run.columns.Reset();
    run.data.reset(new TOpenSaveDialog::TData(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE,
                                              "CSVﾌｧｲﾙ(*.CSV)|*.CSV|", nullptr, nullptr, "CSV", MAX_PATH));
  }
  TOpenSaveDialog::TData& data = *run.data;
  // The data lasts from run to run, so the flag is both set and cleared to fit the present state.
  data.Flags = TSystem::Has3dUI() ? (data.Flags | OFN_EXPLORER) : (data.Flags & ~OFN_EXPLORER);
  bool isRoot = false;
  const uint32_t start = GetCurrentNodeId(&isRoot);
  try {
    CsvSaveDialog dialog(data, &catalog, run.quote, start, isRoot, run.columns, run.subgroups);
    if (dialog.Execute() != IDOK) return false;
    // The extension is lowered in this copy, leaving the name in the dialog's data as it was.
    char chosen[MAX_PATH] = {};
    lstrcpynA(chosen, data.FileName, sizeof chosen);
    if (::GetFileAttributesA(chosen) != INVALID_FILE_ATTRIBUTES &&
        !AskYesNoResFor(GetMainWindowHandle(), MB_YESNO | MB_ICONQUESTION, kAskReplace))
      return false;
    // Stored before writing, so the choices remain even if WriteCsvFile throws. Cancelling, or
    // answering no to the replacement, returns earlier and leaves these three as they were.
    run.quote = dialog.Quote();
    run.columns = dialog.Columns();
    run.subgroups = dialog.IsRootChosen() ? true : dialog.WithSubgroups();
    LowerCaseExtension(chosen);
    WriteCsvFile(catalog, chosen, run.quote, dialog.TargetId(), run.subgroups || dialog.IsRootChosen(), run.columns,
                 dialog.FolderEntry());
    return true;
  } catch (...) {
    ShowCaughtException();
  }
  return false;
}
