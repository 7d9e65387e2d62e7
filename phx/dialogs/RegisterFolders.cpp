// The registration dialog on the window thread: set-up, layout, the buttons' states, the
// result list and the answers to the two workers (see RegisterWorkers.cpp for their
// threads).
#include "phx/dialogs/RegisterFolders.h"

#include <commctrl.h>

#include <cstring>
#include <exception>

#include "phx/controls/Progress.h"
#include "phx/core/catalog/EntryWorkers.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/dialogs/FolderDialogs.h"
#include "phx/dialogs/RegisterWorkers.h"
#include "platform/Scoped.h"
#include "platform/classlib/TModule.h"
#include "platform/classlib/TXOwl.h"

namespace {

// The path the field shows next time, and whether it still starts at the program folder.
char gLastPath[260];
// SetFolder alone clears this, and ResetProcessState sets it again. While it is true,
// FPathEdit::SetupWindow fills the path anew from the program folder at each opening.
bool gStartAtProgramFolder = true;

// Preset mode: how far the buttons and the list move once the input controls are hidden.
constexpr int kPresetRaise = 54;
// The list's top goes up by 54 and its height grows by 70, so its lower edge ends 16 further down.
constexpr int kPresetGrow = 70;

constexpr int kLvsExHeaderDragDrop = 0x10;
constexpr int kLvsExFullRowSelect = 0x20;

}  // namespace

// IDOK starts the search rather than closing the dialog, and IDCANCEL goes through CmEnd, so Esc
// first stops a running worker. The workers report their end as commands too, which brings the
// clean-up onto the window thread.
DEFINE_RESPONSE_TABLE1(FDialog, PhxSizableDialog)
  EV_COMMAND(IDC_RF_BROWSE, CmBrowse),
  EV_COMMAND(IDC_RF_SEARCH, CmSearch),
  EV_COMMAND(IDOK, CmSearch),
  EV_COMMAND(IDC_RF_REGISTER, CmRegister),
  EV_COMMAND(IDC_RF_END, CmEnd),
  EV_COMMAND(IDCANCEL, CmEnd),
  EV_COMMAND(IDC_RF_STOP_SEARCH, CmStopSearch),
  EV_COMMAND(IDC_RF_STOP_REGISTER, CmStopRegister),
  EV_COMMAND(CM_RF_SEARCH_DONE, CmSearchDone),
  EV_COMMAND(CM_RF_REGISTER_DONE, CmRegisterDone),
  EV_COMMAND(CM_RF_FOCUS, CmFocus),
  EV_NOTIFY(IDC_RF_LIST, LVN_DELETEALLITEMS, LvnDeleteAllItems),
  EV_NOTIFY(IDC_RF_LIST, LVN_COLUMNCLICK, LvnColumnClick),
  EV_NOTIFY(IDC_RF_LIST, LVN_ITEMCHANGED, LvnItemChanged),
  EV_NOTIFY(IDC_RF_LIST, LVN_ITEMCHANGING, LvnItemChanging),
  EV_WM_CLOSE,
  EV_MESSAGE(kOfferEntryMessage, EvOffer),
  EV_REGISTERED(regtext::kRequestMessage, EvRequestCategory),
END_RESPONSE_TABLE;

// ---- FPathEdit ---------------------------------------------------------------------------

void FPathEdit::SetupWindow() {
  TEdit::SetupWindow();
  if (gStartAtProgramFolder) {
    std::memset(gLastPath, 0, sizeof gLastPath);
    const std::string folder = GetProgramFolder();
    char* part = nullptr;
    // A result as large as the buffer or larger is the size that would have been needed, so the
    // path did not fit and the field starts empty.
    if (::GetFullPathNameA(folder.c_str(), sizeof gLastPath, gLastPath, &part) >= sizeof gLastPath) gLastPath[0] = 0;
    if (CountChar(gLastPath, '\\') >= 2) RemoveBackslash(gLastPath);
  }
  SetWindowText(gLastPath);
}

// The text is saved first, while the edit window can still be read.
void FPathEdit::CleanupWindow() {
  ::GetWindowTextA(GetHandle(), gLastPath, sizeof gLastPath);
  TEdit::CleanupWindow();
}

// ---- FListView::Sorter --------------------------------------------------------------------

int FListView::Sorter::Compare(LPARAM item1, LPARAM item2, LPARAM) const {
  const Data* a = reinterpret_cast<const Data*>(item1);
  const Data* b = reinterpret_cast<const Data*>(item2);
  if (!a || !b) return 0;
  if (key_ & 0x8000) std::swap(a, b);
  // Compares instead of subtracting, so that large values of opposite sign can't overflow.
  auto number = [](int32_t x, int32_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
  switch (key_ & 0x7FFF) {
    case 1: return std::strcmp(a->name.c_str(), b->name.c_str());
    case 2: return std::strcmp(a->folder.c_str(), b->folder.c_str());
    case 3: return number(a->kind, b->kind);
    case 4: return number(a->count, b->count);
    case 5: return number(a->notRegistered, b->notRegistered);
    default: return 0;
  }
}

// ---- FDialog ------------------------------------------------------------------------------

FDialog::FDialog(const RegistrationHost& host, TWindow* parent)
    : TWindow(parent, nullptr, nullptr),
      PhxSizableDialog(IDD_REGISTER_FOLDERS, parent, true),
      host_(host),
      list_(new FListView(this, IDC_RF_LIST)),
      pathEdit_(new FPathEdit(this, IDC_RF_PATH)),
      inputLock_(new PhxInputLock) {}

// AbandonWorkers and Destroy set these pointers to null after deleting them, so an ordinary end
// leaves nothing to delete twice.
FDialog::~FDialog() {
  delete finder_;
  delete inserter_;
  delete inputLock_;
}

void FDialog::ResetProcessState() {
  std::memset(gLastPath, 0, sizeof gLastPath);
  gStartAtProgramFolder = true;
}

// Must be called before the dialog is executed: the path field and SetupWindow read these values
// once, while the windows are set up. A path longer than 259 characters is cut, and the cleared
// buffer keeps the terminator.
void FDialog::SetFolder(const char* path, int32_t choices) {
  presetMode_ = 1;
  presetChoices_ = choices;
  std::memset(gLastPath, 0, sizeof gLastPath);
  if (path) std::strncpy(gLastPath, path, sizeof gLastPath - 1);
  gStartAtProgramFolder = false;
}

std::string FDialog::MessageText() const {
  HWND bar = Sizing().MessageBar();
  if (!bar) return {};
  char text[600] = {};
  const LRESULT length = ::SendMessageA(bar, SB_GETTEXTLENGTHA, 0, 0);
  // SB_GETTEXTA takes no buffer size, so a text that would not fit is given up before it is
  // fetched.
  if (LOWORD(length) >= sizeof text) return {};
  ::SendMessageA(bar, SB_GETTEXTA, 0, (LPARAM)text);
  return text;
}

// Builds the icon from a bitmap by way of a one-image list, with light grey as the transparent
// colour. The image list copies the pixels, so the bitmap can go at the end of the inner block. A
// list that can't be made and an image that can't be added both leave added at -1.
void FDialog::MakeIcon() {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  int added = -1;
  {
    ScopedGdiObject<HBITMAP> bitmap(
        (HBITMAP)::LoadImageA(instance, MAKEINTRESOURCEA(IDB_RF_ICON), IMAGE_BITMAP, 0, 0, 0));
    if (!bitmap) throw PhxException(kMsgReadFailed);
    BITMAP bm{};
    ::GetObjectA(bitmap.Get(), sizeof bm, &bm);
    iconList_.Reset(ImageList_Create(bm.bmWidth, bm.bmHeight, ILC_MASK | ILC_COLOR24, 1, 0));
    if (iconList_) added = ImageList_AddMasked(iconList_.Get(), bitmap.Get(), RGB(192, 192, 192));
  }
  if (added < 0) throw PhxException(kMsgNoMemory);
  ImageList_SetBkColor(iconList_.Get(), CLR_NONE);
  icon_.Reset(ImageList_GetIcon(iconList_.Get(), 0, ILD_TRANSPARENT));
  if (!icon_) throw PhxException(kMsgNoMemory);
  SendDlgItemMessage(IDC_RF_ICON, STM_SETICON, (WPARAM)icon_.Get());
}

void FDialog::SetupWindow() {
  PhxSizableDialog::SetupWindow();
  try {
    MakeIcon();
  } catch (...) {
    ShowCaughtException(GetHandle());
  }
  if (!icon_) {
    iconList_.Reset();
    // Posted and not sent, so the dialog closes from its message loop after set-up has returned.
    PostMessage(WM_CLOSE);
    return;
  }

  RECT client{};
  ::GetClientRect(list_->GetHandle(), &client);
  const int w = client.right;
  // The width is split into 24 parts: 10, 5 and 3 for the last three columns, the rest for the
  // name. A width of 250 gives a = 10 and columns of 70, 100, 50 and 30, so the name column takes
  // up the rounding.
  const int a = w / 24;
  const bool old = IsCommonControlsBefore470();
  const TListWindow2::Column columns[] = {{regtext::kColumnName, w - 18 * a, LVCFMT_LEFT},
                                          {regtext::kColumnFolder, 10 * a, LVCFMT_LEFT},
                                          {regtext::kColumnKind, 5 * a, LVCFMT_LEFT},
                                          {regtext::kColumnCount, 3 * a, LVCFMT_RIGHT}};
  list_->InsertColumns(columns, 4, old);
  list_->AddRowStyles(kLvsExHeaderDragDrop | kLvsExFullRowSelect, old);

  ::EnableWindow(GetDlgItem(IDC_RF_REGISTER), FALSE);
  ShowOnly(IDC_RF_END);
  SetGuideText();

  if (presetMode_) {
    SetCaption(regtext::kPresetCaption);
    for (int id : {IDC_RF_SEARCH, IDC_RF_REGISTER, IDC_RF_END, IDC_RF_STOP_SEARCH, IDC_RF_PLACE_LABEL, IDC_RF_PATH,
                   IDC_RF_BROWSE, IDC_RF_RESULT_LABEL, IDC_RF_GUIDE, IDC_RF_ICON}) {
      ::ShowWindow(GetDlgItem(id), SW_HIDE);
      ::EnableWindow(GetDlgItem(id), FALSE);
    }
    ::ShowWindow(GetDlgItem(IDC_RF_STOP_REGISTER), SW_SHOW);
    ::EnableWindow(GetDlgItem(IDC_RF_STOP_REGISTER), FALSE);
    MoveControl(IDC_RF_STOP_REGISTER, 0, -kPresetRaise, 0, 0);
    MoveControl(IDC_RF_HELP, 0, -kPresetRaise, 0, 0);
    MoveControl(IDC_RF_LIST, 0, -kPresetRaise, 0, kPresetGrow);
    // The path field is hidden but still holds the preset folder, and the search reads it from
    // there.
    CmSearch();
  }
}

// Shows one of the three buttons that share a place (showing enables, hiding disables).
void FDialog::ShowOnly(int buttonId) {
  for (int id : {IDC_RF_END, IDC_RF_STOP_SEARCH, IDC_RF_STOP_REGISTER}) {
    HWND button = GetDlgItem(id);
    ::ShowWindow(button, id == buttonId ? SW_SHOW : SW_HIDE);
    ::EnableWindow(button, id == buttonId);
  }
}

void FDialog::EnableRegisterBySelection() {
  ::EnableWindow(GetDlgItem(IDC_RF_REGISTER), list_->GetSelCount() > 0);
}

void FDialog::SetGuideText() {
  const unsigned id = list_->GetItemCount() > 0 ? IDS_RF_GUIDE_ITEMS : IDS_RF_GUIDE_EMPTY;
  ::SetWindowTextA(GetDlgItem(IDC_RF_GUIDE), LoadMessageText(id).c_str());
  FitGuideText();
}

// The guide text gets the height its words need; the list gives or takes the difference.
void FDialog::FitGuideText() {
  HWND guide = GetDlgItem(IDC_RF_GUIDE);
  if (!guide) return;
  char text[513] = {};
  ::GetWindowTextA(guide, text, sizeof text);
  // A space stands for an empty text, so that there is still a line to measure.
  if (!text[0]) std::strcpy(text, " ");
  RECT client{};
  ::GetClientRect(guide, &client);
  RECT needed = client;
  ScopedGetDC dc(guide);
  // A fresh device context has the system font, so the control's own font is selected to get the
  // true line breaks. The old font goes back before the context is released.
  HGDIOBJ old = ::SelectObject(dc.Get(), (HGDIOBJ)::SendMessageA(guide, WM_GETFONT, 0, 0));
  ::DrawTextA(dc.Get(), text, -1, &needed, DT_CALCRECT | DT_WORDBREAK);
  ::SelectObject(dc.Get(), old);
  // A guide 40 high whose text needs 26 gives c = 14: the list grows by 14, and the guide moves
  // down and shrinks by 14, so its lower edge stays put. A text that needs more room makes c
  // negative and takes the height from the list.
  const int c = client.bottom - needed.bottom;
  if (c == 0) return;
  MoveControl(IDC_RF_LIST, 0, 0, 0, c);
  MoveControl(IDC_RF_GUIDE, 0, c, 0, -c);
  MoveControl(IDC_RF_ICON, 0, c, 0, 0);
  ::InvalidateRect(GetHandle(), nullptr, TRUE);
}

void FDialog::LayoutControls(int dx, int dy) {
  for (int id : {IDC_RF_SEARCH, IDC_RF_END, IDC_RF_STOP_SEARCH, IDC_RF_STOP_REGISTER, IDC_RF_HELP, IDC_RF_REGISTER,
                 IDC_RF_BROWSE})
    MoveControl(id, dx, 0, 0, 0);
  MoveControl(IDC_RF_PATH, 0, 0, dx, 0);
  MoveControl(IDC_RF_LIST, 0, 0, dx, dy);
  MoveControl(IDC_RF_GUIDE, 0, dy, dx, 0);
  MoveControl(IDC_RF_ICON, 0, dy, 0, 0);
  // The new width may wrap the guide text differently, so its height is fitted after all the
  // moves.
  FitGuideText();
}

// ---- entries found by the search ----------------------------------------------------------

LRESULT FDialog::EvOffer(WPARAM wp, LPARAM) {
  // The pointer belongs to the search worker and is used only during this call. The answer is 1 if
  // a row was added, and an exception is turned into 0 so that it does not leave the window
  // procedure.
  const OfferedEntry* offer = reinterpret_cast<const OfferedEntry*>(wp);
  if (!offer) return 0;
  try {
    return OfferEntry(offer->path, offer->kind, offer->count) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// Adds a row for an entry that is not yet registered. Once InsertItem succeeds, the record belongs
// to the row and is freed in LvnDeleteAllItems; on the earlier ways out it is deleted here.
bool FDialog::OfferEntry(const std::string& path, int32_t kind, int32_t count) {
  auto* data = new FListView::Sorter::Data;
  data->folder = GetFolderOf(path.c_str());
  data->name = GetFileNameOf(path.c_str());
  data->kind = kind;
  data->count = count;
  // Without a callback to ask, every entry counts as not registered and is listed.
  data->notRegistered = !(host_.isShownAlbum && host_.isShownAlbum(path.c_str()));
  if (!data->notRegistered) {
    delete data;
    return false;
  }
  const int index = list_->InsertItem(" ", -1, reinterpret_cast<LPARAM>(data));
  if (index < 0) {
    delete data;
    return false;
  }
  list_->SetItemText(index, 0, data->name.c_str());
  list_->SetItemText(index, 1, data->folder.c_str());
  list_->SetItemText(index, 2, kind == 0 ? regtext::kKindFolder : regtext::kKindParts);
  list_->SetItemText(index, 3, count > 0 ? std::to_string(count).c_str() : " ");
  list_->EnsureVisible(index);
  return true;
}

// ---- commands -----------------------------------------------------------------------------

void FDialog::CmSearch() {
  if (inserter_) return;
  if (finder_) {
    // A search asked for during a search stops the running one and leaves this command as its
    // follow-up. CmSearchDone then posts it, and the new search starts with no finder in the way.
    StopWorker(finder_, true, WM_COMMAND, IDC_RF_SEARCH, 0);
    return;
  }
  try {
    char text[260] = {};
    ::GetWindowTextA(pathEdit_->GetHandle(), text, sizeof text);
    // An empty field means the current folder.
    if (!text[0]) std::strcpy(text, ".");
    char full[260] = {};
    char* part = nullptr;
    const DWORD n = ::GetFullPathNameA(text, sizeof full, full, &part);
    // GetFullPathNameA gives 0 on failure and the needed size when the buffer is too small; either
    // way the start is left empty.
    const std::string start = (n > 0 && n < sizeof full) ? full : "";
    finder_ = new Finder(this, start, presetMode_ ? presetChoices_ : 3, host_.formats);
    if (!presetMode_) {
      ShowOnly(IDC_RF_STOP_SEARCH);
      ::EnableWindow(GetDlgItem(IDC_RF_REGISTER), FALSE);
    }
    // The old rows go before the thread starts, so they can't mix with new offers. finder_ is
    // already set, which keeps the register button off while the rows change.
    list_->DeleteAllItems();
    finder_->Start();
    SetMessage(regtext::kSearching);
  } catch (...) {
    SetMessage(LoadMessageText(IDS_RF_SEARCH_FAILED).c_str());
    delete finder_;
    finder_ = nullptr;
  }
}

void FDialog::CmRegister() {
  if (finder_ || inserter_) return;
  try {
    ShowOnly(IDC_RF_STOP_REGISTER);
    ::EnableWindow(GetDlgItem(IDC_RF_REGISTER), FALSE);
    ::EnableWindow(GetDlgItem(IDC_RF_SEARCH), FALSE);
    ::SetFocus(list_->GetHandle());
    // From here LvnItemChanging refuses changes, so the rows chosen at the start stay chosen until
    // CmRegisterDone. A selection made by the program must therefore come before this call.
    list_->selectionChangesAllowed = 0;
    const UINT message = ::RegisterWindowMessageA(regtext::kRequestMessage);
    if (message) {
      // The folders are read from the list here on the window thread, before the insertion worker
      // starts.
      ahead_ = std::make_unique<EntriesAhead>(FoldersToRegister());
      inserter_ = new Inserter(this, message);
      inserter_->Start();
    }
  } catch (...) {
    SetMessage(LoadMessageText(IDS_RF_REGISTER_FAILED).c_str());
    delete inserter_;
    inserter_ = nullptr;
    ahead_.reset();
  }
}

std::vector<std::string> FDialog::FoldersToRegister() const {
  std::vector<std::string> folders;
  const int count = list_->GetItemCount();
  for (int i = 0; i < count; ++i) {
    // The second parameter is a mask: the list answers with the selected bit alone.
    if (!(list_->SendMessage(LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    const auto* data = reinterpret_cast<const FListView::Sorter::Data*>(list_->GetItemData(i));
    if (data && data->kind == 0 && data->notRegistered) folders.push_back(WithoutBackslash(data->Path()));
  }
  return folders;
}

// With a worker running this only asks it to stop and the dialog stays open; it closes when used
// with no worker at work.
void FDialog::CmEnd() {
  if (finder_)
    StopWorker(finder_, false);
  else if (inserter_)
    StopWorker(inserter_, false);
  else
    PhxSizableDialog::CmCancel();
}

void FDialog::CmStopSearch() {
  if (finder_) StopWorker(finder_, false);
}

void FDialog::CmStopRegister() {
  if (inserter_) StopWorker(inserter_, false);
}

void FDialog::EvClose() {
  if (finder_)
    StopWorker(finder_, true, WM_CLOSE, 0, 0);
  else if (inserter_)
    StopWorker(inserter_, true, WM_CLOSE, 0, 0);
  else
    PhxSizableDialog::EvClose();
}

void FDialog::CmBrowse() {
  char path[MAX_PATH] = {};
  if (BrowseForFolder(path, LoadMessageText(IDS_RF_BROWSE_TITLE).c_str(), GetHandle(), nullptr, false))
    ::SetWindowTextA(pathEdit_->GetHandle(), path);
}

// A control of the dialog that holds the mouse capture is being pressed (the stop button,
// say, while the next entry is handed over): the focus stays with it, since taking it away
// would drop the press; a later focus command moves it.
void FDialog::CmFocus() {
  if (::GetFocus() == GetHandle()) return;
  if (HWND pressed = ::GetCapture(); pressed && ::IsChild(GetHandle(), pressed)) return;
  ::SetFocus(GetHandle());
  ::SetFocus(list_->GetHandle());
}

// The follow-up is stored before the stop is asked for, so it is in place when the completion
// command arrives. If the thread has already finished, that command still finds it.
void FDialog::StopWorker(Worker* worker, bool withFollowUp, UINT message, WPARAM wp, LPARAM lp) {
  if (withFollowUp)
    worker->followUp = {1, message, (uint32_t)wp, (uint32_t)lp};
  else
    worker->followUp = {};
  DWORD code = 0;
  if (::GetExitCodeThread(worker->thread.Get(), &code) && code == STILL_ACTIVE) {
    // ResumeThread returns the suspend count from before the call. A thread suspended twice gives
    // 2, then 1, and then runs, so that it can see the stop request. A failure gives -1 and ends
    // the loop too.
    while ((int)::ResumeThread(worker->thread.Get()) > 1) {
    }
    worker->RequestStop();
    SetMessage(LoadMessageText((unsigned)worker->stopTextId).c_str());
  }
}

// Called once the worker has posted its completion, so it no longer needs this thread.
void FDialog::EndWorker(Worker*& worker) {
  DWORD code = 0;
  if (::GetExitCodeThread(worker->thread.Get(), &code) && code == STILL_ACTIVE)
    ::WaitForSingleObject(worker->thread.Get(), INFINITE);
  delete worker;
  worker = nullptr;
}

// A completion that arrives after the worker was dropped is ignored.
void FDialog::CmSearchDone() {
  if (!finder_) return;
  // Copied out first, because EndWorker deletes the worker that holds it.
  const Worker::FollowUp followUp = finder_->followUp;
  Worker* worker = finder_;
  EndWorker(worker);
  finder_ = nullptr;
  ShowOnly(IDC_RF_END);
  EnableRegisterBySelection();
  SetGuideText();
  // Posted, so the follow-up is handled only after this function has finished.
  if (followUp.present) PostMessage(followUp.message, followUp.wParam, followUp.lParam);
  if (presetMode_) {
    // The list refuses the focus for all items at once: select all, focus the first.
    LVITEMA state{};
    state.stateMask = state.state = LVIS_SELECTED;
    list_->SendMessage(LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&state);
    state.stateMask = state.state = LVIS_FOCUSED;
    list_->SendMessage(LVM_SETITEMSTATE, 0, (LPARAM)&state);
    // The selection is made before this call, since CmRegister freezes it. If a WM_CLOSE was
    // posted above, it finds the insertion worker running and stops it in turn.
    CmRegister();
  }
}

void FDialog::CmRegisterDone() {
  if (!inserter_) return;
  const Worker::FollowUp followUp = inserter_->followUp;
  Worker* worker = inserter_;
  EndWorker(worker);
  inserter_ = nullptr;
  ahead_.reset();
  ShowOnly(IDC_RF_END);
  // Selecting is allowed again only now that no worker depends on the chosen rows.
  list_->selectionChangesAllowed = 1;
  EnableRegisterBySelection();
  ::EnableWindow(GetDlgItem(IDC_RF_SEARCH), TRUE);
  if (followUp.present) PostMessage(followUp.message, followUp.wParam, followUp.lParam);
  // A preset run has no further use for the dialog, so it closes by itself when the registration
  // ends.
  if (presetMode_) PhxSizableDialog::CmCancel();
}

// One entry handed over by the insertion worker. The hand-over event is set however the
// registration ends, or the worker would wait for ever.
LRESULT FDialog::EvRequestCategory(WPARAM wp, LPARAM) {
  // The destructor sets the event on every way out: the early return for a row without a record,
  // an exception, and the normal end.
  struct HandOver {
    HANDLE event;
    ~HandOver() {
      if (event) ::SetEvent(event);
    }
  } handOver{inserter_ ? inserter_->handOverEvent.Get() : nullptr};
  try {
    const int index = (int)wp;
    list_->EnsureVisible(index);
    CmFocus();
    const auto* data = reinterpret_cast<const FListView::Sorter::Data*>(list_->GetItemData(index));
    if (!data) return 0;
    const std::string path = data->Path();
    SetMessage((path + LoadMessageText(IDS_RF_REGISTERING)).c_str());
    if (host_.registerPath) {
      Progress progress(nullptr, 0);
      Progress::SetMessage(path.c_str(), Progress::kRegister);
      host_.registerPath(path.c_str());
    }
  } catch (...) {
    ShowCaughtException(GetHandle());
  }
  return 0;
}

// ---- list notifications -------------------------------------------------------------------

LRESULT FDialog::LvnDeleteAllItems(NMHDR&) {
  // The list does not free what its items point to, so the records are deleted here. Each item's
  // data is set to 0, so later code finds null and not a freed record.
  const int count = list_->GetItemCount();
  for (int i = 0; i < count; ++i) {
    delete reinterpret_cast<FListView::Sorter::Data*>(list_->GetItemData(i));
    list_->SetItemData(i, 0);
  }
  list_->sortKey = 0;
  return TRUE;  // no notice per item: the records are gone already
}

LRESULT FDialog::LvnColumnClick(NMHDR& nm) {
  // The insertion worker names rows by index, so the order must not change while it runs; a search
  // blocks sorting as well.
  if (finder_ || inserter_) return 0;
  const auto& info = reinterpret_cast<const NMLISTVIEW&>(nm);
  const int32_t key = info.iSubItem + 1;
  // A first click on the count column gives key 4, a second one 0x8004, and a third one 4 again,
  // as the stored key then no longer equals the plain one.
  list_->sortKey = (list_->sortKey == key) ? (key | 0x8000) : key;
  list_->SortItems(FListView::Sorter(list_->sortKey));
  return 0;
}

LRESULT FDialog::LvnItemChanged(NMHDR& nm) {
  const auto& info = reinterpret_cast<const NMLISTVIEW&>(nm);
  if (finder_ || inserter_) {
    ::EnableWindow(GetDlgItem(IDC_RF_REGISTER), FALSE);
  } else if ((info.uChanged & LVIF_STATE) && ((info.uOldState ^ info.uNewState) & LVIS_SELECTED)) {
    EnableRegisterBySelection();
  }
  return 0;
}

// TRUE tells the list to refuse the change.
LRESULT FDialog::LvnItemChanging(NMHDR&) { return list_->selectionChangesAllowed == 1 ? FALSE : TRUE; }

// ---- the end of the window -----------------------------------------------------------------

void FDialog::AbandonWorkers() {
  for (Worker* worker : {static_cast<Worker*>(finder_), static_cast<Worker*>(inserter_)}) {
    if (!worker) continue;
    worker->RequestStop();
    // The insertion worker may be waiting for the hand-over, and would never see the stop request
    // without this.
    if (inserter_ == worker) ::SetEvent(inserter_->handOverEvent.Get());
    // The worker may be sending to this thread's windows: answer while waiting.
    const HANDLE thread = worker->thread.Get();
    while (::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
      MSG msg;
      ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      // The worker may have used up the event and be waiting for the next one, so it is set again
      // after each round.
      if (inserter_ == worker) ::SetEvent(inserter_->handOverEvent.Get());
    }
  }
  delete finder_;
  finder_ = nullptr;
  delete inserter_;
  inserter_ = nullptr;
  ahead_.reset();
}

void FDialog::CleanupWindow() {
  // The workers go first because they send to the list. The rows are deleted while the list window
  // can still send the notice that frees their records.
  AbandonWorkers();
  list_->DeleteAllItems();
  PhxSizableDialog::CleanupWindow();
}

void FDialog::Destroy(int retVal) {
  if (GetHandle()) {
    HIMC context = ::ImmGetContext(GetHandle());
    if (context) {
      // Only an input method that is open is switched, and it ends up open again.
      if (::ImmGetOpenStatus(context)) {
        ::ImmSetOpenStatus(context, FALSE);
        ::ImmSetOpenStatus(context, TRUE);
      }
      ::ImmReleaseContext(GetHandle(), context);
    }
  }
  delete inputLock_;
  // Set to null so that the destructor does not delete the lock again.
  inputLock_ = nullptr;
  icon_.Reset();
  iconList_.Reset();
  PhxSizableDialog::Destroy(retVal);
}

// ---- entries ------------------------------------------------------------------------------

namespace {

// The monitoring lock is made first and so lasts until the dialog has been deleted. A null folder
// means the ordinary dialog, while any other, even an empty one, turns on preset mode.
void RunDialog(const RegistrationHost& host, const char* folder, int32_t choices) {
  PhxMonitoringLock monitoring;
  FDialog* dialog = nullptr;
  try {
    dialog = new FDialog(host);
    if (folder) dialog->SetFolder(folder, choices);
    dialog->Execute();
  } catch (...) {
    ShowCaughtException();
  }
  delete dialog;
}

}  // namespace

void RunRegisterFolders(const RegistrationHost& host) { RunDialog(host, nullptr, 0); }

void RunRegisterFoldersPreset(const RegistrationHost& host, const char* folder, int32_t choices) {
  // An empty string keeps preset mode on when no folder is given. The path field is then empty,
  // and CmSearch starts from the current folder.
  RunDialog(host, folder ? folder : "", choices);
}
