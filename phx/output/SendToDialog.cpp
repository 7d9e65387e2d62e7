/*
 * Lets the user pick a send target and the form the photos go in, then has them prepared,
 * confirmed and delivered. A command runs SendToDialog; on OK, CmOk fixes method_ and chosen_, and
 * only then may SendMarked or SendOne pass them through Send to a SendFiles object. Confirm calls
 * back into RunSendConfirmDialog, whose button id travels up as the result: kSendChooseAgain makes
 * the command open the dialog afresh, other answers end it. The last method and target caption
 * live in file-wide variables, so they outlast each dialog.
 */
#include "phx/output/SendToDialog.h"

#include <commctrl.h>

#include <cstdio>

#include "phx/core/base/CancelKeyWatch.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/output/SendFiles.h"
#include "phx/windows/PhxPane.h"
#include "platform/classlib/TApplication.h"

namespace {

constexpr unsigned kStrMailCaption = 16007;       // "メール送信(Marivex)"
constexpr unsigned kStrOtherMailCaption = 16008;  // "Netscape Messenger"
constexpr unsigned kStrConfirm = 16005;
constexpr unsigned kStrNoTarget = 16015;          // "送信先がないため、送りませんでした。"
// This table and kMethodTexts are indexed by the method value, so both must keep the same order;
// index 0 is the list picture.
constexpr int kMethodIds[4] = {kSendList, kSendOriginals, kSendSmall, kSendLarge};
constexpr unsigned kMethodTexts[4] = {16003, 16002, 16000, 16001};

// What the user chose last, for the program run.
int gLastMethod = 0;
// The caption is kept rather than a row number because each dialog collects its targets anew.
std::string gLastCaption;
std::string gMailCaptions[2];

std::string RowText(HWND list, int row) {
  char text[MAX_PATH * 2] = {};
  // LVM_GETITEMTEXT takes the row from wParam and needs no mask, so only the column and the buffer
  // are filled in.
  LVITEMA item{};
  item.iSubItem = 0;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendMessageA(list, LVM_GETITEMTEXTA, row, LPARAM(&item));
  return text;
}

// Asks whether to send, given the number of files and their size in KB. Execute gives back the id
// of the button pressed.
class SendConfirmDialog : public PhxDialogBase {
 public:
  SendConfirmDialog(TWindow* parent, int count, uint32_t kilobytes, int mode)
      : TWindow(parent, nullptr, nullptr), PhxDialogBase(kSendConfirmDialog, parent), count_(count),
        kilobytes_(kilobytes), mode_(mode) {}

  void SetupWindow() override {
    PhxDialogBase::SetupWindow();
    // The message text is itself the printf format: it must take an int and then a string, in that
    // order.
    const std::string format = LoadMessageText(kStrConfirm);
    char text[1024] = {};
    std::snprintf(text, sizeof text, format.c_str(), count_, FormatThousands(kilobytes_).c_str());
    ::SetDlgItemTextA(GetHandle(), kSendConfirmText, text);
    // Only mode 1 offers the reselect button.
    if (mode_ != 1) CenterButtons();
  }

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
      const int id = LOWORD(wp);
      // Each of these buttons closes the dialog with its own id, which RunSendConfirmDialog then
      // reads as the answer.
      if (id == IDYES || id == IDNO || id == kSendChooseAgain || id == kSendReselect) {
        CloseWindow(id);
        return TRUE;
      }
    }
    return PhxDialogBase::DialogFunction(msg, wp, lp);
  }

 private:
  // Without 再選択 the three buttons left stand in the middle, their gaps kept.
  void CenterButtons() {
    HWND self = GetHandle();
    HWND reselect = ::GetDlgItem(self, kSendReselect);
    ::EnableWindow(reselect, FALSE);
    ::ShowWindow(reselect, SW_HIDE);
    // Window rectangles come in screen coordinates, so they are mapped into the dialog's own
    // before being compared with the client width.
    RECT client, first, last;
    ::GetClientRect(self, &client);
    ::GetWindowRect(::GetDlgItem(self, IDYES), &first);
    ::GetWindowRect(::GetDlgItem(self, kSendChooseAgain), &last);
    ::MapWindowPoints(nullptr, self, reinterpret_cast<POINT*>(&first), 2);
    ::MapWindowPoints(nullptr, self, reinterpret_cast<POINT*>(&last), 2);
    // Evens out the margins on both sides. With a client width of 300, first.left 10 and
    // last.right 210, the shift is (300 - 210 - 10) / 2 = 40, which leaves 50 on either side.
    const int shift = (client.right - last.right - first.left) / 2;
    for (int id : {int(IDYES), int(IDNO), int(kSendChooseAgain)}) {
      HWND b = ::GetDlgItem(self, id);
      RECT r;
      ::GetWindowRect(b, &r);
      ::MapWindowPoints(nullptr, self, reinterpret_cast<POINT*>(&r), 2);
      ::SetWindowPos(b, nullptr, r.left + shift, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  int count_;
  uint32_t kilobytes_;
  int mode_;
};

TWindow* MainWindowObject() {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

}  // namespace

// Puts a comma wherever the digits still to come are a multiple of three: 1234567 gets one before
// index 1 (six left) and index 4 (three left), giving 1,234,567. The i > 0 test keeps 300 from
// becoming ,300.
std::string FormatThousands(uint32_t value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void ResetSendChoices() {
  gLastMethod = 0;
  gLastCaption.clear();
}

// ---- the send dialog --------------------------------------------------------------------

SendToDialog::SendToDialog(TWindow* parent, int mode, int method)
    : TWindow(parent, nullptr, nullptr), PhxDialogBase(kSendDialog, parent), mode_(mode), method_(method) {
  // The two mail captions are loaded by the first dialog and shared by later ones; FillTargets
  // compares against them.
  if (gMailCaptions[0].empty()) {
    gMailCaptions[0] = LoadMessageText(kStrMailCaption);
    gMailCaptions[1] = LoadMessageText(kStrOtherMailCaption);
  }
}

// chosen_ points into targets_, so it is good only while this dialog lives and targets_ is left
// unchanged.
SendToDialog::~SendToDialog() {
  FreeSendTargetIcons(targets_);
}

// Small pictures must fit 200 x 200; every other method gets 640 x 480.
void SendToDialog::GetMaxSize(int method, int32_t& width, int32_t& height) {
  width = method == kSendSmallPictures ? 200 : 640;
  height = method == kSendSmallPictures ? 200 : 480;
}

void SendToDialog::FillTargets() {
  targets_ = CollectSendTargets();
  HWND list = ::GetDlgItem(GetHandle(), kSendTargetList);
  icons_.Reset(ImageList_Create(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                ILC_COLOR24 | ILC_MASK, 10, 5));
  HICON blank = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  // Every row has an image of its own number, so an item without an icon gets the plain one.
  for (const SendTarget& t : targets_) ImageList_AddIcon(icons_.Get(), t.smallIcon ? t.smallIcon : blank);
  ::SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(icons_.Get()));
  RECT r;
  ::GetClientRect(list, &r);
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  column.cx = r.right;
  ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, LPARAM(&column));
  int preselect = 0;
  int byLast = -1, byMail = -1, byOtherMail = -1;
  for (size_t i = 0; i < targets_.size(); ++i) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = int(i);
    item.iImage = int(i);
    item.pszText = const_cast<char*>(targets_[i].caption.c_str());
    ::SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&item));
    // With equal captions the last row wins.
    if (targets_[i].caption == gLastCaption) byLast = int(i);
    if (targets_[i].caption == gMailCaptions[0]) byMail = int(i);
    if (targets_[i].caption == gMailCaptions[1]) byOtherMail = int(i);
  }
  // Order of preference: the target used last, the first mail caption, the second, then row 0.
  // With no last target and a mail row at 4, row 4 is selected.
  preselect = byLast >= 0 ? byLast : byMail >= 0 ? byMail : byOtherMail >= 0 ? byOtherMail : 0;
  if (!targets_.empty()) {
    ListView_SetItemState(list, preselect, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, preselect, FALSE);
  }
}

void SendToDialog::HideListMethod() {
  HWND self = GetHandle();
  HWND listButton = ::GetDlgItem(self, kSendList);
  RECT listRect, originals;
  ::GetWindowRect(listButton, &listRect);
  ::GetWindowRect(::GetDlgItem(self, kSendOriginals), &originals);
  // The height freed by the hidden button, taken as the distance between the two bottoms: 120 and
  // 100 give 20. The group, the target list and the dialog shrink by it and the description moves
  // up by it.
  const int d = listRect.bottom - originals.bottom;
  ::EnableWindow(listButton, FALSE);
  ::ShowWindow(listButton, SW_HIDE);
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
  HWND group = ::GetDlgItem(self, kSendMethodGroup);
  RECT g;
  ::GetWindowRect(group, &g);
  ::SetWindowPos(group, nullptr, 0, 0, g.right - g.left, g.bottom - g.top - d, flags | SWP_NOMOVE);
  // The target list beside them keeps its bottom edge inside the shorter dialog.
  HWND list = ::GetDlgItem(self, kSendTargetList);
  RECT l;
  ::GetWindowRect(list, &l);
  ::SetWindowPos(list, nullptr, 0, 0, l.right - l.left, l.bottom - l.top - d, flags | SWP_NOMOVE);
  // This control moves instead of shrinking, so unlike the others its position is needed in dialog
  // coordinates.
  HWND text = ::GetDlgItem(self, kSendDescription);
  RECT t;
  ::GetWindowRect(text, &t);
  ::MapWindowPoints(nullptr, self, reinterpret_cast<POINT*>(&t), 2);
  ::SetWindowPos(text, nullptr, t.left, t.top - d, 0, 0, flags | SWP_NOSIZE);
  RECT w;
  ::GetWindowRect(self, &w);
  ::SetWindowPos(self, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - d, flags | SWP_NOMOVE);
}

void SendToDialog::UpdateDescription() {
  HWND self = GetHandle();
  // Starts from the list picture's text, which stays if none of the other three buttons is
  // checked.
  unsigned text = kMethodTexts[0];
  for (int method : {kSendSmallPictures, kSendLargePictures, kSendFiles})
    if (::IsDlgButtonChecked(self, kMethodIds[method]) == BST_CHECKED) {
      text = kMethodTexts[method];
      break;
    }
  ::SetDlgItemTextA(self, kSendDescription, LoadMessageText(text).c_str());
}

void SendToDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  FillTargets();
  if (mode_ == 2) {
    // Must come before the radio button is checked, or the choice would fall on the button being
    // hidden.
    if (method_ == kSendThumbnails) method_ = kSendSmallPictures;
    HideListMethod();
  }
  // method_ indexes a table of four, so a value outside 0 to 3 becomes 0.
  if (method_ < 0 || method_ > 3) method_ = 0;
  ::CheckRadioButton(GetHandle(), kSendSmall, kSendList, kMethodIds[method_]);
  UpdateDescription();
}

INT_PTR SendToDialog::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) >= kSendSmall && LOWORD(wp) <= kSendList && HIWORD(wp) == BN_CLICKED)
    UpdateDescription();
  return PhxDialogBase::DialogFunction(msg, wp, lp);
}

void SendToDialog::CmOk() {
  HWND self = GetHandle();
  // An empty 送信先 list has nothing to send to: the user hears so instead of nothing.
  if (targets_.empty()) {
    ShowMessageRes(kStrNoTarget, self);
    chosen_ = nullptr;
    CloseWindow(IDCANCEL);
    return;
  }
  HWND list = ::GetDlgItem(self, kSendTargetList);
  const int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  // With no row selected the earlier caption stays, and the search below goes by that.
  if (selected >= 0) gLastCaption = RowText(list, selected);
  method_ = ::IsDlgButtonChecked(self, kSendSmall) == BST_CHECKED      ? kSendSmallPictures
            : ::IsDlgButtonChecked(self, kSendLarge) == BST_CHECKED    ? kSendLargePictures
            : ::IsDlgButtonChecked(self, kSendOriginals) == BST_CHECKED ? kSendFiles
                                                                        : kSendThumbnails;
  // The first target of the remembered caption: with equal captions OK sends to the first.
  chosen_ = nullptr;
  for (const SendTarget& t : targets_)
    if (t.caption == gLastCaption) {
      chosen_ = &t;
      break;
    }
  if (!chosen_ && !targets_.empty()) chosen_ = &targets_.front();
  CloseWindow(IDOK);
}

// Takes either a pane or, with pane null, a single entry. The results are button ids: 6 is yes and
// 7 is no, which is also the answer when preparing fails or is cancelled.
int SendToDialog::Send(PhxPane* pane, PhxItemInfo* entry, HWND owner, HWND deliverOwner) {
  int32_t w = 0, h = 0;
  GetMaxSize(method_, w, h);
  std::unique_ptr<SendFiles> files = CreateSendFiles(method_, w, h);
  if (!files) return 7;
  // From here every way out must stop the watch, hence the catch that stops it and rethrows to the
  // caller's handler.
  StartCancelKeyWatch(VK_ESCAPE);
  int result = 7;
  try {
    const bool prepared = pane ? files->Run(*pane) : files->AddItem(entry);
    if (prepared) {
      result = files->Confirm(owner, mode_, &RunSendConfirmDialog);
      if (result == 6 && chosen_) files->Deliver(*chosen_, deliverOwner);
      // Nothing to send to: what was staged goes again.
      if (result == 6 && !chosen_) files->DeleteTemporaries();
    }
  } catch (...) {
    StopCancelKeyWatch();
    throw;
  }
  StopCancelKeyWatch();
  return result;
}

int SendToDialog::SendMarked(PhxPane& pane, HWND owner) { return Send(&pane, nullptr, owner, nullptr); }

int SendToDialog::SendOne(PhxItemInfo* entry, HWND owner) { return Send(nullptr, entry, owner, owner); }

// ---- the commands ------------------------------------------------------------------------------

int RunSendConfirmDialog(HWND owner, int count, uint32_t kilobytes, int mode) {
  try {
    TWindow* parent = owner ? TWindow::GetWindowPtr(owner) : MainWindowObject();
    SendConfirmDialog dialog(parent, count, kilobytes, mode);
    const int answer = dialog.Execute();
    // Closing the box any other way counts as no, so the caller sees only the four known answers.
    return answer == IDYES || answer == kSendChooseAgain || answer == kSendReselect ? answer : IDNO;
  } catch (...) {
    ShowCaughtException();
  }
  return 7;
}

namespace {

int RunSendDialogForPane(PhxPane& pane, int mode) {
  try {
    // With no photo marked the dialog starts on the list picture, whatever was used last.
    const int method = pane.MarkedCount() > 0 ? gLastMethod : kSendThumbnails;
    SendToDialog dialog(MainWindowObject(), mode, method);
    int answer;
    {
      // The inner braces end the input lock once the dialog closes, before anything is prepared or
      // sent.
      PhxInputLock input;
      answer = dialog.Execute();
    }
    if (answer != IDOK) return 7;
    // Remembered before sending, so choosing again reopens with this method as long as photos are
    // marked.
    gLastMethod = dialog.Method();
    return dialog.SendMarked(pane, GetMainWindowHandle());
  } catch (...) {
    ShowCaughtException();
  }
  return 7;
}

int RunSendDialogForItem(HWND owner, PhxItemInfo* entry) {
  try {
    TWindow* parent = owner ? TWindow::GetWindowPtr(owner) : MainWindowObject();
    // Mode 2 has no list picture: if that was used last, SetupWindow turns it into small pictures,
    // and OK then makes the replacement the remembered method.
    SendToDialog dialog(parent, 2, gLastMethod);
    if (dialog.Execute() != IDOK) return 7;
    gLastMethod = dialog.Method();
    return dialog.SendOne(entry, owner);
  } catch (...) {
    ShowCaughtException(owner);
  }
  return 7;
}

}  // namespace

int SendPicturesCommand(PhxPane& pane, int mode) {
  // Held across all rounds of the loop, not just one dialog.
  PhxMonitoringLock monitoring;
  int result;
  do result = RunSendDialogForPane(pane, mode);
  while (result == kSendChooseAgain);
  return result;
}

int SendPictureCommand(PhxItemInfo* entry, HWND owner) {
  int result;
  // Each round builds a new dialog, so the targets are collected again too.
  do result = RunSendDialogForItem(owner, entry);
  while (result == kSendChooseAgain);
  return result;
}
