/*
 * Runs a guide of several pages whose pictures come from the resource library PHX_OP.DLL.
 * RunOnePointGuide loads the library and runs the dialog modally; the dialog's page number then
 * decides which picture and which buttons are visible. Clicks arrive in the dialog's WindowProc,
 * where they turn the page, close the guide, or close it and pass a menu command on to the main
 * window. The "do not show again" choice goes straight into the general settings at the click, not
 * at closing. The dialog and its buttons draw with the palette handed in by the caller.
 */
#include "phx/dialogs/OnePointGuide.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "phx/core/base/PhxIds.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumbase/PhxEnvironment.h"
#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TModule.h"

namespace {

// Empty means the program's own folder. The file name is appended directly, so a folder set here
// must end with a backslash.
std::string gGuideFolder;

// The constructor takes each button's bitmap number from the distance of its id from IDC_OP_NEXT,
// not from its place in this array. The order here is therefore free, but renumbering the ids
// would change the pictures.
constexpr int kButtonIds[9] = {IDC_OP_NEXT,           IDC_OP_PREVIOUS,   IDC_OP_NEXT2,
                               IDC_OP_CLOSE,          IDC_OP_REGISTER_MANY, IDC_OP_REGISTER_FOLDER,
                               IDC_OP_IMPORT_CARD,    IDC_OP_IMPORT_TWAIN, IDC_OP_FIRST_PAGE};

// The first and last pages have their own sets and the pages between share one. IDC_OP_NEXT
// appears only on page 0 and IDC_OP_NEXT2 only on the middle pages, though both lead to NextPage.
bool ShownOn(int id, int page) {
  switch (page) {
    case 0:
      return id == IDC_OP_NEXT || id == IDC_OP_CLOSE || id == IDC_OP_REGISTER_FOLDER || id == IDC_OP_IMPORT_CARD ||
             id == IDC_OP_IMPORT_TWAIN;
    case OnePointDialog::kLastPage:
      return id == IDC_OP_PREVIOUS || id == IDC_OP_CLOSE || id == IDC_OP_REGISTER_MANY || id == IDC_OP_FIRST_PAGE;
    default:
      return id == IDC_OP_PREVIOUS || id == IDC_OP_NEXT2 || id == IDC_OP_CLOSE;
  }
}

// A picture that cannot be loaded becomes null instead of an exception, so one missing resource
// does not stop the guide. ODADrawEntire draws nothing for a state whose picture is null.
std::unique_ptr<TDib> LoadPicture(TModule* module, int id) {
  try {
    return std::make_unique<TDib>(*module, TResId(id));
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void SetOnePointFolderForTesting(const char* folder) { gGuideFolder = folder ? folder : ""; }

// ---- PhxOnePointButton -------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxOnePointButton, PhxBitmapButton)
  EV_WM_MOUSEMOVE,
END_RESPONSE_TABLE;

// With a nonzero style two more pictures are loaded at fixed distances: for bitmap 1121 the
// focused one is 1131 and the pushed one 1141. TWindow is named in the initializer list because a
// virtual base is constructed by the most derived class.
PhxOnePointButton::PhxOnePointButton(TWindow* parent, int id, int bitmapId, TModule* module, int32_t style)
    : TWindow(parent, nullptr, module), PhxBitmapButton(parent, id, bitmapId, module, style), style_(style) {
  normal_ = LoadPicture(module, bitmapId);
  if (style_) {
    focused_ = LoadPicture(module, bitmapId + 10);
    pushed_ = LoadPicture(module, bitmapId + 20);
  }
}

void PhxOnePointButton::ODADrawEntire(DRAWITEMSTRUCT& dis) {
  const TDib* picture = normal_.get();
  // The pushed picture needs both focus and selection; without focus the normal one is drawn even
  // while the button is down.
  if (style_ && (dis.itemState & ODS_FOCUS)) {
    picture = (dis.itemState & ODS_SELECTED) ? pushed_.get() : focused_.get();
    dis.itemState &= ~ODS_FOCUS;  // the picture shows the focus; no focus rectangle
  }
  if (!picture) return;
  // The old palette stays null when the button has none of its own, which is also what skips the
  // restoring call at the end.
  HPALETTE old = palette_ ? ::SelectPalette(dis.hDC, palette_, FALSE) : nullptr;
  if (palette_) ::RealizePalette(dis.hDC);
  const int w = dis.rcItem.right - dis.rcItem.left, h = dis.rcItem.bottom - dis.rcItem.top;
  // Rows are bottom-up: the top h rows of the picture start at its last h scan lines.
  ::SetDIBitsToDevice(dis.hDC, 0, 0, w, h, 0, picture->Height() > h ? picture->Height() - h : 0, 0,
                      picture->Height(), picture->GetBits(), picture->GetInfo(), DIB_RGB_COLORS);
  // A disabled button shows its picture washed out: every other pixel white, on the picture
  // only (a button wider than its picture keeps the page's colour beside it).
  if (dis.itemState & ODS_DISABLED) {
    const int pw = std::min(w, static_cast<int>(picture->Width()));
    const int ph = std::min(h, static_cast<int>(picture->Height()));
    // CreateBitmap wants each scan line aligned to a word, hence one WORD per row although eight
    // pixels need only a byte. 0x55 and 0xAA are alternating bits shifted by one, which gives the
    // checkerboard.
    static const WORD kChecker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    ScopedGdiObject<HBITMAP> pattern(::CreateBitmap(8, 8, 1, 1, kChecker));
    ScopedGdiObject<HBRUSH> brush(pattern ? ::CreatePatternBrush(pattern.Get()) : nullptr);
    if (brush) {
      // A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in the
      // background colour. Under the OR below, black leaves a pixel as it was and white turns it
      // white, so these two colours must be set before the fill.
      const COLORREF oldText = ::SetTextColor(dis.hDC, RGB(0, 0, 0));
      const COLORREF oldBack = ::SetBkColor(dis.hDC, RGB(255, 255, 255));
      HGDIOBJ oldBrush = ::SelectObject(dis.hDC, brush.Get());
      ::PatBlt(dis.hDC, 0, 0, pw, ph, 0x00FA0089);  // destination OR pattern
      ::SelectObject(dis.hDC, oldBrush);
      ::SetBkColor(dis.hDC, oldBack);
      ::SetTextColor(dis.hDC, oldText);
    }
  }
  if (old) ::SelectPalette(dis.hDC, old, FALSE);
}

// Windows also sends this message when the mouse has not moved, for instance after the windows
// under it change. Without the comparison with the last position, such a message would pull the
// focus back from a button reached by keyboard.
void PhxOnePointButton::EvMouseMove(UINT, const TPoint& point) {
  DefaultProcessing();
  if (point.x == last_.x && point.y == last_.y) return;
  last_ = POINT{point.x, point.y};
  // The button under the mouse shows its focused picture and answers Enter.
  ::SetFocus(GetHandle());
}

// ---- TransparentStatic -------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TransparentStatic, TStatic)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

TransparentStatic::TransparentStatic(TWindow* parent, int resourceId)
    : TWindow(parent, nullptr, nullptr), TStatic(parent, resourceId) {}

// Only the text is drawn, in transparent mode and without filling the background, so what lies
// behind the control stays visible. The buffer holds 255 characters, and longer text is cut.
void TransparentStatic::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  if (!dc) return;
  char text[256] = {};
  ::GetWindowTextA(GetHandle(), text, sizeof text);
  if (text[0]) {
    RECT client;
    ::GetClientRect(GetHandle(), &client);
    HGDIOBJ oldFont = ::SelectObject(dc, (HFONT)::SendMessageA(GetHandle(), WM_GETFONT, 0, 0));
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextA(dc, text, -1, &client, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
  }
  ::EndPaint(GetHandle(), &ps);
}

// ---- OnePointDialog ----------------------------------------------------------------------

OnePointDialog::OnePointDialog(TWindow* parent, TModule& library, HPALETTE screenPalette)
    : TWindow(parent, nullptr, &library),
      RDialog(parent, IDD_ONE_POINT, &library),
      library_(library),
      palette_(screenPalette),
      picture_(new PhxOnePointIcon(this, IDC_OP_PICTURE)),
      second_(new PhxOnePointIcon(this, IDC_OP_SECOND)),
      dontShowPicture_(new PhxBitmapButton(this, IDC_OP_DONT_SHOW_PICTURE, 1112, &library, 2)),
      text_(new TransparentStatic(this, IDC_OP_TEXT)) {
  for (int i = 0; i < 9; ++i) {
    buttons_[i] = new PhxOnePointButton(this, kButtonIds[i], 1121 + (kButtonIds[i] - IDC_OP_NEXT), &library, 6);
    buttons_[i]->SetPalette(palette_);
  }
}

// The base call comes first because the bitmaps and the button states need existing window
// handles.
void OnePointDialog::SetupWindow() {
  RDialog::SetupWindow();
  picture_->SetBitmap(library_.GetHandle(), 1101);
  second_->SetBitmap(library_.GetHandle(), 1111);
  ArrangeButtons();
  MoveTo(0x40000000, 0x40000000);
}

// Page pictures are numbered upwards from 1101, so page 2 shows 1103. The buttons are arranged
// again because their set depends on the page.
void OnePointDialog::ShowPicture() {
  picture_->SetBitmap(library_.GetHandle(), 1101 + page_);
  ::InvalidateRect(second_->GetHandle(), nullptr, FALSE);
  ArrangeButtons();
}

void OnePointDialog::ArrangeButtons() {
  for (int id : kButtonIds) {
    HWND button = ::GetDlgItem(GetHandle(), id);
    if (ShownOn(id, page_)) {
      ::ShowWindow(button, SW_SHOW);
      ::InvalidateRect(button, nullptr, FALSE);
    } else {
      ::ShowWindow(button, SW_HIDE);
    }
  }
  // "Do not show again" belongs to the first page only.
  const int show = page_ == 0 ? SW_SHOW : SW_HIDE;
  // The box is set from the settings each time the first page appears, so it agrees with the
  // stored flag after paging away and back.
  if (page_ == 0)
    ::CheckDlgButton(GetHandle(), IDC_OP_DONT_SHOW,
                     (GetGeneralSettingsA().displayFlags & kNoStartupGuide) ? BST_CHECKED : BST_UNCHECKED);
  ::ShowWindow(::GetDlgItem(GetHandle(), IDC_OP_DONT_SHOW), show);
  ::ShowWindow(::GetDlgItem(GetHandle(), IDC_OP_DONT_SHOW_PICTURE), show);
  // "TWAIN機器から" is greyed while the TWAIN items of the file menu are.
  ::EnableWindow(::GetDlgItem(GetHandle(), IDC_OP_IMPORT_TWAIN), IsTwainLibraryInstalled());
}

void OnePointDialog::NextPage() {
  if (page_ == kLastPage) return;
  ++page_;
  ShowPicture();
}

void OnePointDialog::PreviousPage() {
  if (page_ == 0) return;
  --page_;
  ShowPicture();
}

// Starting from 1 lets PreviousPage do the step to 0 and the redrawing. Setting 0 directly would
// make it return at its check for the first page.
void OnePointDialog::FirstPage() {
  page_ = 1;
  PreviousPage();
}

// The main window is looked up and the guide closed before the command goes out. SendMessageA
// returns only when the main window has handled the command, so the whole command runs before this
// click handler ends.
void OnePointDialog::CloseAndSend(UINT command) {
  TWindow* main = TApplication::Current() ? TApplication::Current()->GetMainWindow() : nullptr;
  CloseWindow(IDOK);
  if (main && main->GetHandle()) ::SendMessageA(main->GetHandle(), WM_COMMAND, command, 0);
}

LRESULT OnePointDialog::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PALETTECHANGED: {
      const LRESULT result = RDialog::WindowProc(msg, wp, lp);
      // The message names the window that caused the change. Realizing the palette in answer to
      // the dialog's own change would set off the same message again.
      if ((HWND)wp != GetHandle() && palette_) {
        ScopedGetDC dc(GetHandle());
        HPALETTE old = ::SelectPalette(dc.Get(), palette_, TRUE);
        if (::RealizePalette(dc.Get())) ::UpdateColors(dc.Get());
        ::SelectPalette(dc.Get(), old, TRUE);
      }
      return result;
    }
    case WM_QUERYNEWPALETTE:
      if (palette_) {
        ScopedGetDC dc(GetHandle());
        HPALETTE old = ::SelectPalette(dc.Get(), palette_, FALSE);
        // Coming to the foreground, the dialog realizes its palette with priority and repaints
        // only if some entries were mapped anew.
        if (::RealizePalette(dc.Get())) ::InvalidateRect(GetHandle(), nullptr, FALSE);
        ::SelectPalette(dc.Get(), old, FALSE);
      }
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED || HIWORD(wp) == 0) {
        GeneralSettingsA& a = GetGeneralSettingsA();
        switch (LOWORD(wp)) {
          case IDC_OP_DONT_SHOW:
            if (::IsDlgButtonChecked(GetHandle(), IDC_OP_DONT_SHOW) == BST_CHECKED) a.displayFlags |= kNoStartupGuide;
            else a.displayFlags &= ~kNoStartupGuide;
            return 0;
          case IDC_OP_DONT_SHOW_PICTURE: {
            // The picture acts as a second handle for the check box: it reads the present state,
            // flips it and stores the result. The box's own case above stores the state as it
            // finds it.
            const bool on = ::IsDlgButtonChecked(GetHandle(), IDC_OP_DONT_SHOW) != BST_CHECKED;
            ::CheckDlgButton(GetHandle(), IDC_OP_DONT_SHOW, on ? BST_CHECKED : BST_UNCHECKED);
            if (on) a.displayFlags |= kNoStartupGuide;
            else a.displayFlags &= ~kNoStartupGuide;
            return 0;
          }
          case IDC_OP_NEXT:
          case IDC_OP_NEXT2: NextPage(); return 0;
          case IDC_OP_PREVIOUS: PreviousPage(); return 0;
          case IDC_OP_FIRST_PAGE: FirstPage(); return 0;
          case IDC_OP_CLOSE: CloseWindow(IDOK); return 0;
          case IDC_OP_REGISTER_MANY: CloseAndSend(CM_REGISTER_MANY); return 0;
          case IDC_OP_REGISTER_FOLDER: CloseAndSend(CM_REGISTER_FOLDER); return 0;
          case IDC_OP_IMPORT_CARD: CloseAndSend(CM_IMPORT_CARD); return 0;
          case IDC_OP_IMPORT_TWAIN:
            if (IsTwainLibraryInstalled()) CloseAndSend(CM_IMPORT_TWAIN);
            return 0;
        }
      }
      break;
  }
  return RDialog::WindowProc(msg, wp, lp);
}

// A missing library, or a folder of that name, ends the call silently. The stored "do not show
// again" flag is not consulted here, so that decision lies with the caller.
void RunOnePointGuide(HPALETTE screenPalette) {
  const std::string path = (gGuideFolder.empty() ? GetProgramFolder() : gGuideFolder) + "PHX_OP.DLL";
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  try {
    // Declared before the dialog so that it is destroyed after it: the dialog keeps a reference to
    // the library and loads each page's picture from it.
    TModule library(path.c_str(), true, true);
    OnePointDialog dialog(main, library, screenPalette);
    dialog.Execute();
  } catch (...) {
    // The guide is an extra: it ends without a word.
  }
}
