/*
 * Collects the faces GDI reports into a list of fonts ready to draw with, and runs a modal dialog
 * in which the user picks one by name. Building takes two enumeration passes through the same
 * callback, the first to count and the second to fill. The dialog keeps its state in a record on
 * the caller's stack, filters the list into an owner-drawn list box and ends as soon as a row is
 * selected. The chosen name goes back through the caller's buffer. The filter ticks and the
 * plain-names switch are globals, so they outlast each dialog.
 */
#include "rtx/text/FontChooser.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Scoped.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/text/PopupPlacement.h"

namespace {

constexpr int kList = 5603, kNamesPlain = 5604, kJapanese = 5605, kWestern = 5606, kTrueTypeOnly = 5602;
constexpr int kItemHeight = 24;
constexpr int kMinList = 135, kMaxList = 510;
// The TrueType mark beside a TrueType face's name, and its mask (the program's bitmaps).
constexpr int kTrueTypeMark = 5611, kTrueTypeMarkMask = 5612;

void PlatformEnumerator(HDC dc, FONTENUMPROCA take, LPARAM data) {
  // DEFAULT_CHARSET with an empty face name asks GDI for each family in each character set it
  // supports, which is why one name can reach the callback several times.
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  ::EnumFontFamiliesExA(dc, &lf, take, data, 0);
}

FontEnumerator gEnumerator = PlatformEnumerator;
std::unique_ptr<FontList> gInstalled;

// The flags of a face that is listed, or -1.
int32_t FlagsOf(const LOGFONTA& lf, const TEXTMETRICA& tm, DWORD type) {
  // Names starting with @ are the variants Windows offers for vertical writing. An empty name is
  // dropped by the same test.
  const char c = lf.lfFaceName[0];
  if (!c || c == '@' || c == '#' || c == '$' || c == '%' || c == '&') return -1;
  int32_t flags;
  if (lf.lfCharSet == SHIFTJIS_CHARSET) flags = kFontJapanese;
  else if (lf.lfCharSet == SYMBOL_CHARSET) flags = kFontSymbol;
  else if (lf.lfCharSet == ANSI_CHARSET) flags = 0;
  else return -1;
  const bool trueType = (type & TRUETYPE_FONTTYPE) || (tm.tmPitchAndFamily & TMPF_TRUETYPE);
  if (!trueType && !(type & RASTER_FONTTYPE) && (tm.tmPitchAndFamily & TMPF_VECTOR)) return -1;  // vector fonts
  // The kind bit already in flags selects the TrueType bit to add, so the character set must be
  // settled first. A Shift-JIS TrueType face ends with both kFontJapanese and
  // kFontTrueTypeJapanese.
  if (trueType) flags |= flags & kFontJapanese ? kFontTrueTypeJapanese : flags & kFontSymbol ? kFontTrueTypeSymbol
                                                                                               : kFontTrueTypeWestern;
  return flags;
}

struct Pass {
  FontList* list = nullptr;  // null: counting
  int32_t counted = 0;
  int32_t limit = kMaxListedFonts;
};

// Returning 1 asks for the next face and 0 ends the enumeration. The counting pass does not look
// for repeated names, so its total is an upper bound: a face reported as ANSI and as Shift-JIS
// counts twice but fills one entry.
int CALLBACK TakeFace(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data) {
  auto* pass = reinterpret_cast<Pass*>(data);
  const int32_t flags = FlagsOf(*lf, *tm, type);
  if (flags < 0) return 1;
  // The same family comes once per character set: a name is listed once.
  if (pass->list) {
    for (FontEntry& e : pass->list->entries)
      if (std::strncmp(e.name, lf->lfFaceName, sizeof e.name - 1) == 0) {
        // A face that comes in several character sets is listed with all its kinds.
        e.flags = uint8_t(e.flags | flags);
        return 1;
      }
    // Tested only after the search for the name, so a full list still merges kinds into its
    // entries until the first new name stops the pass.
    if (int32_t(pass->list->entries.size()) >= pass->limit) return 0;
    FontEntry entry;
    entry.flags = uint8_t(flags);
    std::strncpy(entry.name, lf->lfFaceName, sizeof entry.name - 1);
    LOGFONTA shown = *lf;
    // A negative height makes GDI match the height of the characters rather than of the cell, and
    // a width of 0 lets it choose the natural proportions.
    shown.lfHeight = -kItemHeight;
    shown.lfWidth = 0;
    entry.font = ::CreateFontIndirectA(&shown);
    pass->list->entries.push_back(entry);
    return 1;
  }
  ++pass->counted;
  return pass->counted < pass->limit ? 1 : 0;
}

}  // namespace

// The entries are plain records, copied in and out of the list, so the list deletes the faces
// it holds by hand.
FontList::~FontList() {
  for (FontEntry& e : entries)
    if (e.font) ::DeleteObject(e.font);
}

// Passing null puts the GDI enumerator back. A replacement must report the same faces on both
// passes, since the first sets the limit for the second.
void SetFontEnumerator(FontEnumerator enumerator) { gEnumerator = enumerator ? enumerator : PlatformEnumerator; }

std::unique_ptr<FontList> BuildFontList(HDC dc) {
  Pass count;
  gEnumerator(dc, TakeFace, reinterpret_cast<LPARAM>(&count));
  std::unique_ptr<FontList> list(new (std::nothrow) FontList);
  if (!list) return nullptr;
  Pass fill;
  fill.list = list.get();
  fill.limit = std::min(count.counted, kMaxListedFonts);
  list->entries.reserve(size_t(fill.limit));
  gEnumerator(dc, TakeFace, reinterpret_cast<LPARAM>(&fill));
  return list;
}

// The list is built on the first call and dc is ignored after that. The pointer stays owned here
// and is valid until FreeInstalledFontList; a build that returned null is tried again on the next
// call.
FontList* GetInstalledFontList(HDC dc) {
  if (!gInstalled) gInstalled = BuildFontList(dc);
  return gInstalled.get();
}

void FreeInstalledFontList() { gInstalled.reset(); }

// Looks only in a list that GetInstalledFontList has already built and never builds one, so -1
// means either no list yet or no such name.
int32_t GetInstalledFontFlags(const char* name) {
  if (!gInstalled || !name) return -1;
  for (const FontEntry& e : gInstalled->entries)
    if (std::strncmp(e.name, name, sizeof e.name) == 0) return e.flags & 0xE3;
  return -1;
}

// The count is held between 5 and 20 rows: 3 faces give 25 * 5 + 10 = 135 and 30 faces give 25 *
// 20 + 10 = 510, the same values as kMinList and kMaxList.
int32_t FontChooserListHeight(int32_t count) { return 25 * std::clamp(count, 5, 20) + 10; }

namespace {

// The "和文"/"欧文" ticks of the 3-D text's chooser, kept for the program run.
int32_t gFilter = 3;
// "書体名": names drawn in one plain face instead of their own.
bool gPlainNames = false;

struct Chooser {
  FontList* list = nullptr;
  char* name = nullptr;
  HWND anchor = nullptr;
  // Stays 2 when the user picks the name that was already current, which both callers treat as no
  // change.
  int32_t answer = 2;
  bool symbol = false;
  int frame = 0;  // window height less the list's
  int32_t kind = 2;  // 0 Japanese faces, 1 Western faces, 2 TrueType faces of the ticked kinds
  bool* trueTypeOnly = nullptr;  // kinds 0 and 1: "TrueTypeﾌｫﾝﾄだけ", in and out
  ScopedGdiObject<HBITMAP> mark, markMask;  // the TrueType mark, for the run of the chooser
};

// Whether an entry belongs in the list of the chooser's kind.
bool Listed(const Chooser* c, const FontEntry& e) {
  if (c->kind == 2) {
    // With neither tick set the mask is 0 and the list is empty. A face merged from both character
    // sets shows under either tick.
    const uint8_t mask = uint8_t(((gFilter & 1) ? kFontTrueTypeJapanese : 0) | ((gFilter & 2) ? kFontTrueTypeWestern : 0));
    return (e.flags & mask) != 0;
  }
  if (c->trueTypeOnly && *c->trueTypeOnly && !(e.flags & (kFontTrueTypeJapanese | kFontTrueTypeWestern))) return false;
  if (e.flags & kFontSymbol) return false;
  // A face with both Japanese and Western kinds counts as Japanese here, so kind 1 leaves it out.
  return c->kind == 0 ? (e.flags & kFontJapanese) != 0 : (e.flags & kFontJapanese) == 0;
}

void Fill(HWND dialog, Chooser* c) {
  HWND box = ::GetDlgItem(dialog, kList);
  ::SendMessageA(box, LB_RESETCONTENT, 0, 0);
  // Skipped entries make row numbers differ from entry indexes, so each row carries its index as
  // item data. Drawing and selection rely on it, and the entries must not be reordered while the
  // dialog is open.
  for (size_t i = 0; i < c->list->entries.size(); ++i) {
    const FontEntry& e = c->list->entries[i];
    if (!Listed(c, e)) continue;
    const LRESULT at = ::SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name));
    ::SendMessageA(box, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
  }
  // The selection is restored by name because a refill changes the row numbers. LB_SETCURSEL sends
  // no LBN_SELCHANGE, so this does not close the dialog.
  const LRESULT current = ::SendMessageA(box, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(c->name));
  ::SendMessageA(box, LB_SETCURSEL, current == LB_ERR ? WPARAM(-1) : WPARAM(current), 0);
}

void Place(HWND dialog, Chooser* c) {
  const int count = int(::SendDlgItemMessageA(dialog, kList, LB_GETCOUNT, 0, 0));
  int h = FontChooserListHeight(count);
  const int width = 2 * ::GetSystemMetrics(SM_CXDLGFRAME) + 402 + ::GetSystemMetrics(SM_CXVSCROLL);
  // The extra 24 is the space around the list: 22 above it for the tick boxes and 2 below.
  c->frame = 2 * ::GetSystemMetrics(SM_CYDLGFRAME) + ::GetSystemMetrics(SM_CYCAPTION) + 24;
  const int screen = ::GetSystemMetrics(SM_CYSCREEN);
  // Shrinks a list too tall for the screen. With a screen of 480 and a frame of 60, 420 / 25 gives
  // 16 rows and a height of 384.
  if (c->frame + h > screen) h = 24 * ((screen - c->frame) / 25);
  POINT at{0, 0};
  if (c->anchor) {
    PlacePopupAtWindow(c->anchor, at);
    // A negative y gives the line the window's bottom edge must rest on. For -700 and a total
    // height of 500 the top becomes 200.
    if (at.y < 0) at.y = -at.y - (c->frame + h);
    // Beside a button near the screen's right edge the list would run off it.
    int x = at.x, y = at.y;
    KeepWholeOnWorkArea(x, y, width, c->frame + h);
    at = {x, y};
  }
  ::SetWindowPos(dialog, nullptr, at.x, at.y, width, c->frame + h, SWP_NOZORDER | (c->anchor ? 0 : SWP_NOMOVE));
  RECT client;
  ::GetClientRect(dialog, &client);
  ::SetWindowPos(::GetDlgItem(dialog, kList), nullptr, 0, 22, client.right, client.bottom - 24, SWP_NOZORDER);
}

INT_PTR CALLBACK ChooserProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG stores the pointer. Sizing and measuring messages can come earlier,
  // so their cases test c or do without it.
  auto* c = reinterpret_cast<Chooser*>(::GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      c = reinterpret_cast<Chooser*>(lp);
      ::SetWindowLongPtrA(dialog, DWLP_USER, lp);
      c->mark.Reset(::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTrueTypeMark)));
      c->markMask.Reset(::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTrueTypeMarkMask)));
      ::CheckDlgButton(dialog, kNamesPlain, gPlainNames ? BST_CHECKED : BST_UNCHECKED);
      if (c->trueTypeOnly) ::CheckDlgButton(dialog, kTrueTypeOnly, *c->trueTypeOnly ? BST_CHECKED : BST_UNCHECKED);
      ::CheckDlgButton(dialog, kJapanese, (gFilter & 1) ? BST_CHECKED : BST_UNCHECKED);
      ::CheckDlgButton(dialog, kWestern, (gFilter & 2) ? BST_CHECKED : BST_UNCHECKED);
      Fill(dialog, c);
      // Must follow Fill, because the height comes from the number of rows. Later refills keep the
      // window's size.
      Place(dialog, c);
      return TRUE;
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = kItemHeight;
      return TRUE;
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      // An empty list box that has the focus sends -1, and there is then no item data to index
      // with.
      if (d->itemID == UINT(-1)) return TRUE;
      const FontEntry& e = c->list->entries[size_t(d->itemData)];
      const bool selected = (d->itemState & ODS_SELECTED) != 0;
      RECT r = d->rcItem;
      // The selected row is highlighted but for its top line and left column, which keep
      // the list's colour and part it from the rows about it.
      ::FillRect(d->hDC, &r, ::GetSysColorBrush(COLOR_WINDOW));
      if (selected) {
        const RECT fill = {r.left + 1, r.top + 1, r.right, r.bottom};
        ::FillRect(d->hDC, &fill, ::GetSysColorBrush(COLOR_HIGHLIGHT));
      }
      ::SetBkMode(d->hDC, TRANSPARENT);
      ::SetTextColor(d->hDC, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
      // Declared outside the if so that the font lives until the old one has been selected back;
      // GDI does not delete a font still selected into a device context.
      ScopedGdiObject<HFONT> plain;
      if (gPlainNames)
        plain.Reset(::CreateFontA(-kItemHeight, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "FixedSys"));
      HGDIOBJ old = ::SelectObject(d->hDC, plain ? plain.Get() : e.font);
      if ((e.flags & 0xE0) && c->mark && c->markMask)
        DrawMaskedBitmap(d->hDC, r.left + 1, r.top + 4, c->mark.Get(), c->markMask.Get());
      ::TextOutA(d->hDC, r.left + 18, r.top + 1, e.name, int(std::strlen(e.name)));
      ::SelectObject(d->hDC, old);
      if (d->itemState & ODS_FOCUS) ::DrawFocusRect(d->hDC, &r);
      return TRUE;
    }
    case WM_GETMINMAXINFO:
      // The frame is 0 until Place has measured it, and limits made from 0 would be too small.
      if (c && c->frame) {
        auto* m = reinterpret_cast<MINMAXINFO*>(lp);
        m->ptMinTrackSize.y = c->frame + kMinList;
        m->ptMaxTrackSize.y = c->frame + kMaxList - 1;
      }
      return TRUE;
    case WM_SIZE:
      if (c) ::SetWindowPos(::GetDlgItem(dialog, kList), nullptr, 0, 22, LOWORD(lp), HIWORD(lp) - 24, SWP_NOZORDER);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kList:
          if (HIWORD(wp) == LBN_SELCHANGE) {
            const LRESULT at = ::SendDlgItemMessageA(dialog, kList, LB_GETCURSEL, 0, 0);
            if (at != LB_ERR) {
              const FontEntry& e = c->list->entries[size_t(::SendDlgItemMessageA(dialog, kList, LB_GETITEMDATA, at, 0))];
              if (std::strncmp(e.name, c->name, 32) != 0) {
                // The caller's buffer must hold at least 33 bytes. Clearing it first guarantees
                // the terminator after a copy of up to 31 characters.
                std::memset(c->name, 0, 33);
                std::strncpy(c->name, e.name, 31);
                c->symbol = (e.flags & kFontTrueTypeSymbol) != 0;
                c->answer = 1;
              }
            }
            ::EndDialog(dialog, c->answer);
          }
          return TRUE;
        case kNamesPlain:
          gPlainNames = ::IsDlgButtonChecked(dialog, kNamesPlain) == BST_CHECKED;
          ::InvalidateRect(::GetDlgItem(dialog, kList), nullptr, TRUE);
          return TRUE;
        case kTrueTypeOnly:
          // Written straight to the caller's variable, so the new setting remains even if the
          // dialog is then cancelled.
          if (c->trueTypeOnly) *c->trueTypeOnly = ::IsDlgButtonChecked(dialog, kTrueTypeOnly) == BST_CHECKED;
          Fill(dialog, c);
          return TRUE;
        case kJapanese:
        case kWestern:
          // Both ticks give 3, Japanese alone 1 and Western alone 2. Only kind 2 reads this
          // filter.
          gFilter = (::IsDlgButtonChecked(dialog, kJapanese) == BST_CHECKED ? 1 : 0) |
                    (::IsDlgButtonChecked(dialog, kWestern) == BST_CHECKED ? 2 : 0);
          Fill(dialog, c);
          return TRUE;
        case IDCANCEL:
          ::EndDialog(dialog, 2);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

void SetFontChooserPlainNames(bool plain) { gPlainNames = plain; }
bool FontChooserPlainNames() { return gPlainNames; }

int32_t ChooseFontFor3DText(HWND parent, char* name, HWND anchor) {
  ScopedGetDC dc(nullptr);
  // A fresh list is built for each call. Its fonts draw the rows, so it has to outlive the modal
  // dialog, and it is freed on return.
  std::unique_ptr<FontList> list = BuildFontList(dc.Get());
  if (!list) return 0;
  Chooser c;
  c.list = list.get();
  c.name = name;
  c.anchor = anchor;
  const INT_PTR r = ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(5601), parent, ChooserProc,
                                      reinterpret_cast<LPARAM>(&c));
  // Cancelling, picking the current name again and a dialog that fails to open all give 0.
  if (r != 1) return 0;
  return c.symbol ? 2 : 1;
}

int32_t ChooseFontOfKind(HWND parent, int32_t kind, FontList* list, char* name, HWND anchor, bool* trueTypeOnly,
                         uint8_t* flags) {
  if (!list || (kind != 0 && kind != 1)) return 2;
  Chooser c;
  c.list = list;
  c.name = name;
  c.anchor = anchor;
  c.kind = kind;
  c.trueTypeOnly = trueTypeOnly;
  const INT_PTR r = ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(5600), parent, ChooserProc,
                                      reinterpret_cast<LPARAM>(&c));
  if (r != 1) return 2;
  // Filled only when a new name was chosen; on the returns of 2 the caller's flags keep their old
  // value. The full flags are given here, without the 0xE3 mask of GetInstalledFontFlags.
  if (flags) {
    *flags = 0;
    for (const FontEntry& e : list->entries)
      if (std::strncmp(e.name, name, sizeof e.name) == 0) *flags = e.flags;
  }
  return 1;
}
