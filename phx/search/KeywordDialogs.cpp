/*
 * Runs two modal dialogs over keyword sets that live in the photos, with list views as the working
 * copy on screen. The adding dialog writes each change straight into its photos. The editing
 * dialog gathers changes in its list and writes them only in WriteSet, which runs before another
 * photo is shown and before the dialog closes through its end command. Both draw on one history
 * list shared by the whole program. Sets run oldest to newest while lists show the newest on top,
 * so filling a list and reading it back go in opposite directions. The entry functions at the end
 * run a dialog and then save the album.
 */
#include "phx/search/KeywordDialogs.h"

#include <commctrl.h>
#include <imm.h>

#include <cstring>
#include <new>
#include <stdexcept>

#include "phx/controls/PhxPictureControl.h"
#include "phx/controls/PhxTextButtonGadget.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/DrawShapes.h"
#include "phx/core/catalog/PhxKeyword.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TGdiObject.h"
#include "platform/Sjis.h"

namespace {

// One id serves both dialogs, since timer ids are separate for each window.
constexpr UINT kTimerId = 1;
constexpr UINT kTimerMs = 200;
// Size of the text buffers including the terminating null, so at most 255 bytes of a text are
// read.
constexpr int kTextBytes = 256;

std::string ControlText(HWND control) {
  // A longer text is cut by GetWindowTextA to 255 bytes and still ends with a null.
  char text[kTextBytes] = {};
  ::GetWindowTextA(control, text, sizeof text);
  return text;
}

PhxItemInfo* NextPhoto(PhxItemInfo* e) { return static_cast<PhxItemInfo*>(e->Next()); }

// Cuts a text to at most 255 bytes without splitting a double-byte character.
std::string CutKeyword(const char* text) {
  return std::string(text, sjis::WholeCharsLength(text, std::strlen(text), kTextBytes - 1));
}

// Running out of memory in a list is told to the user; what was written stays.
template <class F>
void Guarded(HWND owner, F f) {
  // Only bad_alloc stops here; other exceptions pass on to the caller. The step that failed is not
  // undone, so f has to be ordered so that its finished part can stand alone.
  try {
    f();
  } catch (const std::bad_alloc&) {
    ShowMessageRes(kMsgOutOfMemory, owner);
  }
}

// Ends an open composition before the dialog's window goes.
void EndComposition(HWND dialog) {
  // Closing the input method ends the composition, and opening it again at once leaves the user's
  // input mode as it was. A closed one is not touched. The window must still exist, so the dialogs
  // call this before the base class cleanup.
  if (HIMC imc = ::ImmGetContext(dialog)) {
    if (::ImmGetOpenStatus(imc)) {
      ::ImmSetOpenStatus(imc, FALSE);
      ::ImmSetOpenStatus(imc, TRUE);
    }
    ::ImmReleaseContext(dialog, imc);
  }
}

}  // namespace

string_list& KeywordHistory() {
  // Built at the first call and kept until the program ends; callers share this one object through
  // the reference, so a change is seen by both dialogs.
  static string_list history;
  return history;
}

void RecordKeyword(const std::string& keyword) {
  if (!keyword.empty()) KeywordHistory().Add(keyword);
}

// --- KwdListView

void KwdListView::SetUpColumn() {
  // A list without label editing takes no text, so it is cut off from the input method. One with
  // LVS_EDITLABELS keeps its input context, because its label editor needs it for typing Japanese.
  if (!(::GetWindowLongA(list_, GWL_STYLE) & LVS_EDITLABELS)) ::ImmAssociateContext(list_, nullptr);
  RECT r;
  ::GetClientRect(list_, &r);
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  // The single column starts as wide as the list; FitWidth widens it later for long keywords.
  column.cx = r.right - r.left;
  column.pszText = const_cast<char*>(" ");
  ::SendMessageA(list_, LVM_INSERTCOLUMNA, 0, (LPARAM)&column);
}

int KwdListView::Count() const { return (int)::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0); }
int KwdListView::SelectedCount() const { return (int)::SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0); }
bool KwdListView::IsSelected(int index) const {
  return ::SendMessageA(list_, LVM_GETITEMSTATE, index, LVIS_SELECTED) & LVIS_SELECTED;
}

std::string KwdListView::Text(int index) const {
  char text[kTextBytes] = {};
  LVITEMA item = {};
  item.iSubItem = 0;
  item.pszText = text;
  // The size counts the terminating null, so the control returns at most 255 bytes.
  item.cchTextMax = sizeof text;
  ::SendMessageA(list_, LVM_GETITEMTEXTA, index, (LPARAM)&item);
  return text;
}

void KwdListView::SetText(int index, const std::string& text) {
  LVITEMA item = {};
  item.iSubItem = 0;
  item.pszText = const_cast<char*>(text.c_str());
  ::SendMessageA(list_, LVM_SETITEMTEXTA, index, (LPARAM)&item);
  FitWidth();
}

int KwdListView::Find(const std::string& keyword) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (Text(i) == keyword) return i;
  return -1;
}

void KwdListView::PutOnTop(const std::string& keyword) {
  // The old item goes before the new one comes in, so the list never holds a second copy through
  // this path. Putting "b" on top of c, b, a gives b, c, a.
  const int at = Find(keyword);
  if (at >= 0) ::SendMessageA(list_, LVM_DELETEITEM, at, 0);
  LVITEMA item = {};
  item.mask = LVIF_TEXT;
  item.iItem = 0;
  item.pszText = const_cast<char*>(keyword.c_str());
  ::SendMessageA(list_, LVM_INSERTITEMA, 0, (LPARAM)&item);
  FitWidth();
}

// The column is never narrower than the client area and grows to the widest text plus 12 pixels.
// With a client width of 180, texts of 150 and 200 pixels ask for 162 and 212, so the column gets
// 212. All items are measured anew on each call, which lets the column shrink again after a
// removal.
void KwdListView::FitWidth() {
  RECT r;
  ::GetClientRect(list_, &r);
  int width = r.right - r.left;
  for (int i = 0, n = Count(); i < n; ++i) {
    const int w = (int)::SendMessageA(list_, LVM_GETSTRINGWIDTHA, 0, (LPARAM)Text(i).c_str()) + 12;
    if (w > width) width = w;
  }
  ::SendMessageA(list_, LVM_SETCOLUMNWIDTH, 0, width);
}

void KwdListView::Clear() { ::SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0); }

void KwdListView::Remove(int index) {
  ::SendMessageA(list_, LVM_DELETEITEM, index, 0);
  FitWidth();
}

// Item index -1 addresses all items at once; the state mask limits the change to the selected bit,
// so focus stays where it is.
void KwdListView::DeselectAll() {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED;
  item.state = 0;
  ::SendMessageA(list_, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
}

// --- AddKeywordDialog

DEFINE_RESPONSE_TABLE1(AddKeywordDialog, PhxSizableDialog)
  EV_COMMAND(kAddKeywordAdd, BnAdd),
  EV_WM_TIMER,
  EV_NOTIFY_ALL_CODES(kAddKeywordList, ListNotify),
END_RESPONSE_TABLE;

// The dialog keeps plain pointers to the photos, so these must live until it has ended.
AddKeywordDialog::AddKeywordDialog(TWindow* parent, std::vector<PhxItemInfo*> photos, const std::string& captionSuffix)
    : PhxSizableDialog(kAddKeywordDialog, parent, true), photos_(std::move(photos)), suffix_(captionSuffix) {}

void AddKeywordDialog::SetupWindow() {
  PhxSizableDialog::SetupWindow();
  // With the suffix "2.bmp" the caption becomes "キーワード入力 2.bmp"; without one the template's
  // caption stays.
  if (!suffix_.empty()) {
    char caption[kTextBytes] = {};
    ::GetWindowTextA(GetHandle(), caption, sizeof caption);
    ::SetWindowTextA(GetHandle(), (std::string(caption) + " " + suffix_).c_str());
  }
  SendDlgItemMessage(kAddKeywordCombo, CB_LIMITTEXT, kTextBytes);
  SendDlgItemMessage(kAddKeywordEdit, EM_LIMITTEXT, kTextBytes);
  list_.Attach(GetDlgItem(kAddKeywordList));
  list_.SetUpColumn();
  Guarded(GetHandle(), [&] {
    ChooseInput();
    // The list becomes the union of all sets, and a repeated keyword moves up instead of showing
    // twice. With 山 in the first photo and 海, 山 in the second, the list passes through 山 and 海, 山
    // to end as 山, 海 from the top.
    for (PhxItemInfo* photo : photos_)
      for (int i = 0, n = photo->Keywords().Count(); i < n; ++i) list_.PutOnTop(photo->Keywords().At(i));
  });
  SetTimer(kTimerId, kTimerMs);
}

void AddKeywordDialog::LayoutControls(int dx, int dy) {
  MoveControl(kAddKeywordCombo, 0, 0, dx, 0);
  MoveControl(kAddKeywordEdit, 0, 0, dx, 0);
  MoveControl(kAddKeywordList, 0, 0, dx, dy);
  MoveControl(kAddKeywordAdd, dx, 0, 0, 0);
  MoveControl(IDOK, dx, 0, 0, 0);
  MoveControl(9, dx, 0, 0, 0);
}

void AddKeywordDialog::CleanupWindow() {
  // Timer and composition both need the window handle, so they end before the base class cleans
  // up.
  KillTimer(kTimerId);
  EndComposition(GetHandle());
  PhxSizableDialog::CleanupWindow();
}

// An empty history offers nothing to choose from: a plain field serves.
void AddKeywordDialog::ChooseInput() {
  const string_list& history = KeywordHistory();
  HWND combo = GetDlgItem(kAddKeywordCombo), edit = GetDlgItem(kAddKeywordEdit);
  // ActiveInput and so BnAdd and the timer go by this flag; it must change together with the
  // visible field.
  comboActive_ = history.Count() > 0;
  ::ShowWindow(edit, comboActive_ ? SW_HIDE : SW_SHOW);
  ::EnableWindow(edit, !comboActive_);
  ::ShowWindow(combo, comboActive_ ? SW_SHOW : SW_HIDE);
  ::EnableWindow(combo, comboActive_);
  if (!comboActive_) return;
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  // Goes from oldest to newest and inserts at the front, so the newest keyword ends on top. A
  // history of Sky, 海, sky gives sky, 海: the last step deletes Sky before it inserts sky.
  for (int i = 0; i < history.Count(); ++i) {
    const std::string& k = history.At(i);
    // The combo's own search is blind to case: keywords differing only so show once.
    for (int at = -1; (at = (int)::SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)k.c_str())) != CB_ERR;)
      ::SendMessageA(combo, CB_DELETESTRING, at, 0);
    ::SendMessageA(combo, CB_INSERTSTRING, 0, (LPARAM)k.c_str());
  }
  FitComboDropDowns(GetHandle());
}

HWND AddKeywordDialog::ActiveInput() const {
  return ::GetDlgItem(GetHandle(), comboActive_ ? kAddKeywordCombo : kAddKeywordEdit);
}

// Adds the field's text to each photo, then to the history and the list. The history comes before
// ChooseInput, because its first entry is what makes the combo box replace the plain field.
// Refilling the combo also empties its text, so a second press does not add the same word again.
void AddKeywordDialog::BnAdd() {
  const std::string text = CutKeyword(ControlText(ActiveInput()).c_str());
  if (text.empty()) return;
  KillTimer(kTimerId);
  Guarded(GetHandle(), [&] {
    for (PhxItemInfo* photo : photos_) photo->AddKeyword(text);
    RecordKeyword(text);
    ChooseInput();
    list_.PutOnTop(text);
  });
  // Reached after a caught bad_alloc too, so the button goes on following the field.
  SetTimer(kTimerId, kTimerMs);
}

// 終了 (and so Enter, its default button) with a word still in the field adds it first, as
// 追加 would: what was typed is never dropped without a word.
void AddKeywordDialog::CmOk() {
  // Does nothing when the field is empty. It has to run before the window closes, since it reads
  // the text from the control.
  BnAdd();
  CloseWindow(IDOK);
}

// Enables the add button by polling the field that is in use, so no notifications from the edit or
// the combo box are needed. The button can lag behind the text by about one timer period, which is
// why BnAdd checks for an empty text itself.
void AddKeywordDialog::EvTimer(UINT id) {
  if (id != kTimerId) return;
  ::EnableWindow(GetDlgItem(kAddKeywordAdd), ::GetWindowTextLengthA(ActiveInput()) > 0);
}

LRESULT AddKeywordDialog::ListNotify(NMHDR& info) {
  if (info.code != LVN_KEYDOWN || reinterpret_cast<NMLVKEYDOWN&>(info).wVKey != VK_DELETE) return 0;
  Guarded(GetHandle(), [&] {
    // Runs from the last item to the first, so that removing one does not shift the indexes still
    // to be visited. The text is read before the removal because the index then belongs to another
    // item.
    for (int i = list_.Count() - 1; i >= 0; --i) {
      if (!list_.IsSelected(i)) continue;
      const std::string text = list_.Text(i);
      list_.Remove(i);
      for (PhxItemInfo* photo : photos_) photo->RemoveKeyword(text);
    }
  });
  return 0;
}

// --- ModifyKeywordDialog

DEFINE_RESPONSE_TABLE1(ModifyKeywordDialog, PhxDialogBase)
  EV_COMMAND(IDOK, CmEnter),
  EV_COMMAND(kModifyKeywordEnd, BnEnd),
  EV_COMMAND(kModifyKeywordAdd, BnAdd),
  EV_COMMAND(kModifyKeywordFromReference, BnFromReference),
  EV_COMMAND(kModifyKeywordDelete, BnDelete),
  EV_COMMAND(kModifyKeywordPrevious, BnPrevious),
  EV_COMMAND(kModifyKeywordNext, BnNext),
  EV_CHILD_NOTIFY(kModifyKeywordChoice, CBN_SELCHANGE, CbnChoice),
  EV_CHILD_NOTIFY(kModifyKeywordNew, EN_SETFOCUS, EnNewFocus),
  EV_WM_TIMER,
  EV_NOTIFY_ALL_CODES(kModifyKeywordList, ListNotify),
  EV_NOTIFY_ALL_CODES(kModifyKeywordReference, ReferenceNotify),
END_RESPONSE_TABLE;

// A start outside the vector falls back to 0. The range check reads the member photos_, which is
// declared before current_ and therefore already filled; the parameter has been moved from by
// then. With no photos the index is still 0, and Current() answers null instead of using it.
ModifyKeywordDialog::ModifyKeywordDialog(TWindow* parent, std::vector<PhxItemInfo*> photos, PhxCategory* album,
                                         int start)
    : PhxDialogBase(kModifyKeywordDialog, parent), photos_(std::move(photos)), album_(album),
      current_(start >= 0 && start < (int)photos_.size() ? start : 0) {
  RegisterGrayFrameClass(::GetModuleHandleA(nullptr));
  thumbnail_ = new TStaticIcon(this, kModifyKeywordThumbnail, nullptr);
  next_ = new TGlyphButton(this, kModifyKeywordNext);
  previous_ = new TGlyphButton(this, kModifyKeywordPrevious);
  SetPrevNextGlyphs(this, *previous_, *next_);
}

TPalette* ModifyKeywordDialog::CreatePalette() { return new TPalette(NewScreenPalette(), true); }

void ModifyKeywordDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  if (Palette()) thumbnail_->SetPalette(*Palette(), false);
  SendDlgItemMessage(kModifyKeywordNew, EM_LIMITTEXT, kTextBytes);
  list_.Attach(GetDlgItem(kModifyKeywordList));
  reference_.Attach(GetDlgItem(kModifyKeywordReference));
  list_.SetUpColumn();
  reference_.SetUpColumn();
  // With a single photo there is nowhere to step to.
  if (photos_.size() <= 1) {
    ::ShowWindow(GetDlgItem(kModifyKeywordPrevious), SW_HIDE);
    ::ShowWindow(GetDlgItem(kModifyKeywordNext), SW_HIDE);
  }
  Guarded(GetHandle(), [&] {
    // The order matters: ShowCurrent ends in FillReference, which reads the choice's selection and
    // returns without filling when nothing is selected.
    FillChoice();
    SendDlgItemMessage(kModifyKeywordChoice, CB_SETCURSEL, 0);
    ShowCurrent();
  });
  FitComboDropDowns(GetHandle());
  SetTimer(kTimerId, kTimerMs);
}

void ModifyKeywordDialog::CleanupWindow() {
  KillTimer(kTimerId);
  EndComposition(GetHandle());
  PhxDialogBase::CleanupWindow();
}

// Name and keyword list of the current photo, newest keyword on top; the reference list
// follows when it shows the other photos of the album.
void ModifyKeywordDialog::ShowCurrent() {
  PhxItemInfo* photo = Current();
  ::SetWindowTextA(GetDlgItem(kModifyKeywordName), photo ? photo->Record().name : "");
  ShowThumbnail();
  list_.Clear();
  if (photo)
    for (int i = 0, n = photo->Keywords().Count(); i < n; ++i) list_.PutOnTop(photo->Keywords().At(i));
  ::SetWindowTextA(GetDlgItem(kModifyKeywordNew), "");
  FillReference();
}

// A photo without a thumbnail of its own shows the catalog's blank one; a thumbnail that
// cannot be read leaves the place empty.
void ModifyKeywordDialog::ShowThumbnail() {
  PhxItemInfo* photo = Current();
  if (!photo) {
    thumbnail_->SetImage(nullptr);
    return;
  }
  // Tested before EnsureThumbnail, so no thumbnail is loaded for a photo marked as having none.
  if (photo->Record().flags & kItemNoThumbnail) {
    PhxData* catalog = photo->Album() ? photo->Album()->Catalog() : nullptr;
    thumbnail_->SetImage(catalog ? const_cast<ImageRecord*>(&catalog->BlankThumbnail()) : nullptr);
    return;
  }
  try {
    photo->EnsureThumbnail();
    thumbnail_->SetImage(const_cast<ImageRecord*>(&photo->Thumbnail()));
  } catch (const std::exception&) {
    thumbnail_->SetImage(nullptr);
  }
}

// Entries 0 and 1 are fixed, the history and all photos of the album; from 2 on come the album's
// photos except the current one. FillReference and Step rely on these positions.
void ModifyKeywordDialog::FillChoice() {
  HWND choice = GetDlgItem(kModifyKeywordChoice);
  ::SendMessageA(choice, CB_RESETCONTENT, 0, 0);
  ::SendMessageA(choice, CB_ADDSTRING, 0, (LPARAM) "ｷｰﾜｰﾄﾞの履歴");
  ::SendMessageA(choice, CB_ADDSTRING, 0, (LPARAM) "選択分類中の全画像");
  if (!album_) return;
  for (PhxItemInfo* e = album_->Items().First(); e; e = NextPhoto(e))
    if (e != Current()) ::SendMessageA(choice, CB_ADDSTRING, 0, (LPARAM)e->Record().name);
}

void ModifyKeywordDialog::FillReference() {
  const int choice = (int)SendDlgItemMessage(kModifyKeywordChoice, CB_GETCURSEL);
  if (choice < 0) return;
  // Sets are stored oldest first, so putting each keyword on top leaves the newest uppermost.
  auto putSet = [&](const PhxItemInfo* photo) {
    for (int i = 0, n = photo->Keywords().Count(); i < n; ++i) reference_.PutOnTop(photo->Keywords().At(i));
  };
  if (choice >= 2) {
    char name[kTextBytes] = {};
    ::SendMessageA(GetDlgItem(kModifyKeywordChoice), CB_GETLBTEXT, choice, (LPARAM)name);
    // The combo box holds only names, so the photo is found by comparing them, from the end of the
    // dialog's photos.
    for (int i = (int)photos_.size() - 1; i >= 0; --i) {
      if (std::string(photos_[i]->Record().name) != name) continue;
      reference_.Clear();
      putSet(photos_[i]);
      return;
    }
    return;  // a photo outside the dialog's: the list stays as it was
  }
  reference_.Clear();
  if (choice == 0) {
    const string_list& history = KeywordHistory();
    for (int i = 0; i < history.Count(); ++i) reference_.PutOnTop(history.At(i));
    // Words typed for the current photo but not yet written are missing from the history, so they
    // are added above it.
    for (int i = 0; i < newKeywords_.Count(); ++i) reference_.PutOnTop(newKeywords_.At(i));
  } else if (album_) {
    // Later photos land higher. With 猫, 鳥 in one photo and 魚 in the next, the list reads 魚, 鳥, 猫.
    // The sets come from the photos, so the current one's unwritten edits play no part.
    for (PhxItemInfo* e = album_->Items().First(); e; e = NextPhoto(e))
      if (e != Current()) putSet(e);
  }
}

// Answers false when the text is already the top item, which BnAdd takes as nothing new to record.
// A keyword further down moves up and counts as a modification, because the order of the set
// changes.
bool ModifyKeywordDialog::PlaceKeyword(const std::string& text) {
  if (list_.Count() > 0 && list_.Text(0) == text) return false;
  list_.PutOnTop(text);
  modified_ = true;
  return true;
}

// The word waits in newKeywords_ and reaches the shared history only when WriteSet succeeds. The
// reference list shows it at once if it is displaying the history.
void ModifyKeywordDialog::RecordNew(const std::string& text) {
  newKeywords_.Add(text);
  if (SendDlgItemMessage(kModifyKeywordChoice, CB_GETCURSEL) == 0) reference_.PutOnTop(text);
}

// The list read from the bottom becomes the set, the top item last. Writing goes through
// the photo so that its album counts as changed: a set written on the way to another photo
// must reach the index file even when the dialog then ends with Escape.
void ModifyKeywordDialog::WriteSet() {
  PhxItemInfo* photo = Current();
  if (!modified_ || !photo) return;
  try {
    PhxKeyword set;
    // A list of 空, 海 from the top is written as 海, 空. Label editing can leave two equal items in
    // the list; they come out as one keyword in the set.
    for (int i = list_.Count() - 1; i >= 0; --i) set.Add(list_.Text(i));
    photo->SetKeywords(set);
    // Comes after SetKeywords, so words from a set that could not be written stay out of the
    // history.
    for (int i = 0; i < newKeywords_.Count(); ++i) RecordKeyword(newKeywords_.At(i));
    newKeywords_.Clear();
  } catch (const std::bad_alloc&) {
    ShowMessageRes(kMsgOutOfMemory, GetHandle());
  } catch (const std::exception&) {
    // A set that cannot be written leaves the photo as it was; the user goes on.
  }
  modified_ = false;
}

void ModifyKeywordDialog::Step(int by) {
  const int to = current_ + by;
  if (to < 0 || to >= (int)photos_.size()) return;
  // Must come before current_ changes, since WriteSet stores the list into whatever Current()
  // returns.
  WriteSet();
  PhxItemInfo* left = Current();
  current_ = to;
  modified_ = false;
  Guarded(GetHandle(), [&] {
    // The new photo's entry in the choice becomes the photo just left.
    HWND choice = GetDlgItem(kModifyKeywordChoice);
    // Remembered before the entries are touched, because deleting the selected entry leaves the
    // combo box without a selection.
    const int selected = (int)::SendMessageA(choice, CB_GETCURSEL, 0, 0);
    const int count = (int)::SendMessageA(choice, CB_GETCOUNT, 0, 0);
    // Starts behind the two fixed entries. With photos 0, 1 and 2 and photo 0 shown, the names are
    // 1.bmp, 2.bmp; stepping to photo 1 makes them 0.bmp, 2.bmp, and stepping on to photo 2 makes
    // them 0.bmp, 1.bmp.
    for (int i = 2; i < count; ++i) {
      char name[kTextBytes] = {};
      ::SendMessageA(choice, CB_GETLBTEXT, i, (LPARAM)name);
      if (::lstrcmpiA(name, Current()->Record().name) != 0) continue;
      ::SendMessageA(choice, CB_DELETESTRING, i, 0);
      ::SendMessageA(choice, CB_INSERTSTRING, i, (LPARAM)left->Record().name);
      if (selected == i) {
        ::SendMessageA(choice, CB_SETCURSEL, i, 0);
        reference_.Clear();
        // WriteSet has already run, so this shows the set of the photo just left with its latest
        // changes.
        for (int k = 0, n = left->Keywords().Count(); k < n; ++k) reference_.PutOnTop(left->Keywords().At(k));
      } else {
        ::SendMessageA(choice, CB_SETCURSEL, selected, 0);
      }
      break;
    }
    ShowCurrent();
  });
}

void ModifyKeywordDialog::BnAdd() {
  HWND field = GetDlgItem(kModifyKeywordNew);
  const std::string text = CutKeyword(ControlText(field).c_str());
  if (text.empty()) return;
  Guarded(GetHandle(), [&] {
    // The field is cleared and focused again afterwards in either case, ready for the next word.
    if (PlaceKeyword(text)) RecordNew(text);
  });
  ::SetWindowTextA(field, "");
  ::InvalidateRect(field, nullptr, TRUE);
  ::SetFocus(field);
}

void ModifyKeywordDialog::BnFromReference() {
  if (reference_.SelectedCount() == 0) return;
  Guarded(GetHandle(), [&] {
    // Goes from the bottom up so that the copied keywords keep their order. With 魚 and 猫 selected
    // in 魚, 鳥, 猫, first 猫 and then 魚 goes on top, leaving 魚 above 猫. Only list_ changes, so the
    // reference indexes stay valid.
    for (int i = reference_.Count() - 1; i >= 0; --i)
      if (reference_.IsSelected(i)) PlaceKeyword(reference_.Text(i));
  });
  reference_.DeselectAll();
}

void ModifyKeywordDialog::BnDelete() {
  // Backwards, since each removal moves the items below it up by one.
  for (int i = list_.Count() - 1; i >= 0; --i)
    if (list_.IsSelected(i)) {
      list_.Remove(i);
      modified_ = true;
    }
}

void ModifyKeywordDialog::BnEnd() {
  // Reads the list control, so it has to come before the window closes. Leaving with Escape does
  // not pass here, and changes to the photo then shown are dropped.
  WriteSet();
  CloseWindow(IDOK);
}

// Enter adds the typed keyword while the focus is in its field, else ends as "終了".
void ModifyKeywordDialog::CmEnter() {
  if (::GetFocus() == GetDlgItem(kModifyKeywordNew)) BnAdd();
  else BnEnd();
}

// The input field and the two lists clear each other's selections on taking the focus, so the
// delete and copy buttons refer to the list the user is working in.
void ModifyKeywordDialog::EnNewFocus() {
  list_.DeselectAll();
  reference_.DeselectAll();
}

// Derives the button states from the controls and the position instead of tracking each change.
// The states can be one period old, so the handlers test their own conditions: BnAdd an empty
// text, BnFromReference an empty selection, Step the range.
void ModifyKeywordDialog::EvTimer(UINT id) {
  if (id != kTimerId) return;
  ::EnableWindow(GetDlgItem(kModifyKeywordFromReference), reference_.SelectedCount() > 0);
  ::EnableWindow(GetDlgItem(kModifyKeywordAdd), ::GetWindowTextLengthA(GetDlgItem(kModifyKeywordNew)) > 0);
  ::EnableWindow(GetDlgItem(kModifyKeywordDelete), list_.SelectedCount() > 0);
  ::EnableWindow(GetDlgItem(kModifyKeywordNext), current_ + 1 < (int)photos_.size());
  ::EnableWindow(GetDlgItem(kModifyKeywordPrevious), current_ > 0);
}

LRESULT ModifyKeywordDialog::ListNotify(NMHDR& info) {
  switch (info.code) {
    case NM_SETFOCUS:
      reference_.DeselectAll();
      break;
    case LVN_KEYDOWN:
      if (reinterpret_cast<NMLVKEYDOWN&>(info).wVKey == VK_DELETE) BnDelete();
      break;
    case LVN_ENDLABELEDITA: {
      const LVITEMA& item = reinterpret_cast<NMLVDISPINFOA&>(info).item;
      // A null text means that the label edit was cancelled; an empty one is ignored as well, so a
      // keyword cannot be blanked this way.
      if (!item.pszText || !*item.pszText) break;
      const std::string text = CutKeyword(item.pszText);
      Guarded(GetHandle(), [&] {
        // Replaces the text in its place without looking for an equal item elsewhere; duplicates
        // collapse when WriteSet builds the set.
        list_.SetText(item.iItem, text);
        RecordNew(text);
      });
      modified_ = true;
      break;
    }
  }
  return 0;  // the text was placed here; the control keeps its own label unchanged
}

LRESULT ModifyKeywordDialog::ReferenceNotify(NMHDR& info) {
  if (info.code == NM_SETFOCUS) list_.DeselectAll();
  else if (info.code == NM_DBLCLK) BnAdd();
  return 0;
}

// --- entries

// The keywords given in a dialog go to the album's index file as the dialog ends, not only
// when the album's window closes (a write that fails is told and the album stays changed).
void WriteChangedAlbum(PhxItemInfo* photo) {
  // A null photo and a photo without an album both end here without doing anything.
  if (PhxCategory* album = photo ? photo->Album() : nullptr) album->SaveItems();
}

bool AddKeywordsToItem(PhxItemInfo* photo, TWindow* owner) {
  if (!photo) return false;
  try {
    const bool ended = AddKeywordDialog(owner, {photo}, photo->Record().name).Execute() == IDOK;
    // Runs whatever way the dialog ended, because its changes were made in the photo at once and
    // Escape does not take them back.
    WriteChangedAlbum(photo);
    return ended;
  } catch (...) {
    ShowCaughtException();
  }
  return false;
}

bool EditKeywordsOfSelection(PhxItemInfo* photo, PhxCategory* album) {
  if (!photo || !album) return false;
  try {
    // Held from gathering the photos until the dialog has ended and the album is saved.
    PhxMonitoringLock lock;
    std::vector<PhxItemInfo*> photos;
    for (PhxItemInfo* e = album->Items().First(); e; e = NextPhoto(e))
      if (e->IsMarked()) photos.push_back(e);
    int start = -1;
    // Finds where the clicked photo stands among the marked ones: with photos 1 and 2 marked,
    // photo 2 gives start 1. If it is not marked itself, start stays -1 and it is edited alone,
    // leaving the marked ones untouched.
    for (size_t i = 0; i < photos.size(); ++i)
      if (photos[i] == photo) start = (int)i;
    if (start < 0) {
      photos.assign(1, photo);
      start = 0;
    }
    const bool ended = ModifyKeywordDialog(nullptr, std::move(photos), album, start).Execute() == IDOK;
    if (ended) album->SetChanged(true);
    // Also called after Escape, since stepping between photos may already have written sets that
    // belong in the index file.
    album->SaveItems();
    return ended;
  } catch (...) {
    ShowCaughtException();
  }
  return false;
}
