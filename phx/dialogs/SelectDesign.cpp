/*
 * Lists the installed design modules, previews the highlighted one and applies the accepted one. A
 * design's number ties the steps together: FillList reads it from the module's file name and keeps
 * it as the row's item data, ShowDesign opens the module by it, and CmOk passes it to PhxDesign.
 * Number 0 stands for plain system colours and has no module. Selecting a row, by the user or by
 * FillList, raises a notification, and EvNotify turns that into a ShowDesign call.
 */
#include "phx/dialogs/SelectDesign.h"

#include "albumbase/PhxWindowServices.h"

#include <commctrl.h>

#include <cstring>
#include <stdexcept>

#include "phx/core/settings/PhxPreferences.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/controls/PhxDesign.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "platform/classlib/TApplication.h"

namespace {

constexpr const char* kSystemColours = "システム色";
constexpr const char* kSystemColoursText =
    "デジカメVelmoraの画面デザインを設定しない場合のWindows標準の色です。";

using GetTitleNameFn = const char* (*)(char*);

BOOL CALLBACK InvalidateChild(HWND child, LPARAM) {
  ::InvalidateRect(child, nullptr, TRUE);
  return TRUE;
}

}  // namespace

void InvalidateWindowTree(HWND window) {
  if (!window || !::IsWindow(window)) return;
  ::InvalidateRect(window, nullptr, TRUE);
  ::EnumChildWindows(window, InvalidateChild, 0);  // every level below
}

// ---- PhxPreviewIcon ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxPreviewIcon, TStatic)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

// TWindow is a virtual base, so this most derived constructor has to initialise it itself; the
// arguments TStatic would pass to it are not used.
PhxPreviewIcon::PhxPreviewIcon(TWindow* parent, int resourceId)
    : TWindow(parent, nullptr, nullptr), TStatic(parent, resourceId) {}

PhxPreviewIcon::~PhxPreviewIcon() = default;

void PhxPreviewIcon::SetBitmap(HMODULE module, int id) {
  // The loaded bitmap is a GDI object of its own, so the module may be unloaded afterwards, as
  // ShowDesign does on return.
  bitmap_.Reset(::LoadBitmapA(module ? module : ::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)));
  if (GetHandle()) ::InvalidateRect(GetHandle(), nullptr, FALSE);
}

void PhxPreviewIcon::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  if (!dc) return;
  BITMAP info{};
  if (bitmap_ && ::GetObjectA(bitmap_.Get(), sizeof info, &info)) {
    // A bitmap 200 wide in a control 120 wide is copied from x = (200 - 120) / 2 = 40, which drops
    // 40 columns on each side.
    RECT client;
    ::GetClientRect(GetHandle(), &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    ScopedCreateDC memory(::CreateCompatibleDC(dc));
    HGDIOBJ old = ::SelectObject(memory.Get(), bitmap_.Get());
    // The bitmap's centre meets the control's centre.
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory.Get(), (info.bmWidth - client.right) / 2,
             (info.bmHeight - client.bottom) / 2, SRCCOPY);
    ::SelectObject(memory.Get(), old);
  }
  ::EndPaint(GetHandle(), &ps);
}

// ---- SelectDesignDialog ------------------------------------------------------------------

SelectDesignDialog::SelectDesignDialog(TWindow* parent, PhxDesign& design, std::function<void()> refresh)
    : TWindow(parent, nullptr, nullptr),
      RDialog(parent, IDD_SELECT_DESIGN),
      design_(design),
      refresh_(std::move(refresh)),
      list_(new TListWindow2(this, IDC_DESIGN_LIST)),
      preview_(new PhxPreviewIcon(this, IDC_DESIGN_PREVIEW)) {}

void SelectDesignDialog::SetupWindow() {
  RDialog::SetupWindow();
  FillList();
}

void SelectDesignDialog::FillList() {
  TListWindow2& list = *list_;
  const bool old = IsCommonControlsBefore470();
  list.AddRowStyles(LVS_EX_FULLROWSELECT, old);
  RECT client;
  ::GetClientRect(list.GetHandle(), &client);
  const TListWindow2::Column column = {" ", client.right - client.left, LVCFMT_LEFT};
  list.InsertColumns(&column, 1, old);

  const std::string folder = design_.ModulePath(1);
  const std::string dir = sjis::FolderOf(folder);
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(::FindFirstFileA((dir + "*.DSI").c_str(), &found));
  if (find) {
    do {
      if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
      const std::string name = found.cFileName;
      // Two digits plus ".DSI" make six characters, the least from which a number can be cut; a
      // name ending in "07.DSI" gives design 7.
      if (name.size() < 6) continue;
      char text[256] = {};
      bool titled = false;
      {
        // Loaded as code, because the title comes from calling an exported function; it is
        // unloaded at the end of this block, after the title has been written into text.
        ScopedModule library(::LoadLibraryA((dir + name).c_str()));
        if (!library) continue;
        auto title = (GetTitleNameFn)(void*)::GetProcAddress(library.Get(), "_GetTitleName");
        if (title) title(text);
        titled = title != nullptr;
      }
      text[sizeof text - 1] = 0;
      if (!titled) continue;
      const std::string digits = name.substr(name.size() - 6, 2);
      const int number = std::atoi(digits.c_str());
      // Keeps rows ascending by number: with 1, 3 and 7 listed, 5 stops at the 7 and is inserted
      // at index 2. An equal number goes behind the one already there.
      int at = list.GetItemCount();
      for (int i = 0; i < list.GetItemCount(); ++i)
        if ((int)list.GetItemData(i) > number) {
          at = i;
          break;
        }
      list.InsertItem(text, at, number);
    } while (::FindNextFileA(find.Get(), &found));
  }
  list.InsertItem(kSystemColours, list.GetItemCount(), 0);
  int selected = list.FindItemData(GetGeneralSettingsA().designNumber);
  if (selected < 0) selected = 0;
  LVITEMA state{};
  state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
  // Setting the state sends LVN_ITEMCHANGED, which fills the text and preview for the first time.
  list.SendMessage(LVM_SETITEMSTATE, selected, (LPARAM)&state);
}

void SelectDesignDialog::ShowDesign(int number) {
  if (number == 0) {
    ::SetDlgItemTextA(GetHandle(), IDC_DESIGN_TEXT, kSystemColoursText);
    preview_->SetBitmap(nullptr, IDB_SYSTEM_COLOURS);
    return;
  }
  // Only resources are needed here, so the module is mapped as data and none of its code runs.
  ScopedModule module(::LoadLibraryExA(design_.ModulePath(number).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  char text[1024] = {};
  if (!module || !::LoadStringA(module.Get(), 1004, text, sizeof text)) text[0] = 0;
  ::SetDlgItemTextA(GetHandle(), IDC_DESIGN_TEXT, text);
  if (module) preview_->SetBitmap(module.Get(), 1003);
  else preview_->SetBitmap(::GetModuleHandleA(nullptr), 0);
}

LRESULT SelectDesignDialog::EvNotify(UINT id, NMHDR& nm) {
  if (id == IDC_DESIGN_LIST && nm.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(nm);
    // Moving the selection reports both the row that loses it and the row that gains it; only the
    // gain may change the preview.
    if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED))
      ShowDesign((int)list_->GetItemData(change.iItem));
    return 0;
  }
  return RDialog::EvNotify(id, nm);
}

void SelectDesignDialog::CmOk() {
  const int selected = list_->GetSelIndex();
  // With no row selected, or when Select fails, nothing is refreshed, but the dialog still closes.
  if (selected >= 0 && design_.Select((int32_t)list_->GetItemData(selected))) {
    if (refresh_) refresh_();
    design_.FreeResources();
  }
  RDialog::CmOk();
}

void SelectDesignCommand(PhxDesign& design, std::function<void()> refresh) {
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  HWND owner = main ? main->GetHandle() : nullptr;
  // Declared outside the try block, so the lock is still held while a failure is being shown.
  PhxMonitoringLock monitoring;
  try {
    SelectDesignDialog dialog(main, design, std::move(refresh));
    dialog.Execute();
  } catch (...) {
    ShowCaughtException(owner);
  }
}
