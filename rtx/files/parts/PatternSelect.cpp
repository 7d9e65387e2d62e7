// "ﾀｲﾙの選択": the pattern a fill-pattern slot paints with, either one of the 192 built-in
// patterns of "RTX_TILE.BMP" or a tile registered in "RTXTEXTR.DLB"; and the pen-tip
// chooser, the same registered-tile page run alone on "RTX_PEN.DLB". A click chooses: the
// pages have no OK.
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/controls/LatticeList.h"
#include "rtx/controls/PrefsSheet.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/files/parts/IconsShow.h"
#include "rtx/files/parts/PartsDialogs.h"
#include "rtx/files/parts/PartsIds.h"
#include "rtx/files/parts/PartsLibrary.h"

namespace {

constexpr int kPatternCell = 24;
constexpr int kTipIcon = 36;

// Slots are 0 and 1, but a nonzero slot of whatever value picks the second setting. The pen-tip
// page has slot -1, so it must test Pens() before it uses these helpers.
SettingsField<uint8_t> SlotPatternNumber(int slot) { return slot ? FillPattern2 : FillPattern1; }
SettingsField<int16_t> SlotTileRecord(int slot) { return slot ? TileRecord2 : TileRecord1; }
uint8_t SlotTileFlag(int slot) { return slot ? kTileFlag2 : kTileFlag1; }

// Only this slot's bit changes; the other slot's bit is read and written back as it was.
void SetTileFlag(int slot, bool on) {
  const uint8_t flag = SlotTileFlag(slot);
  PenTipSource.Set((uint8_t)(on ? PenTipSource.Get() | flag : PenTipSource.Get() & ~flag));
}

TWindow* MainWindow() {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

// ---- the built-in patterns, each repeated over a cell of 24 dots ----

class PatternList : public LatticeList {
 public:
  PatternList(TWindow* parent, int id) : LatticeList(parent, id) {}
  // The drawing relies on LoadTilePatterns having run, which the page's constructor does before it
  // creates the list.
  void DrawCell(int x, int y, int n) override {
    if (!dc_) return;
    const unsigned char* lines = TilePatternLines(n);
    // Rows of 4 bytes: the pattern's two bytes and its first byte again fill 24 dots.
    unsigned char bits[kPatternCell * 4] = {};
    // A pattern is 16 lines high, so i % 16 starts it again for the last 8 rows: row 17 takes
    // bytes 2 and 3, as row 1 does. When there are no lines the bits stay zero and the cell comes
    // out white.
    for (int i = 0; i < kPatternCell && lines; ++i) {
      const unsigned char* line = lines + (i % 16) * 2;
      bits[i * 4] = line[0];
      bits[i * 4 + 1] = line[1];
      bits[i * 4 + 2] = line[0];
    }
    // BITMAPINFO itself has room for one colour only, while a 1-bit bitmap needs two, so the
    // header and both colours are laid out here.
    struct {
      BITMAPINFOHEADER head;
      RGBQUAD colours[2];
    } info{};
    info.head.biSize = sizeof info.head;
    info.head.biWidth = kPatternCell;
    // The negative height makes the bitmap top-down, so the first row in bits is the top row of
    // the cell.
    info.head.biHeight = -kPatternCell;
    info.head.biPlanes = 1;
    info.head.biBitCount = 1;
    info.colours[0] = RGBQUAD{255, 255, 255, 0};
    info.colours[1] = RGBQUAD{0, 0, 0, 0};  // the program's foreground colour
    ::SetDIBitsToDevice(dc_, x, y, kPatternCell, kPatternCell, 0, 0, 0, kPatternCell, bits,
                        reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    // Only the right and bottom edges are drawn; the neighbouring cells supply the other two.
    // LineTo leaves out its end point, so the second line runs to x + 24 to cover the corner at x
    // + 23. The old pen goes back into the DC before the new one leaves its scope, since GDI must
    // not delete a selected pen.
    ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    HGDIOBJ old = ::SelectObject(dc_, pen.Get());
    ::MoveToEx(dc_, x + kPatternCell - 1, y, nullptr);
    ::LineTo(dc_, x + kPatternCell - 1, y + kPatternCell - 1);
    ::MoveToEx(dc_, x, y + kPatternCell - 1, nullptr);
    ::LineTo(dc_, x + kPatternCell, y + kPatternCell - 1);
    ::SelectObject(dc_, old);
  }
};

// Ends the sheet the page belongs to, or the page run alone.
void EndChoice(TDialog* page, int result) {
  // In the sheet the result must reach the sheet, because its Execute() is what the caller waits
  // on. A page run alone has some other parent or none, the cast gives null, and the page closes
  // itself.
  auto* sheet = dynamic_cast<base_prefs_sheet*>(page->GetParentO());
  if (sheet) sheet->CloseWindow(result);
  else page->CloseWindow(result);
}

class fixed_pattern_page : public prefs_page {
 public:
  fixed_pattern_page(TWindow* parent, int slot) : prefs_page(parent, IDD_PATTERN_FIXED), slot_(slot) {
    LoadTilePatterns();
    list_ = new PatternList(this, IDC_PATTERN_LIST);
  }
  void LoadSettings() override {
    list_->SetCount(192);
    list_->SetGeometry(kPatternCell, kPatternCell, 8, 5);
    // The setting is a byte and can hold up to 255; the remainder keeps it inside the list, so 200
    // becomes 8.
    const int n = SlotPatternNumber(slot_).Get() % 192;
    list_->SetSelection(n);  // scrolls it into view
    // Clearing the selection leaves the list scrolled to the current pattern, which then shows by
    // its mark alone.
    list_->SetSelection(-1);
    list_->SetMarked(n);
    list_->FitWindowSize();
  }
  // Nothing is left to store when the page closes: Choose writes the settings at the click.
  void StoreSettings() override {}
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (id == IDC_PATTERN_LIST && code == kLatticeClicked) {
      Choose(list_->GetSelection());
      return 0;
    }
    return prefs_page::EvCommand(id, control, code);
  }

 private:
  // The picture is made before a setting is touched, so a failure cancels with the old choice
  // intact. The tile record keeps its low 15 bits and loses only the top one: 0x8005 becomes 5.
  void Choose(int n) {
    if (n < 0 || n >= 192) return;
    Colorpctldef* picture = PatternPicture(n);
    if (!picture) {
      EndChoice(this, IDCANCEL);
      return;
    }
    SetFillPatternPicture(slot_, picture);
    SlotPatternNumber(slot_).Set((uint8_t)n);
    // With the bit cleared, the sheet opens on this page the next time.
    SetTileFlag(slot_, false);
    // A pattern chosen undoes "no pattern": the slot is rebuilt from its number at the
    // next start as well.
    SlotTileRecord(slot_).Set((int16_t)(SlotTileRecord(slot_).Get() & 0x7FFF));
    EndChoice(this, IDOK);
  }

  int slot_;
  PatternList* list_;
};

// The registered tiles or pen tips as icons of 36 dots on a grey ramp; the pen tips drawn
// inverted, so that full coverage shows black.
class TipGrid : public IconsShow {
 public:
  TipGrid(TWindow* parent, int id) : IconsShow(parent, id, 5, 3, kTipIcon) {}
  void DrawCell(int x, int y, int i) override {
    LibraryAccess* shown = PartsSelection().library;
    if (dc_) {
      RECT r{x, y, x + grid_.cellWidth, y + grid_.cellHeight};
      ::FillRect(dc_, &r, GetSysColorBrush(COLOR_WINDOW));
    }
    // Cells past the last item, and items that fail to load, stay blank but still get their frame.
    // LoadSmall leaves its result in the library's own picture, so each icon is drawn before the
    // next one is loaded.
    if (dc_ && shown && i < grid_.count && shown->LoadSmall(i)) {
      PalletDef grey[PALLET_ENTRIES];
      for (int k = 0; k < PALLET_ENTRIES; ++k) {
        // Inverted, index 0 becomes white and index 255 black.
        const uint8_t v = (uint8_t)(inverted ? 255 - k : k);
        grey[k] = PalletDef{v, v, v, 0};
      }
      DrawLibraryIcon(dc_, &shown->picture, kTipIcon, x, y, grey);
    }
    DrawCellFrame(x, y);
  }
  bool inverted = false;
};

// The open library sits in the shared PartsSelection() from constructor to destructor, and the
// grid reads it there while drawing. Two of these pages must therefore not exist at the same time.
class free_pattern_page : public prefs_page {
 public:
  // slot < 0: the pen tips, the chosen tip handed out through tip.
  free_pattern_page(TWindow* parent, int slot, Colorpctldef** tip = nullptr)
      : prefs_page(parent, slot < 0 ? IDD_PEN_TIP_CALL : IDD_PATTERN_FREE), slot_(slot), tip_(tip) {
    const bool pens = slot_ < 0;
    // A library still held in the shared selection is closed first, before its pointer is
    // overwritten.
    ClosePartsSelectionLibrary();
    const std::string path =
        sjis::JoinPath(DataFolderPath().c_str(), pens ? "RTX_PEN.DLB" : "RTXTEXTR.DLB");
    PartsSelection().library = OpenPartsLibrary(path.c_str(), 0);
    // The destructor does not run after this throw, but there is no open library to close either.
    // The message number travels in the exception to the function that opened the dialog.
    if (!PartsSelection().library) throw TXOwl(pens ? IDS_PARTS_NO_PEN_FILE : IDS_PARTS_NO_TILE_FILE);
    SetLibraryTarget(PartsSelection().library);
    grid_ = new TipGrid(this, pens ? IDC_PEN_TIP_GRID : IDC_TEXTURE_GRID);
  }
  ~free_pattern_page() override { ClosePartsSelectionLibrary(); }

  void LoadSettings() override {
    LibraryAccess* library = PartsSelection().library;
    if (!Pens()) {
      // WM_SETFONT does not hand the font over, so it is kept in a member for as long as the page
      // may show it.
      font_.Reset(::CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック"));
      ::SendDlgItemMessageA(HWindow, IDC_TEXTURE_INFO, WM_SETFONT, (WPARAM)font_.Get(), FALSE);
    }
    const int count = library ? library->MakeNameList() : 0;
    grid_->SetCount(count);
    if (count < 2) return;
    int position = -1;
    if (Pens()) {
      char name[16];
      std::snprintf(name, sizeof name, "%d", PenTipRecord.Get());
      // A result of 0 turns into -1 here, and the test below then leaves the grid without a mark.
      position = library->CheckSameName(name) - 1;
    } else {
      // The stored value is a record number: after deletions it is no list position.
      position = library->GetRelativeIndex(SlotTileRecord(slot_).Get() & 0x7FFF);
    }
    grid_->inverted = Pens();
    if (position < 0) return;
    grid_->SetSelection(position);  // scrolls it into view
    grid_->SetSelection(-1);
    grid_->SetMarked(position);
    if (!Pens()) ShowInfo(position);
  }
  void StoreSettings() override {}

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    // Every notification from the grid ends here, and other controls go to the base class.
    // Hovering matters only for tiles, as the info line is used only with them.
    if (id == (UINT)(Pens() ? IDC_PEN_TIP_GRID : IDC_TEXTURE_GRID)) {
      if (code == kLatticeClicked) Choose(grid_->GetSelection());
      if (code == kLatticeHover && !Pens()) ShowInfo(grid_->HoverItem());
      return 0;
    }
    return prefs_page::EvCommand(id, control, code);
  }

 private:
  bool Pens() const { return slot_ < 0; }

  // A position outside the list or a failed load writes the empty text, which wipes the details of
  // the item shown before.
  void ShowInfo(int position) {
    LibraryAccess* library = PartsSelection().library;
    char text[80] = "";
    if (library && position >= 0 && position < library->listed && library->LoadSmall(position))
      std::snprintf(text, sizeof text, "%d x %d %s", (int)library->fullWidth, (int)library->fullHeight,
                    library->PartsName(position));
    ::SetDlgItemTextA(HWindow, IDC_TEXTURE_INFO, text);
  }

  // The full picture is loaded and turned into a block before any setting changes, so each failure
  // leaves the old choice in force.
  void Choose(int position) {
    LibraryAccess* library = PartsSelection().library;
    if (!library || position < 0 || position >= library->listed) return;
    if (!library->LoadImageA(position)) {
      ShowMessageId(IDS_PARTS_CANNOT_LOAD);
      EndChoice(this, IDCANCEL);
      return;
    }
    Colorpctldef* block = library->picture.pixels ? MakeTipBlock(library->picture) : nullptr;
    if (!block) {
      EndChoice(this, IDCANCEL);
      return;
    }
    const int record = library->RecordAt(position);
    if (Pens()) {
      PenTipRecord.Set((uint8_t)record);
      // The block passes to whoever supplied tip; with no taker it is freed here.
      if (tip_) *tip_ = block;
      else FreeBlock(block);
    } else {
      SlotTileRecord(slot_).Set((int16_t)record);
      SetFillPatternPicture(slot_, block);
      // This bit marks the slot as painting with a tile. The built-in pattern number is left as it
      // was.
      SetTileFlag(slot_, true);
    }
    EndChoice(this, IDOK);
  }

  int slot_;
  Colorpctldef** tip_;
  TipGrid* grid_;
  ScopedGdiObject<HFONT> font_;
};

class patternselect_sheet : public base_prefs_sheet {
 public:
  patternselect_sheet(TWindow* parent, int slot) : base_prefs_sheet(parent, IDD_PATTERN_SHEET, false) {
    // The second page throws when its library cannot be opened, and by then the first page exists.
    // The base class destructor still runs after a throw from this constructor, so the pointers
    // are cleared to keep it from meeting deleted pages.
    try {
      pages_[0] = new fixed_pattern_page(this, slot);
      pages_[1] = new free_pattern_page(this, slot);
    } catch (...) {
      for (prefs_page*& page : pages_) {
        delete page;
        page = nullptr;
      }
      throw;
    }
    pageCount_ = 2;
    // The sheet opens on the page that the slot's present pattern came from.
    selectedPage_ = (PenTipSource.Get() & SlotTileFlag(slot)) ? 1 : 0;
    moveButtons_ = true;
  }
  void SetupWindow() override {
    base_prefs_sheet::SetupWindow();
    // The two tabs share the strip's width.
    HWND tab = ::GetDlgItem(HWindow, 6041);
    RECT strip{}, first{};
    ::GetClientRect(tab, &strip);
    ::SendMessageA(tab, TCM_GETITEMRECT, 0, (LPARAM)&first);
    // Each tab gets half the strip less 2 dots: a strip of 300 gives 148 each, 296 together. The
    // height is taken over from the first tab.
    const int width = (strip.right - strip.left) / 2 - 2;
    ::SendMessageA(tab, TCM_SETITEMSIZE, 0, MAKELPARAM(width, first.bottom - first.top));
  }
};

}  // namespace

// True means that a choice was made and already stored. A TXOwl thrown while the pages are built
// is reported here, by its message number if it has one and otherwise by its text.
bool ShowPatternSelectSheet(bool second) {
  try {
    patternselect_sheet sheet(MainWindow(), second ? 1 : 0);
    return sheet.Execute() == IDOK;
  } catch (const TXOwl& e) {
    if (e.GetResId()) ShowMessageId(e.GetResId());
    else ShowMessageText(e.what());
    return false;
  }
}

// The caller owns the returned block. Choose fills tip just before it ends the page with IDOK, so
// a cancelled choice or a library that cannot be opened gives null.
Colorpctldef* ChoosePenTipPart() {
  Colorpctldef* tip = nullptr;
  try {
    free_pattern_page page(MainWindow(), -1, &tip);
    if (page.Execute() != IDOK) {
      FreeBlock(tip);
      return nullptr;
    }
  } catch (const TXOwl& e) {
    if (e.GetResId()) ShowMessageId(e.GetResId());
    else ShowMessageText(e.what());
    return nullptr;
  }
  return tip;
}
