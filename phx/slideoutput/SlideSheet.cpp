#include "phx/slideoutput/SlideSheet.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "framework/FrameworkIds.h"
#include "phx/controls/TabPages.h"
#include "phx/core/base/HelpContext.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/slideoutput/SlidePages.h"
#include "phx/slideoutput/SlideTitlePage.h"
#include "phx/windows/PhxWind.h"
#include "platform/classlib/TApplication.h"

namespace {

int gRememberedTab = 0;
constexpr DWORD kTopics[] = {9003, 9006, 9007, 9008, 9158};
constexpr DWORD kMovieTopics[] = {9431, 9432, 9433, 9434};

}  // namespace

// ---- PhxSlidePage --------------------------------------------------------------------

PhxSlidePage::PhxSlidePage(PhxSlideSheet* sheet, int resId, SlideSettings* settings, int mode)
    : TWindow(sheet, nullptr, nullptr), PhxDialogBase(resId, sheet), sheet_(sheet), settings_(settings), mode_(mode) {
  SetOptions(0);
}

void PhxSlidePage::SetupWindow() {
  PhxDialogBase::SetupWindow();
  LoadSettings();
}

bool PhxSlidePage::Checked(int id) const { return ::IsDlgButtonChecked(GetHandle(), id) == BST_CHECKED; }
void PhxSlidePage::Check(int id, bool on) { ::CheckDlgButton(GetHandle(), id, on ? BST_CHECKED : BST_UNCHECKED); }
void PhxSlidePage::Enable(int id, bool on) { ::EnableWindow(Item(id), on); }

// ---- PhxSlideSheet -------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxSlideSheet, PhxDialogBase)
  EV_COMMAND(IDC_SHEET_SHOW, CmShow),
  EV_COMMAND(IDC_SHEET_REMEMBER, CmRemember),
  EV_COMMAND(kCmdDialogHelp, CmHelp),
END_RESPONSE_TABLE;

int PhxSlideSheet::RememberedTab() { return gRememberedTab; }
void PhxSlideSheet::SetRememberedTab(int index) { gRememberedTab = index; }

PhxSlideSheet::PhxSlideSheet(TWindow* parent, PhxWind& albumWindow, int mode)
    : TWindow(parent, nullptr, nullptr), PhxDialogBase(IDD_SLIDE_SHEET, parent), album_(albumWindow), mode_(mode) {
  LoadDefaultSlideSettings(settings_);
  LoadDefaultTitleRecords(titles_);
  PhxCategory* album = albumWindow.Album();
  std::memcpy(&settings_, &album->Slide(), sizeof settings_);
  std::memcpy(titles_, album->Titles(), sizeof titles_);
  pages_.push_back(new SldViewPage(this, &settings_, mode));
  pages_.push_back(new SldBgPage(this, &settings_, mode));
  pages_.push_back(new SldEffectPage(this, &settings_, mode, &albumWindow));
  pages_.push_back(new SldSoundPage(this, &settings_, mode));
  if (mode != kSheetForMovie) pages_.push_back(new SldTitlePage(this, &settings_, titles_, mode));
}

PhxSlideSheet::~PhxSlideSheet() = default;

DWORD PhxSlideSheet::HelpTopic(int index) const {
  if (index < 0 || index >= PageCount()) return 0;
  return mode_ == kSheetForMovie ? kMovieTopics[index] : kTopics[index];
}

void PhxSlideSheet::SetupWindow() {
  PhxDialogBase::SetupWindow();
  if (mode_ == kSheetForMovie && gRememberedTab == 4) gRememberedTab = 0;
  current_ = std::clamp(gRememberedTab, 0, PageCount() - 1);
  HWND tab = ::GetDlgItem(GetHandle(), IDC_SHEET_TAB);
  RECT place;
  ::GetWindowRect(::GetDlgItem(GetHandle(), IDC_SHEET_PLACE), &place);
  ::MapWindowPoints(nullptr, GetHandle(), (POINT*)&place, 2);
  int widest = 0, tallest = 0;
  for (int i = 0; i < PageCount(); ++i) {
    if (!pages_[i]->GetHandle()) pages_[i]->Create();
    const SIZE size = AddPageTab(tab, i, pages_[i]->GetHandle(), place, HWND_TOP);
    widest = std::max(widest, (int)size.cx);
    tallest = std::max(tallest, (int)size.cy);
    ShowPage(i, i == current_);
  }
  ::SendMessageA(tab, TCM_SETCURSEL, current_, 0);
  const int dx = widest - (place.right - place.left), dy = tallest - (place.bottom - place.top);
  auto grow = [&](HWND w, bool move) {
    RECT r;
    ::GetWindowRect(w, &r);
    if (w != GetHandle()) ::MapWindowPoints(nullptr, GetHandle(), (POINT*)&r, 2);
    if (move)
      ::SetWindowPos(w, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else
      ::SetWindowPos(w, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy, SWP_NOMOVE | SWP_NOZORDER);
  };
  grow(tab, false);
  for (int id : {(int)IDC_SHEET_SHOW, IDOK, IDCANCEL, (int)IDC_SHEET_REMEMBER, (int)kCmdDialogHelp})
    grow(::GetDlgItem(GetHandle(), id), true);
  grow(GetHandle(), false);
  if (mode_ != kSheetFromAlbum) {
    for (int id : {IDC_SHEET_SHOW, IDC_SHEET_REMEMBER}) {
      ::EnableWindow(::GetDlgItem(GetHandle(), id), FALSE);
      ::ShowWindow(::GetDlgItem(GetHandle(), id), SW_HIDE);
    }
  }
  MoveTo(0x40000000, 0x40000000);
}

void PhxSlideSheet::ShowPage(int index, bool show) {
  HWND page = pages_[index]->GetHandle();
  ::EnableWindow(page, show);
  ::ShowWindow(page, show ? SW_SHOW : SW_HIDE);
  if (show) current_ = index;
}

LRESULT PhxSlideSheet::EvNotify(UINT id, NMHDR& nm) {
  if (id == IDC_SHEET_TAB && nm.code == TCN_SELCHANGING) return pages_[current_]->CanLeave() ? FALSE : TRUE;
  if (id == IDC_SHEET_TAB && nm.code == TCN_SELCHANGE) {
    const int selected = (int)::SendMessageA(nm.hwndFrom, TCM_GETCURSEL, 0, 0);
    if (selected >= 0 && selected < PageCount() && selected != current_) {
      pages_[current_]->StoreSettings();
      ShowPage(current_, false);
      ShowPage(selected, true);
      pages_[selected]->LoadSettings();
      ::SetFocus(nm.hwndFrom);
    }
    return 0;
  }
  return PhxDialogBase::EvNotify(id, nm);
}

void PhxSlideSheet::CmOk() {
  if (!pages_[current_]->CanLeave()) return;
  PhxDialogBase::CmOk();
}

void PhxSlideSheet::CmShow() {
  if (!pages_[current_]->CanLeave()) return;
  show_ = true;
  PhxDialogBase::CmOk();
}

void PhxSlideSheet::CloseWindow(int retVal) {
  if (retVal == IDOK) {
    if (!CanClose()) return;
    for (PhxSlidePage* page : pages_) page->StoreSettings();
    gRememberedTab = current_;
    ShutDownWindow(retVal);
    return;
  }
  PhxDialogBase::CloseWindow(retVal);
}

void PhxSlideSheet::CmRemember() {
  if (!AskYesNoResFor(GetHandle(), MB_YESNO | MB_ICONQUESTION, kMsgRememberAsDefaults)) return;
  if (!pages_[current_]->CanLeave()) return;
  for (PhxSlidePage* page : pages_) page->StoreSettings();
  std::memcpy(&GetDefaultSlideSettings(), &settings_, sizeof settings_);
  StoreDefaultTitleRecords(titles_);
}

void PhxSlideSheet::CmHelp() {
  const DWORD topic = HelpTopic(current_);
  if (!topic || HelpContext::HelpPath().empty()) return;
  HelpContext(topic, nullptr).ShowTopic(GetHandle());
  helpShown_[current_] = true;
}

void PhxSlideSheet::CleanupWindow() {
  for (int i = 0; i < PageCount(); ++i) {
    if (helpShown_[i]) HelpContext(HelpTopic(i), nullptr).Quit(GetHandle());
    helpShown_[i] = false;
  }
  PhxDialogBase::CleanupWindow();
}

int RunSlideSettings(PhxWind& albumWindow, TWindow* owner, int mode) {
  PhxCategory* album = albumWindow.Album();
  if (!album) return 0;
  if (!owner) {
    TApplication* app = TApplication::Current();
    owner = app ? app->GetMainWindow() : nullptr;
  }
  HWND ownerHandle = owner ? owner->GetHandle() : nullptr;
  try {
    PhxSlideSheet sheet(owner, albumWindow, mode);
    if (sheet.Execute() != IDOK) return 0;
    std::memcpy(&album->Slide(), &sheet.Settings(), sizeof(SlideSettings));
    std::memcpy(album->Titles(), sheet.Titles(), sizeof(SlideTitleRecord) * kSlideTitleCount);
    album->SetChanged();
    return sheet.ShowRequested() ? -1 : 1;
  } catch (...) {
    ShowCaughtException(ownerHandle);
  }
  return 0;
}
