/*
 * Finds control texts that a made dialog cannot show whole, by measuring them with GDI in the
 * control's own font against its client rectangle, and controls that run over the frame of their
 * group box. MeasureModule drives the work: for each template it puts placeholder classes in
 * place, has the dialog made by the program's maker or from the template itself, collects the
 * misfits, drops the noted ones and writes out the rest. The raw template bytes are parsed
 * separately, because the child style and the control classes must be known before the dialog can
 * be created. The text helpers measure with whatever font is selected into the DC they get, so
 * their callers select the control's font first.
 */
#include "platform/testing/DialogTextFit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/Scoped.h"

namespace textfit {

namespace {

// The text without its mnemonic marks: "&&" shows one '&', a lone '&' none. The lead byte of
// a double-byte character takes its trail byte along (a trail byte may be 0x26).
std::string WithoutMarks(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = (unsigned char)text[i];
    // The pair test comes before the '&' test, so a trail byte is copied without being looked at.
    // A lead byte that ends the text has no trail byte and is copied alone by the last branch.
    if (IsDBCSLeadByteEx(932, c) && i + 1 < text.size()) {
      shown += text[i];
      shown += text[++i];
    } else if (c == '&') {
      // The second '&' of a pair is copied and stepped over: "A && B" becomes "A & B", "&Open"
      // becomes "Open", and a '&' at the very end disappears.
      if (i + 1 < text.size() && text[i + 1] == '&') shown += text[++i];
    } else {
      shown += text[i];
    }
  }
  return shown;
}

// The reported length can exceed the real one for double-byte text, so it serves only to size the
// buffer, with one byte more for the terminator; the string is then cut at the first null. A
// control without text gives an empty string.
std::string TextOf(HWND control) {
  const int n = GetWindowTextLengthA(control);
  std::string text(n + 1, '\0');
  GetWindowTextA(control, &text[0], n + 1);
  text.resize(strnlen(text.c_str(), text.size()));
  return text;
}

struct Measure {
  HDC dc;
  TEXTMETRICA metrics{};
};

// Measures text that breaks only at its own line feeds: the width of the widest line, and the
// font's height times the number of lines, without external leading.
SIZE LineExtent(HDC dc, const std::string& text) {
  SIZE whole{0, 0};
  size_t start = 0;
  int lines = 0;
  TEXTMETRICA m{};
  GetTextMetricsA(dc, &m);
  // With <= an empty text still counts as one line, and a line feed at the end adds an empty one:
  // "ab\n" has two lines.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, line.c_str(), (int)line.size(), &s);
    whole.cx = std::max(whole.cx, s.cx);
    ++lines;
    start = end + 1;
  }
  whole.cy = lines * m.tmHeight;
  return whole;
}

// Lays the text out in lines of at most `width` pixels as the dialog's static texts break
// Japanese text: between any two double-byte or half-width katakana characters, at the spaces
// between words of single-byte letters, and at each line feed. The number of lines, and the
// widest line (wider than the width when a word alone is).
int WrappedLines(HDC dc, const std::string& text, int width, int* widest) {
  auto extent = [&](const std::string& t) {
    SIZE s{0, 0};
    if (!t.empty()) GetTextExtentPoint32A(dc, t.c_str(), (int)t.size(), &s);
    return (int)s.cx;
  };
  int lines = 0;
  *widest = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    // The pieces no break may fall inside: a word of single-byte letters, or one character.
    std::vector<std::string> pieces;
    for (size_t i = 0; i < paragraph.size();) {
      const unsigned char c = (unsigned char)paragraph[i];
      if (IsDBCSLeadByteEx(932, c) && i + 1 < paragraph.size()) {
        pieces.push_back(paragraph.substr(i, 2));
        i += 2;
      } else if (c == ' ' || (c >= 0xA1 && c <= 0xDF)) {
        pieces.push_back(paragraph.substr(i, 1));
        ++i;
      } else {
        // A word runs up to the next space, double-byte character or half-width katakana, so "abc
        // def" gives the pieces "abc", " " and "def".
        size_t j = i;
        while (j < paragraph.size()) {
          const unsigned char d = (unsigned char)paragraph[j];
          if (d == ' ' || IsDBCSLeadByteEx(932, d) || (d >= 0xA1 && d <= 0xDF)) break;
          ++j;
        }
        pieces.push_back(paragraph.substr(i, j - i));
        i = j;
      }
    }
    std::string line;
    // Counted before any piece is placed, so an empty paragraph between two line feeds takes a
    // line as well.
    ++lines;
    for (const std::string& piece : pieces) {
      // The joined line is measured afresh with each piece. At 10 pixels a letter and a width of
      // 50, "abc " takes 40 and "abc def" would take 70, so "def" starts a second line and the
      // widest is 30, the trailing space being dropped. A piece wider than the width still goes
      // onto an empty line, which pushes *widest past the width and lets WrappedFits see it.
      if (!line.empty() && extent(line + piece) > width) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        *widest = std::max(*widest, extent(line));
        ++lines;
        line.clear();
        if (piece == " ") continue;  // a space at the break goes
      }
      line += piece;
    }
    *widest = std::max(*widest, extent(line));
    start = end + 1;
  }
  return lines;
}

// How deep the letters of one line reach when it is drawn at the top of a control in the
// font selected into dc: the rows from the top to the lowest one drawn in, 0 for none.
int InkDepth(HDC dc, const std::string& text) {
  TEXTMETRICA m{};
  GetTextMetricsA(dc, &m);
  SIZE s{0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &s);
  // The bitmap is larger than the text's extent, by one widest character and four rows, so that
  // strokes reaching past the extent are still caught.
  const int w = (int)s.cx + m.tmMaxCharWidth, h = (int)m.tmHeight + 4;
  if (text.empty() || w <= 0 || h <= 0) return 0;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a pixel is one uint32_t and rows have no padding, so the scan below can find row y
  // at y * w.
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  ScopedGdiObject<HBITMAP> picture(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  ScopedCreateDC memory(CreateCompatibleDC(dc));
  if (!picture.Get() || !memory.Get() || !bits) return 0;
  // The two selections are declared after the bitmap and the memory DC, so they end first; GDI
  // does not delete a bitmap that is still selected into a DC.
  ScopedSelectObject pictureKept(memory.Get(), picture.Get());
  ScopedSelectObject fontKept(memory.Get(), GetCurrentObject(dc, OBJ_FONT));
  RECT all{0, 0, w, h};
  FillRect(memory.Get(), &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  SetBkMode(memory.Get(), TRANSPARENT);
  SetTextColor(memory.Get(), RGB(0, 0, 0));
  TextOutA(memory.Get(), 0, 0, text.c_str(), (int)text.size());
  // GDI may hold drawing calls back in a batch; the bits of a DIB section may be read directly
  // only after a flush.
  GdiFlush();
  const uint32_t* rows = static_cast<const uint32_t*>(bits);
  // Searching from the bottom row up, the first pixel that is not white settles the depth: ink
  // last seen in row 12 gives 13. The mask leaves out the top byte, which holds no colour.
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x)
      if ((rows[(size_t)y * w + x] & 0xFFFFFF) != 0xFFFFFF) return y + 1;
  return 0;
}

// A wrapped block at the room's width: its extent, and whether it fits the room's lines.
bool WrappedFits(HDC dc, const std::string& text, SIZE room, SIZE* needed) {
  TEXTMETRICA m{};
  GetTextMetricsA(dc, &m);
  int widest = 0;
  const int lines = WrappedLines(dc, text, room.cx, &widest);
  const int line = std::max(1, (int)(m.tmHeight + m.tmExternalLeading));
  // The last line needs no leading beneath it, so one leading is added to the room before
  // dividing. With a height of 12 and a leading of 1, a room of 25 shows (25 + 1) / 13 = 2 lines
  // and a room of 24 shows one.
  const int shownLines = std::max(1, (int)((room.cy + m.tmExternalLeading) / line));
  // Reported: the widest line, or the text on one line when it runs past the lines shown.
  SIZE whole{0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &whole);
  needed->cx = lines > shownLines ? std::max((int)whole.cx, widest) : widest;
  needed->cy = lines * line - m.tmExternalLeading;
  return widest <= room.cx && lines <= shownLines;
}

}  // namespace

// The callback captures nothing, as EnumResourceNamesA needs a plain function, and gets the vector
// through the LONG_PTR argument. Templates named by a string are passed over. Sorting must come
// before unique, which removes only neighbouring repeats.
std::vector<int> DialogTemplateIds(HMODULE module) {
  std::vector<int> ids;
  EnumResourceNamesA(
      module, RT_DIALOG,
      [](HMODULE, LPCSTR, LPSTR name, LONG_PTR lp) -> BOOL {
        if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<int>*>(lp)->push_back((int)(UINT_PTR)name);
        return TRUE;
      },
      (LONG_PTR)&ids);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// EnumChildWindows also reaches windows nested inside the controls, unlike the two checks below,
// which walk the dialog's direct children. The handles are collected first and measured
// afterwards.
std::vector<Misfit> MisfitTexts(HWND dialog) {
  std::vector<Misfit> misfits;
  std::vector<HWND> controls;
  EnumChildWindows(
      dialog,
      [](HWND w, LPARAM lp) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
        return TRUE;
      },
      (LPARAM)&controls);
  ScopedGetDC screen(nullptr);
  for (HWND control : controls) {
    char cls[64] = "";
    GetClassNameA(control, cls, sizeof cls);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    const std::string raw = TextOf(control);
    if (raw.empty()) continue;
    Misfit m;
    m.controlId = GetDlgCtrlID(control);
    bool wraps = false, prefix = true;  // prefix: '&' marks a mnemonic
    RECT client{};
    GetClientRect(control, &client);
    SIZE room{client.right, client.bottom};
    if (_stricmp(cls, "Static") == 0) {
      // The type is a number in the low bits, not a set of flags, so it is masked out and compared
      // whole. Types outside this list, such as icons and frames, are skipped.
      const LONG type = style & SS_TYPEMASK;
      if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP)
        continue;
      m.kind = "static";
      wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
      prefix = !(style & SS_NOPREFIX);
    } else if (_stricmp(cls, "Button") == 0) {
      const LONG type = style & BS_TYPEMASK;
      if (style & (BS_ICON | BS_BITMAP)) continue;
      const int box = GetSystemMetrics(SM_CXMENUCHECK);
      switch (type) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
          m.kind = "button";
          // Taken off both sides: with an edge of 2 a button 75 wide keeps 75 - 2 * 3 = 69 for its
          // text.
          room.cx -= 2 * (GetSystemMetrics(SM_CXEDGE) + 1);
          break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
          m.kind = "check box";
          // A push-like check box is drawn as a button without the box, so it keeps its full
          // width.
          if (!(style & BS_PUSHLIKE)) room.cx -= box + 4;
          break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
          m.kind = "radio button";
          if (!(style & BS_PUSHLIKE)) room.cx -= box + 4;
          break;
        case BS_GROUPBOX:
          m.kind = "group box";
          room.cx -= 2 * 8;
          break;
        default:
          continue;  // owner-drawn and the rest
      }
      // A group box's caption stays on one line even if the multi-line bit is set.
      wraps = (style & BS_MULTILINE) != 0 && type != BS_GROUPBOX;
    } else {
      continue;
    }
    m.text = prefix ? WithoutMarks(raw) : raw;
    // WM_GETFONT answers null for a control that was given no font and draws in the system font,
    // so that font is measured instead.
    HFONT font = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
    ScopedSelectObject kept(screen.Get(), font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    m.room = room;
    bool fits;
    if (wraps) {
      fits = WrappedFits(screen.Get(), m.text, room, &m.needed);
    } else {
      m.needed = LineExtent(screen.Get(), m.text);
      // For a text that does not wrap only the width decides; the height in needed is there for
      // the report. Letters cut off at the bottom are looked for by StaticsCutBelow.
      fits = m.needed.cx <= room.cx;
    }
    if (!fits) misfits.push_back(m);
  }
  // std::sort does not keep the order of equals, so controls that share an identifier may come out
  // in any order among themselves.
  std::sort(misfits.begin(), misfits.end(), [](const Misfit& a, const Misfit& b) { return a.controlId < b.controlId; });
  return misfits;
}

// Sorts out by style and width the texts that do not stand on one line at the top of the control,
// and only then draws the rest with InkDepth, the costly step.
std::vector<Misfit> StaticsCutBelow(HWND dialog) {
  std::vector<Misfit> cut;
  ScopedGetDC screen(nullptr);
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[64] = "";
    GetClassNameA(c, cls, sizeof cls);
    const LONG style = GetWindowLongA(c, GWL_STYLE);
    const LONG type = style & SS_TYPEMASK;
    if (_stricmp(cls, "Static") != 0 || (style & SS_CENTERIMAGE) ||
        (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP))
      continue;
    const std::string raw = TextOf(c);
    const std::string text = (style & SS_NOPREFIX) ? raw : WithoutMarks(raw);
    // InkDepth draws its text as a single line, so a text with line feeds has no meaningful depth
    // here.
    if (text.empty() || text.find('\n') != std::string::npos) continue;
    HFONT font = (HFONT)SendMessageA(c, WM_GETFONT, 0, 0);
    ScopedSelectObject kept(screen.Get(), font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    RECT client{};
    GetClientRect(c, &client);
    SIZE extent{0, 0};
    GetTextExtentPoint32A(screen.Get(), text.c_str(), (int)text.size(), &extent);
    // A wrapping static whose text takes more than one line is the text checker's.
    if (type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP && extent.cx > client.right) continue;
    const int depth = InkDepth(screen.Get(), text);
    // A client rectangle starts at 0, so bottom is the control's height: a depth of 13 passes in a
    // control 13 high and is reported in one 12 high.
    if (depth <= client.bottom) continue;
    Misfit m;
    m.controlId = GetDlgCtrlID(c);
    m.kind = kCutBelow;
    m.text = text;
    m.needed = SIZE{extent.cx, depth};
    m.room = SIZE{client.right, client.bottom};
    cut.push_back(m);
  }
  std::sort(cut.begin(), cut.end(), [](const Misfit& a, const Misfit& b) { return a.controlId < b.controlId; });
  return cut;
}

// Works in two passes: the visible direct children are gathered with their rectangles in one
// coordinate system, then every group box is compared with every other control. A control that
// starts in two nested groups and ends past both is reported once for each.
std::vector<Misfit> ControlsPastTheirGroups(HWND dialog) {
  struct Placed {
    HWND window;
    RECT rect;  // in the dialog's client area
    bool group;
  };
  std::vector<Placed> shown;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongA(c, GWL_STYLE);
    // The style bit is tested rather than IsWindowVisible, which would answer false for every
    // control as long as the dialog itself is hidden.
    if (!(style & WS_VISIBLE)) continue;
    char cls[64] = "";
    GetClassNameA(c, cls, sizeof cls);
    Placed p{c, {}, _stricmp(cls, "Button") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX};
    GetWindowRect(c, &p.rect);
    // A RECT is two points in a row, so both corners are converted from screen to client
    // coordinates in one call.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&p.rect), 2);
    shown.push_back(p);
  }
  std::vector<Misfit> past;
  ScopedGetDC screen(nullptr);
  for (const Placed& group : shown) {
    if (!group.group) continue;
    // The caption's line: the frame's top runs through the middle of the caption's font.
    HFONT font = (HFONT)SendMessageA(group.window, WM_GETFONT, 0, 0);
    ScopedSelectObject kept(screen.Get(), font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA m{};
    GetTextMetricsA(screen.Get(), &m);
    // The frame is an etched line two dots wide along the rectangle's edges; a control that
    // touches it looks to lie on it, so one dot stays free between them.
    const RECT& g = group.rect;
    // A group from (10, 10) to (210, 110) with a caption font 12 high has its inside from (13, 22)
    // to (207, 107); a control whose right edge is at 207 passes, one at 208 is reported.
    const RECT inside{g.left + 3, g.top + m.tmHeight, g.right - 3, g.bottom - 3};
    for (const Placed& c : shown) {
      if (c.window == group.window) continue;
      const RECT& r = c.rect;
      // The left side is compared with the frame's outer edge, so a control that begins on the
      // left line counts as starting in the group and then fails the next test. One that starts
      // above the caption's lower edge, or left of the group as an enclosing group box does, is
      // not this group's concern.
      const bool starts = r.left >= g.left && r.left < g.right && r.top >= inside.top && r.top < g.bottom;
      if (!starts) continue;
      if (r.left >= inside.left && r.right <= inside.right && r.bottom <= inside.bottom) continue;
      Misfit f;
      f.controlId = GetDlgCtrlID(c.window);
      f.kind = kPastItsGroup;
      f.text = TextOf(c.window);
      f.needed = SIZE{r.right, r.bottom};
      f.room = SIZE{inside.right, inside.bottom};
      past.push_back(f);
    }
  }
  std::sort(past.begin(), past.end(), [](const Misfit& a, const Misfit& b) { return a.controlId < b.controlId; });
  return past;
}

std::string Describe(int templateId, const std::vector<Misfit>& misfits) {
  std::string out;
  for (const Misfit& m : misfits) {
    char line[600];
    // This kind keeps positions in needed and room, not sizes, and so has its own wording.
    if (m.kind == kPastItsGroup)
      std::snprintf(line, sizeof line, "template %d, control %d (%s) \"%s\": ends at %ld, %ld; the frame's inside at %ld, %ld\n",
                    templateId, m.controlId, m.kind.c_str(), m.text.c_str(), (long)m.needed.cx, (long)m.needed.cy,
                    (long)m.room.cx, (long)m.room.cy);
    else
      std::snprintf(line, sizeof line, "template %d, control %d (%s) \"%s\": needs %ld x %ld, has %ld x %ld\n",
                    templateId, m.controlId, m.kind.c_str(), m.text.c_str(), (long)m.needed.cx, (long)m.needed.cy,
                    (long)m.room.cx, (long)m.room.cy);
    out += line;
  }
  return out;
}

namespace {

// TRUE for WM_INITDIALOG lets the system set the first focus; FALSE for everything else leaves the
// message to the default dialog handling.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Ties MakeHolder to DestroyMadeDialog, which knows a holder window by this class name.
constexpr const char* kHolderClass = "SuiteTextFitHolder";

// The window is made without WS_VISIBLE and never shown; it exists because a WS_CHILD dialog
// cannot be created without a parent.
HWND MakeHolder() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kHolderClass;
  RegisterClassA(&wc);  // once; later calls find it registered
  return CreateWindowExA(0, kHolderClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

namespace {

// Steps over a name-or-ordinal field of a template; its text when it is a name.
const WORD* SkipNameOrOrdinal(const WORD* p, std::string* name) {
  // A field takes one of three forms: a single 0 word for none, 0xFFFF followed by a number, or
  // UTF-16 text up to a null word. *name is set only for the last, so a control class given by
  // number leaves the caller's string empty. The return value is the word after the field.
  if (*p == 0) return p + 1;
  if (*p == 0xFFFF) return p + 2;
  const WORD* start = p;
  while (*p) ++p;
  if (name) {
    char text[256] = "";
    WideCharToMultiByte(932, 0, reinterpret_cast<const wchar_t*>(start), (int)(p - start), text, sizeof text - 1,
                        nullptr, nullptr);
    *name = text;
  }
  return p + 1;
}

// Rounds up to a multiple of four counted from the template's start, not from address zero: offset
// 50 becomes 52, and 52 stays.
const WORD* AlignToDword(const WORD* p, const void* base) {
  const size_t offset = reinterpret_cast<const char*>(p) - static_cast<const char*>(base);
  return reinterpret_cast<const WORD*>(static_cast<const char*>(base) + ((offset + 3) & ~(size_t)3));
}

// The bytes belong to the loaded module: nothing is to be freed, and the pointer holds only while
// the module stays loaded. Null when there is no such template.
const void* TemplateBytes(HMODULE module, int templateId) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(templateId), RT_DIALOG);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  return loaded ? LockResource(loaded) : nullptr;
}

}  // namespace

bool IsChildTemplate(HMODULE module, int templateId) {
  const void* bytes = TemplateBytes(module, templateId);
  if (!bytes) return false;
  const WORD* words = static_cast<const WORD*>(bytes);
  // An extended template opens with the words 1 and 0xFFFF. Its style comes after those, a help
  // identifier and the extended style, 2 + 2 + 4 + 4 = 12 bytes in; a plain template begins with
  // its style.
  const bool extended = words[0] == 1 && words[1] == 0xFFFF;
  DWORD style = 0;
  std::memcpy(&style, static_cast<const char*>(bytes) + (extended ? 12 : 0), sizeof style);
  return (style & WS_CHILD) != 0;
}

// Walks the template in order, since its fields vary in length and a control can be found only by
// stepping over everything before it: fixed header, menu, class, caption, font, then the controls.
std::vector<std::string> ControlClassNames(HMODULE module, int templateId) {
  std::vector<std::string> names;
  const void* bytes = TemplateBytes(module, templateId);
  if (!bytes) return names;
  const WORD* w = static_cast<const WORD*>(bytes);
  const bool extended = w[0] == 1 && w[1] == 0xFFFF;
  DWORD style = 0;
  WORD count = 0;
  const char* b = static_cast<const char*>(bytes);
  if (extended) {
    std::memcpy(&style, b + 12, 4);
    std::memcpy(&count, b + 16, 2);
    // The fixed header ends after the style, the control count and four coordinates: 12 + 4 + 2 +
    // 8 = 26 bytes. The plain one has 4 + 4 + 2 + 8 = 18.
    w = reinterpret_cast<const WORD*>(b + 26);
  } else {
    std::memcpy(&style, b, 4);
    std::memcpy(&count, b + 8, 2);
    w = reinterpret_cast<const WORD*>(b + 18);
  }
  w = SkipNameOrOrdinal(w, nullptr);  // menu
  w = SkipNameOrOrdinal(w, nullptr);  // class
  w = SkipNameOrOrdinal(w, nullptr);  // caption
  // The font fields are present only with this style; stepping over them without it would put the
  // walk inside the first control.
  if (style & DS_SETFONT) {
    w += extended ? 3 : 1;  // point size (and weight, italic and character set)
    w = SkipNameOrOrdinal(w, nullptr);
  }
  for (WORD i = 0; i < count; ++i) {
    w = AlignToDword(w, bytes);
    // Steps over the control's fixed part to its class field: 24 bytes in an extended template,
    // with a help identifier and a four-byte control identifier, and 18 in a plain one.
    w = reinterpret_cast<const WORD*>(reinterpret_cast<const char*>(w) + (extended ? 24 : 18));
    std::string cls;
    w = SkipNameOrOrdinal(w, &cls);
    w = SkipNameOrOrdinal(w, nullptr);  // text
    // A control's entry closes with a byte count and its creation data, which must be passed
    // before the next entry is aligned.
    const WORD extra = *w++;
    w = reinterpret_cast<const WORD*>(reinterpret_cast<const char*>(w) + extra);
    if (!cls.empty() && std::find(names.begin(), names.end(), cls) == names.end()) names.push_back(cls);
  }
  return names;
}

StandInClasses::StandInClasses(HMODULE module, int templateId) {
  for (const std::string& name : ControlClassNames(module, templateId)) {
    WNDCLASSA found{};
    // A class may be known under the module, the system or the running program; one found under
    // any of them is left alone, so the real control is used.
    if (GetClassInfoA(module, name.c_str(), &found) || GetClassInfoA(nullptr, name.c_str(), &found) ||
        GetClassInfoA(GetModuleHandleA(nullptr), name.c_str(), &found))
      continue;
    WNDCLASSA wc{};
    // The class is registered under the program's handle while the dialog is made for the module;
    // CS_GLOBALCLASS lets it be found from there.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name.c_str();
    // Only names that were really registered are kept, so the destructor takes away nothing that
    // belongs to others.
    if (RegisterClassA(&wc)) registered_.push_back(name);
  }
}

StandInClasses::~StandInClasses() {
  for (const std::string& name : registered_) UnregisterClassA(name.c_str(), GetModuleHandleA(nullptr));
}

HWND MakeTemplateAsItStands(HMODULE module, int templateId) {
  HWND holder = IsChildTemplate(module, templateId) ? MakeHolder() : nullptr;
  HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(templateId), holder, PlainProc, 0);
  // Without a dialog the caller has no handle that leads to the holder, so it is destroyed here.
  if (!dialog && holder) DestroyWindow(holder);
  return dialog;
}

void DestroyMadeDialog(HWND dialog) {
  if (!dialog) return;
  // Parent and style are read first, because the handle is no longer valid after DestroyWindow.
  HWND parent = GetParent(dialog);
  const bool child = (GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD) != 0;
  DestroyWindow(dialog);
  // GetParent also answers the owner of a popup dialog, hence the child test; the class name then
  // makes sure that only a window from MakeHolder is destroyed, not a program's own parent.
  if (child && parent) {
    char cls[64] = "";
    GetClassNameA(parent, cls, sizeof cls);
    if (std::string(cls) == kHolderClass) DestroyWindow(parent);
  }
}

void MeasureModule(HMODULE module, const ProgramMaker& maker, const NotedMisfits& noted, std::string* misfits,
                   std::string* notMade, const DialogMeasure& measure) {
  for (int id : DialogTemplateIds(module)) {
    // Lives for one turn of the loop, longer than the dialog made below, so its classes are free
    // of windows when it ends.
    const StandInClasses standIns(module, id);
    std::vector<Misfit> found;
    // -1 stands for not made yet: it remains for a child template or without a maker, and a maker
    // may answer it too; each case leads to the template being made as it stands.
    int made = -1;
    if (maker && !IsChildTemplate(module, id)) made = maker(id, &found);
    if (made < 0) {
      HWND dialog = MakeTemplateAsItStands(module, id);
      made = dialog ? 1 : 0;
      if (dialog) found = measure(dialog);
      DestroyMadeDialog(dialog);
    }
    if (!made) *notMade += std::to_string(id) + " ";
    // A noted pair covers every control with that identifier in the template, so controls sharing
    // one are dropped together.
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const Misfit& m) { return noted.count({id, m.controlId}) != 0; }),
                found.end());
    *misfits += Describe(id, found);
  }
}

}  // namespace textfit
