/*
 * Shows a modal dialog about one photo, with its thumbnail, name and up to two tabbed pages: the
 * picture's data and its Exif text. ShowItemInfoDialog collects the entries to step through, and
 * ShowEntry rebuilds the pages for each one, then sizes the dialog to fit them. A page sets itself
 * up in a fixed order: it adds its tab, records the rectangles of its controls, lets Fill write
 * the texts and adjust those rectangles, and only then moves the windows. Each tab item carries a
 * pointer to its page, so tabs and pages have to be removed together.
 */
#include "phx/controls/PhxInfoDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "phx/controls/PhxPictureControl.h"
#include "phx/controls/PhxStaticText.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/PhxShell.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/DrawShapes.h"
#include "platform/Sjis.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TXOwl.h"

namespace {

// PhxPictInfoPage::Fill shifts every id from kFirstBelowLocation to kLastBelowLocation when the
// location needs more lines. File size, date, media kind and extras lie inside that range on
// purpose of layout: a new control below the location needs an id within it, one above it an id
// outside.
enum : int {
  kDialogId = 10100,
  kPartPage = 10101,
  kFilePage = 10102,
  kMediaPage = 10103,
  kExtrasPage = 10104,
  kShootingPage = 10105,
  kFrame = 10106,
  kThumbnail = 10107,
  kPrevious = 10108,
  kNext = 10109,
  kTabs = 10110,
  kPageArea = 10111,
  kName = 10112,
  kPixelSize = 10114,
  kColours = 10116,
  kResolution = 10118,
  kFileType = 10120,
  kLocation = 10122,
  kFirstBelowLocation = 10123,
  kLastBelowLocation = 10131,
  kFileSize = 10124,
  kFileDate = 10126,
  kMediaKind = 10129,
  kExtras = 10131,
  kExifText = 10132,
};

// The same five bits that MediaKindText names. TemplateFor and Fill both test this mask, so a bit
// added here needs a name there or it reads as unknown.
constexpr uint32_t kMediaKinds = 0x1F000000u;
// These have to stay the three bits of MediaExtrasText, so that the extras page is chosen exactly
// when there is text for it.
constexpr uint32_t kMediaExtras = 0x20000u | 0x40000u | 0x80000u;
constexpr uint32_t kMediaExif = 0x100000u;

RECT WindowRectOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

int HeightOf(const RECT& r) { return r.bottom - r.top; }

// A format with a single %d may be used too: the surplus argument is ignored. The result is cut at
// 63 bytes.
std::string Format(const char* format, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// ---- texts ------------------------------------------------------------------------------

std::string ExifTextForDisplay(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Steps by Shift-JIS character, not by byte, so the second byte of a two-byte character is never
  // tested as a character of its own. For example, "ISO\t100\rF2.8" becomes "ISO: 100", a new line
  // and "F2.8".
  for (const char* p = text.c_str(); *p;) {
    const char* next = sjis::Next(p);
    if (next - p > 1) {
      out.append(p, next);
    } else if (*p == '\r') {
      out += '\n';
    } else if (*p == '\t') {
      out += ": ";
    } else if (static_cast<unsigned char>(*p) < 0x20) {
      // Other control bytes become a blank. The test is made on an unsigned value because
      // half-width katakana are single bytes above 0x7F, which a signed char would hold as
      // negative and so as below 0x20.
      out += ' ';
    } else {
      out += *p;
    }
    p = next;
  }
  return out;
}

// The first match in table order wins, so an entry with several kind bits is named by the lowest
// one.
std::string MediaKindText(uint32_t flags) {
  static const struct {
    uint32_t bit;
    const char* name;
  } kinds[] = {{0x1000000u, "ﾋﾞｯﾄﾏｯﾌﾟ画像"}, {0x2000000u, "ﾍﾞｸﾄﾙ図形"}, {0x4000000u, "ﾋﾞﾃﾞｵ ｸﾘｯﾌﾟ"},
               {0x8000000u, "ｻｳﾝﾄﾞ ﾃﾞｰﾀ"}, {0x10000000u, "ｱﾆﾒｰｼｮﾝ"}};
  for (const auto& k : kinds)
    if (flags & k.bit) return k.name;
  return "不明";
}

// The texts follow the table, not the order of the bits: 0x20000 with 0x40000 gives "背景色を透過, ﾏｽｸ".
// No bit gives an empty string.
std::string MediaExtrasText(uint32_t flags) {
  static const struct {
    uint32_t bit;
    const char* name;
  } extras[] = {{0x40000u, "背景色を透過"}, {0x80000u, "ﾚｲﾔｰ"}, {0x20000u, "ﾏｽｸ"}};
  std::string out;
  for (const auto& e : extras) {
    if (!(flags & e.bit)) continue;
    if (!out.empty()) out += ", ";
    out += e.name;
  }
  return out;
}

// ---- pages ------------------------------------------------------------------------------

PhxShowInfoDialogPage::PhxShowInfoDialogPage(TWindow* owner, TResId resId) : PhxDialogBase(resId, owner) {
  // The owner places its pages.
  ModifyOptions(kCentre | kCentreOnPointer, 0);
}
// One child of the page, with its place in the page's client coordinates.
BOOL CALLBACK PhxShowInfoDialogPage::NoteChild(HWND child, LPARAM self) {
  auto* p = reinterpret_cast<PhxShowInfoDialogPage*>(self);
  RECT r = WindowRectOf(child);
  ::MapWindowPoints(nullptr, p->GetHandle(), reinterpret_cast<POINT*>(&r), 2);
  // Both lists grow together, so one index stands for a window and its rectangle.
  p->windows_.push_back(child);
  p->rects_.push_back(r);
  return TRUE;
}


// Fill runs between recording the rectangles and moving the windows. It can therefore grow or
// shift controls any number of times by changing the stored rectangles, and each window is moved
// once at the end.
void PhxShowInfoDialogPage::SetupWindow() {
  PhxDialogBase::SetupWindow();
  HWND page = GetHandle();
  if (HasContent()) {
    char caption[257] = "";
    ::GetWindowTextA(page, caption, sizeof caption);
    HWND tabs = Parent ? Parent->GetDlgItem(kTabs) : nullptr;
    if (tabs) {
      TCITEMA item{};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = caption;
      // EvTabChange casts this value back to PhxShowInfoDialogPage*, so it has to be stored as
      // exactly that type.
      item.lParam = reinterpret_cast<LPARAM>(this);
      const int count = static_cast<int>(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
      // Inserting at the current count appends the tab, so the order in which the pages are
      // created is the order of the tabs.
      tabIndex_ = static_cast<int>(::SendMessageA(tabs, TCM_INSERTITEMA, count, reinterpret_cast<LPARAM>(&item)));
    }
  }
  // Entry 0 is the page itself, in screen coordinates; its children follow in the page's client
  // coordinates. The loops that place the children therefore start at 1.
  windows_.assign(1, page);
  rects_.assign(1, WindowRectOf(page));
  ::EnumChildWindows(page, &PhxShowInfoDialogPage::NoteChild, reinterpret_cast<LPARAM>(this));
  count_ = static_cast<int>(windows_.size());
  Fill();
  // The page's rectangle is in screen coordinates, its parent places it in its client area.
  RECT pr = rects_[0];
  if (HWND parent = ::GetParent(page)) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&pr), 2);
  ::MoveWindow(page, pr.left, pr.top, pr.right - pr.left, pr.bottom - pr.top, TRUE);
  for (int i = 1; i < count_; ++i) {
    const RECT& r = rects_[i];
    ::MoveWindow(windows_[i], r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

// Points into rects_, so a change through it takes effect when SetupWindow moves the windows. Null
// for a window that wasn't recorded.
RECT* PhxShowInfoDialogPage::RectOf(HWND window) {
  for (int i = 0; i < count_; ++i)
    if (windows_[i] == window) return &rects_[i];
  return nullptr;
}

RECT* PhxShowInfoDialogPage::RectOf(int id) {
  HWND control = GetDlgItem(id);
  return control ? RectOf(control) : nullptr;
}

void PhxShowInfoDialogPage::GrowPage(int dy) {
  if (count_ > 0) rects_[0].bottom += dy;
}

// An id the page's template lacks is passed over, which lets the caller run through a whole range
// of ids.
void PhxShowInfoDialogPage::ShiftControl(int id, int dy) {
  if (RECT* r = RectOf(id)) {
    r->top += dy;
    r->bottom += dy;
  }
}

void PhxShowInfoDialogPage::SetText(int id, const std::string& text) {
  if (HWND control = GetDlgItem(id)) ::SetWindowTextA(control, text.c_str());
}

// Grows a text control, and the page with it, to the height its lines need, and returns the growth
// so that the caller can shift what lies below. It never shrinks: with a height of 12 and lines
// needing 36 it adds and returns 24, with lines needing 10 it returns 0.
int PhxShowInfoDialogPage::FitTextHeight(PhxStaticText& control) {
  RECT* r = control.GetHandle() ? RectOf(control.GetHandle()) : nullptr;
  if (!r) return 0;
  const int d = control.LayoutLines() - HeightOf(*r);
  if (d <= 0) return 0;
  r->bottom += d;
  GrowPage(d);
  return d;
}

// Called while the base class is still being constructed, so it works from its argument and uses
// no member. A part is tested first, whatever its media bits say.
int PhxPictInfoPage::TemplateFor(const PhxItemInfo& entry) {
  const ItemRecord& record = entry.Record();
  if (record.flags & kItemPart) return kPartPage;
  const uint32_t media = record.fileTypeFlags;
  if (!(media & kMediaKinds)) return kFilePage;
  return (media & kMediaExtras) ? kExtrasPage : kMediaPage;
}

PhxPictInfoPage::PhxPictInfoPage(TWindow* owner, PhxItemInfo* entry)
    : PhxShowInfoDialogPage(owner, TemplateFor(*entry)), entry_(entry), location_(new PhxStaticText(this, kLocation)) {}

// Writes the fields from the common ones to the special ones and returns as soon as the rest
// doesn't apply: a part stops before the file's size and date, a file without a media kind before
// the media fields. The early returns follow the same tests as TemplateFor.
void PhxPictInfoPage::Fill() {
  const ItemRecord& record = entry_->Record();
  const std::string path = entry_->FullPath();
  SetText(kPixelSize, Format("%d x %d ﾄﾞｯﾄ", record.width, record.height));
  char colours[64] = "";
  ColourModeText(static_cast<uint32_t>(record.colorType), static_cast<uint32_t>(record.colors), colours);
  SetText(kColours, colours);
  SetText(kResolution, Format("%d x %d dpi", record.xResolution, record.xResolution));
  SetText(kFileType, GetFileTypeName(path.c_str()));
  std::string folder = GetFolderOf(path.c_str());
  // RemoveBackslash edits its text in place, so it gets a writable copy with its own terminating
  // zero.
  std::vector<char> buffer(folder.begin(), folder.end());
  buffer.push_back('\0');
  RemoveBackslash(buffer.data());
  SetText(kLocation, buffer.data());

  // A long folder may need several lines; everything below it then moves down by the same amount.
  if (const int d = FitTextHeight(*location_)) {
    for (int id = kFirstBelowLocation; id <= kLastBelowLocation; ++id) ShiftControl(id, d);
  }
  if (record.flags & kItemPart) return;

  // Whole kilobytes, rounded down but at least 1, so a file of 500 bytes shows 1 KB.
  SetText(kFileSize, Format("%d KB", std::max<int>(1, static_cast<int>(record.fileSize / 1024)), 0));
  // Unpacks the DOS date and time: 0x5D8E gives 46, 12 and 14, so 2026/12/14, and 0x48A0 gives
  // 9:05.
  const int year = 1980 + (record.date >> 9), month = (record.date >> 5) & 15, day = record.date & 31;
  const int hour = record.time >> 11, minute = (record.time >> 5) & 63;
  char date[64];
  std::snprintf(date, sizeof date, "%04d/%02d/%02d %2d:%02d", year, month, day, hour, minute);
  SetText(kFileDate, date);

  const uint32_t media = record.fileTypeFlags;
  if (!(media & kMediaKinds)) return;
  SetText(kMediaKind, MediaKindText(media));
  const std::string extras = MediaExtrasText(media);
  if (!extras.empty()) SetText(kExtras, extras);
}

PhxExifInfoPage::PhxExifInfoPage(TWindow* owner, PhxItemInfo* entry)
    : PhxShowInfoDialogPage(owner, kShootingPage), entry_(entry), text_(new PhxStaticText(this, kExifText)) {}

// Decides whether the page gets a tab. The page itself is created in either case, so shooting_
// exists even for a photo without Exif data.
bool PhxExifInfoPage::HasContent() { return (entry_->Record().fileTypeFlags & kMediaExif) != 0; }

void PhxExifInfoPage::Fill() {
  const std::string exif = entry_->GetExifText();
  // The flag can be set while the text is empty; the page then keeps the texts and size of its
  // template.
  if (exif.empty()) return;
  SetText(kExifText, ExifTextForDisplay(exif));
  FitTextHeight(*text_);
}

// ---- the dialog -------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxShowItemInfoDialog, PhxDialogBase)
  EV_NOTIFY(kTabs, TCN_SELCHANGE, EvTabChange),
  EV_COMMAND(kPrevious, CmPrevious),
  EV_COMMAND(kNext, CmNext),
  EV_COMMAND(IDOK, CmOk),
END_RESPONSE_TABLE;

PhxShowItemInfoDialog::PhxShowItemInfoDialog(const std::vector<PhxItemInfo*>& list, PhxItemInfo* entry,
                                             int32_t& settingsWord, TWindow* parent)
    : PhxDialogBase(kDialogId, parent), entry_(entry), list_(list), settings_(settingsWord) {
  // The entry asked for may be missing from the list, for instance when it isn't marked but others
  // are. The dialog then starts at the first of the list.
  const auto at = std::find(list_.begin(), list_.end(), entry);
  if (at != list_.end()) {
    index_ = static_cast<int>(at - list_.begin());
  } else {
    index_ = 0;
    entry_ = list_.empty() ? entry : list_.front();
  }
  // Controls made so far are the dialog's children: deleting it on a failure deletes them.
  entry_->EnsureThumbnail();
  const ImageRecord* picture = (entry_->Record().flags & kItemNoThumbnail)
                                   ? &entry_->Album()->Catalog()->BlankThumbnail()
                                   : &entry_->Thumbnail();
  icon_ = new TStaticIcon(this, kThumbnail, const_cast<ImageRecord*>(picture));
  name_ = new TStaticText(this, kName);
  previous_ = new TGlyphButton(this, kPrevious);
  next_ = new TGlyphButton(this, kNext);
  tab_ = new TTabControl(this, kTabs);
  area_ = new TStatic(this, kPageArea);
}

// Runs before the base class destructor, so the pages go while the dialog is still there.
PhxShowItemInfoDialog::~PhxShowItemInfoDialog() { DeletePages(); }

TPalette* PhxShowItemInfoDialog::CreatePalette() { return new TPalette(NewScreenPalette(), true); }

void PhxShowItemInfoDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  SetPrevNextGlyphs(this, *previous_, *next_);
  // Measured before ShowEntry first resizes the area: this is the least height the area returns to
  // for entries with short pages.
  areaHeight_ = HeightOf(WindowRectOf(area_->GetHandle()));
  ShowEntry();
  // The first ShowEntry opens on the picture page, as there was no earlier selection to keep. A
  // remembered choice of the shooting page is applied here, if this photo has one. Page visibility
  // and the selected tab are separate, so both are changed.
  if ((settings_ & kPictureInfoOption) && shooting_ && shooting_->HasContent() && !ShootingTabSelected()) {
    ShowPage(basic_, false);
    ShowPage(shooting_, true);
    tab_->SetSel(shooting_->TabIndex());
  }
  RECT work;
  GetWorkArea(work);
  const RECT r = WindowRectOf(GetHandle());
  // Moves the dialog up by what hangs below the work area: a bottom at 1100 over a limit of 1040
  // raises it by 60.
  if (r.bottom > work.bottom)
    ::SetWindowPos(GetHandle(), nullptr, r.left, r.top - (r.bottom - work.bottom), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (list_.size() <= 1) {
    previous_->ShowWindow(SW_HIDE);
    next_->ShowWindow(SW_HIDE);
  }
}

bool PhxShowItemInfoDialog::ShootingTabSelected() const {
  // Without a tab the page's index is negative, and so is the selection of a tab control with
  // nothing selected. Comparing the two would wrongly match, hence the early answer.
  if (!shooting_ || shooting_->TabIndex() < 0) return false;
  return tab_->GetSel() == shooting_->TabIndex();
}

// The pointers are cleared because this runs from ShowEntry, from a failed MakePages and from the
// destructor, and may find one or both pages already gone.
void PhxShowItemInfoDialog::DeletePages() {
  delete basic_;
  basic_ = nullptr;
  delete shooting_;
  shooting_ = nullptr;
}

// If either page fails, both are deleted before the exception goes on, so no half-made pair is
// left behind.
void PhxShowItemInfoDialog::MakePages() {
  try {
    basic_ = new PhxPictInfoPage(this, entry_);
    shooting_ = new PhxExifInfoPage(this, entry_);
    basic_->Create();
    shooting_->Create();
  } catch (...) {
    DeletePages();
    throw;
  }
}

void PhxShowItemInfoDialog::ShowPage(PhxShowInfoDialogPage* page, bool show) {
  // A hidden page is disabled as well, so that its controls take no input.
  if (!page || !page->GetHandle()) return;
  ::EnableWindow(page->GetHandle(), show);
  ::ShowWindow(page->GetHandle(), show ? SW_SHOW : SW_HIDE);
}

void PhxShowItemInfoDialog::ShowEntry() {
  if (busy_) return;
  // Rebuilding the tabs can bring notifications back into this dialog. While the flag is set,
  // EvTabChange and a nested ShowEntry return at once and don't touch pages that are being
  // replaced.
  busy_ = true;
  // Clears the flag on every way out, including an exception from MakePages.
  struct Idle {
    bool& flag;
    ~Idle() { flag = false; }
  } idle{busy_};

  entry_->EnsureThumbnail();
  if (entry_->Record().flags & kItemNoThumbnail)
    icon_->SetImage(const_cast<ImageRecord*>(&entry_->Album()->Catalog()->BlankThumbnail()));
  else
    icon_->SetImage(const_cast<ImageRecord*>(&entry_->Thumbnail()));
  if (Palette()) icon_->SetPalette(*Palette(), true);
  name_->ShowWindow(SW_HIDE);
  name_->SetWindowText(entry_->Record().name);
  name_->ShowWindow(SW_SHOW);

  // Has to be read before the next two lines, which remove both the selection and the page it is
  // compared with.
  const bool shootingWasSelected = ShootingTabSelected();
  // The tab items hold pointers to the pages, so they go before the pages do.
  tab_->DeleteAll();
  DeletePages();
  MakePages();

  // Both pages at the page area's top-left corner, keeping their sizes.
  RECT area = WindowRectOf(area_->GetHandle());
  ::MapWindowPoints(nullptr, GetHandle(), reinterpret_cast<POINT*>(&area), 2);
  for (PhxShowInfoDialogPage* page : {basic_, shooting_})
    ::SetWindowPos(page->GetHandle(), nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  const bool shootingHasContent = shooting_->HasContent();
  // The area takes the taller page, counting the shooting page only when it has a tab, and never
  // less than its first height. With a first height of 200, pages of 260 and 230 give 260 and d =
  // 60; a following entry with pages of 180 gives 200 and d = -60, so the dialog shrinks back.
  int needed = HeightOf(WindowRectOf(basic_->GetHandle()));
  if (shootingHasContent) needed = std::max(needed, HeightOf(WindowRectOf(shooting_->GetHandle())));
  needed = std::max(needed, areaHeight_);
  const int d = needed - HeightOf(area);
  if (d != 0) {
    ::SetWindowPos(area_->GetHandle(), nullptr, 0, 0, area.right - area.left, needed,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT dialog = WindowRectOf(GetHandle());
    ::SetWindowPos(GetHandle(), nullptr, 0, 0, dialog.right - dialog.left, HeightOf(dialog) + d,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT tabs = WindowRectOf(tab_->GetHandle());
    ::SetWindowPos(tab_->GetHandle(), nullptr, 0, 0, tabs.right - tabs.left, HeightOf(tabs) + d,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The name reaches down to the tab control's new bottom.
    tabs = WindowRectOf(tab_->GetHandle());
    RECT name = WindowRectOf(name_->GetHandle());
    ::SetWindowPos(name_->GetHandle(), nullptr, 0, 0, name.right - name.left,
                   std::max<int>(0, tabs.bottom - name.top), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Stepping through the list stays on the shooting page as long as the new photo has one, and
  // falls back to the picture page otherwise.
  const bool onShooting = shootingWasSelected && shootingHasContent;
  ShowPage(onShooting ? basic_ : shooting_, false);
  ShowPage(onShooting ? shooting_ : basic_, true);
  tab_->SetSel(onShooting ? shooting_->TabIndex() : basic_->TabIndex());

  const int count = static_cast<int>(list_.size());
  previous_->EnableWindow(index_ > 0);
  next_->EnableWindow(index_ < count - 1);
}

LRESULT PhxShowItemInfoDialog::EvTabChange(NMHDR&) {
  if (!GetHandle() || busy_) return 0;
  const int sel = tab_->GetSel();
  auto* chosen = sel >= 0 ? reinterpret_cast<PhxShowInfoDialogPage*>(tab_->GetItemData(sel)) : nullptr;
  if (!chosen) return 0;
  // With two pages, the one not chosen is the one to hide.
  ShowPage(chosen == basic_ ? shooting_ : basic_, false);
  ShowPage(chosen, true);
  return 0;
}

void PhxShowItemInfoDialog::CmPrevious() {
  if (index_ <= 0) return;
  entry_ = list_[static_cast<size_t>(--index_)];
  ShowEntry();
  // At the end of the list ShowEntry has just disabled this button. The focus moves to the other
  // one, since a disabled button can't answer the keyboard.
  if (!previous_->IsWindowEnabled()) next_->SetFocus();
}

void PhxShowItemInfoDialog::CmNext() {
  if (index_ >= static_cast<int>(list_.size()) - 1) return;
  entry_ = list_[static_cast<size_t>(++index_)];
  ShowEntry();
  if (!next_->IsWindowEnabled()) previous_->SetFocus();
}

// The choice of page is stored on OK only. For a photo without a shooting tab the option is
// cleared, as that tab can't be selected.
void PhxShowItemInfoDialog::CmOk() {
  if (ShootingTabSelected())
    settings_ |= kPictureInfoOption;
  else
    settings_ &= ~kPictureInfoOption;
  PhxDialogBase::CmOk();
}

// With a pane order the dialog steps through its marked entries in that order, and the given entry
// only says where to start; without one it shows the given entry alone. Nothing opens when no
// entry is left.
void ShowItemInfoDialog(const std::vector<PhxItemInfo*>* paneOrder, PhxItemInfo* entry, int32_t& settingsWord) {
  std::vector<PhxItemInfo*> list;
  if (paneOrder) {
    for (PhxItemInfo* e : *paneOrder)
      if (e && e->IsMarked()) list.push_back(e);
  } else if (entry) {
    list.push_back(entry);
  }
  if (list.empty()) return;
  // Declared outside the try block, so a dialog whose Execute throws still exists while the
  // exception is reported and is destroyed on return.
  std::unique_ptr<PhxShowItemInfoDialog> dialog;
  try {
    dialog = std::make_unique<PhxShowItemInfoDialog>(list, entry, settingsWord);
    dialog->Execute();
  } catch (...) {
    ShowCaughtException();
  }
}
