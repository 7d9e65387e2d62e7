/*
 * Breaks a control's text into lines that fit its width, and measures, lists or paints those
 * lines. LayoutLines, Lines and EvPaint all go through BreakWindowText, which evens out the line
 * ends and hands the text to BreakTextLines with a measure taken from the device context, so the
 * reported height and the painted lines follow the same breaks. The control's font must be
 * selected in that context before breaking, or the widths belong to another font. Lines are kept
 * as byte offsets, valid only for the evened-out text they were cut from.
 */
#include "phx/controls/PhxStaticText.h"

#include <cstring>

#include "albumbase/PhxSjis.h"
#include "albumbase/PhxText.h"
#include "platform/Scoped.h"

namespace {

// Two bytes a character, in code page 932 once compiled.
const char kNoStartWide[] = "、。，．？！）〕］｝〉》」』】";
// One byte a character, so strchr can search it; the two-byte list above has to be walked in
// pairs.
const char kNoStartNarrow[] = "､｡,.?!)]}｣ﾞﾟ";

size_t CharLength(const std::string& text, size_t at) {
  return sjis::Next(text.c_str() + at) - (text.c_str() + at);
}

// Selects the control's font (when it has one) into a device context for the object's life.
class ControlFontDC {
 public:
  // dc_ is declared before font_, so it exists when the font is selected, and the font is put back
  // before the context is released.
  explicit ControlFontDC(HWND control)
      : dc_(control), font_(dc_.Get(), (HFONT)::SendMessageA(control, WM_GETFONT, 0, 0)) {}
  HDC Get() const { return dc_.Get(); }

 private:
  ScopedGetDC dc_;
  ScopedSelectObject font_;
};

}  // namespace

bool IsNoLineStart(const char* p) {
  const unsigned char c = (unsigned char)*p;
  // strchr also finds the terminating zero, so without this test the end of the text would count
  // as a closing mark.
  if (!c) return false;
  if (sjis::IsLeadByte(c) && p[1]) {
    // Steps by whole characters, so that the second byte of one mark and the first of the next are
    // never taken for a character.
    for (const char* w = kNoStartWide; *w; w += 2)
      if (w[0] == p[0] && w[1] == p[1]) return true;
    return false;
  }
  return std::strchr(kNoStartNarrow, c) != nullptr;
}

std::string UniformLineEnds(const char* text) {
  std::string s = text ? text : "";
  NormalizeLineBreaks(&s[0]);
  // The line ends are changed in place and the text may get shorter, so the string is cut at its
  // new terminator.
  s.resize(std::strlen(s.c_str()));
  return s;
}

// The lines follow one another without gaps and together cover the text; an empty text gives none.
// With one pixel a byte and width 3, "abc.d" overflows at the full stop, which may not begin a
// line, so the cut moves back to "c": "ab", then "c.d".
std::vector<TextLine> BreakTextLines(const std::string& text, int width, const TextMeasure& measure) {
  std::vector<TextLine> lines;
  const size_t n = text.size();
  size_t pos = 0;
  while (pos < n) {
    const size_t start = pos;
    size_t cut = n;
    size_t previous = std::string::npos;
    for (size_t p = start; p < n;) {
      if (text[p] == '\n') {
        // The LF belongs to the line it ends, so an empty line has length 1, and an LF at the very
        // end adds no further line.
        cut = p + 1;
        break;
      }
      const size_t len = CharLength(text, p);
      // Measures from the start of the line each time rather than adding up single characters.
      if (measure(text.c_str() + start, (int)(p + len - start)) > width) {
        cut = IsNoLineStart(text.c_str() + p) && previous != std::string::npos ? previous : p;
        // With one pixel a byte and width 1, "a." overflows at the full stop and steps back to the
        // line's own start. The line then takes "a" and the full stop, two bytes.
        if (cut == start) {
          // Nothing would be taken: the first character stays, and a closing mark after it
          // stays with it, so that measuring always comes to an end.
          cut = start + CharLength(text, start);
          if (cut < n && IsNoLineStart(text.c_str() + cut)) cut += CharLength(text, cut);
        }
        break;
      }
      previous = p;
      p += len;
    }
    lines.push_back({start, cut - start});
    pos = cut;
  }
  return lines;
}

DEFINE_RESPONSE_TABLE1(PhxStaticText, TStatic)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

PhxStaticText::PhxStaticText(TWindow* parent, int resourceId, TModule* module)
    : TStatic(parent, resourceId, 0, module) {}

// text is handed back because the returned offsets point into it and not into the window's own
// text.
std::vector<TextLine> PhxStaticText::BreakWindowText(HDC dc, std::string& text) {
  text = UniformLineEnds(GetWindowText().c_str());
  const int width = GetClientRect().Width();
  return BreakTextLines(text, width, [dc](const char* s, int len) {
    SIZE size{};
    ::GetTextExtentPoint32A(dc, s, len, &size);
    return (int)size.cx;
  });
}

int PhxStaticText::LayoutLines() {
  if (!GetHandle()) return 0;
  ControlFontDC dc(GetHandle());
  if (!dc.Get()) return 0;
  std::string text;
  const size_t lines = BreakWindowText(dc.Get(), text).size();
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc.Get(), &tm);
  return (int)lines * (tm.tmHeight + tm.tmExternalLeading);
}

std::vector<std::string> PhxStaticText::Lines() {
  std::vector<std::string> out;
  if (!GetHandle()) return out;
  ControlFontDC dc(GetHandle());
  std::string text;
  for (const TextLine& l : BreakWindowText(dc.Get(), text)) out.push_back(text.substr(l.start, l.length));
  return out;
}

void PhxStaticText::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  if (!dc) return;
  HFONT font = (HFONT)SendMessage(WM_GETFONT);
  // old stays null when the control has no font, and then nothing is put back at the end.
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  std::string text;
  const std::vector<TextLine> lines = BreakWindowText(dc, text);
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  const int lineHeight = tm.tmHeight + tm.tmExternalLeading;
  const RECT client = GetClientRect();
  UINT format = DT_NOPREFIX | DT_EXTERNALLEADING | DT_VCENTER;
  // The type bits hold one value, not separate flags, so they are compared as a whole. Types other
  // than right and centre are drawn from the left.
  const DWORD style = GetStyle() & SS_TYPEMASK;
  if (style == SS_RIGHT)
    format |= DT_RIGHT;
  else if (style == SS_CENTER)
    format |= DT_CENTER;
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  // Counts whole lines only: a client height of 50 with lines of 16 shows three, and the rest
  // stays empty. The test for zero keeps the division valid.
  const int visible = lineHeight > 0 ? client.bottom / lineHeight : 0;
  for (int i = 0; i < visible && i < (int)lines.size(); ++i) {
    RECT band{client.left, client.top + i * lineHeight, client.right,
              client.top + (i + 1) * lineHeight};
    ::DrawTextA(dc, text.c_str() + lines[i].start, (int)lines[i].length, &band, format);
  }
  ::SetBkMode(dc, oldMode);
  if (old) ::SelectObject(dc, old);
  ::EndPaint(GetHandle(), &ps);
}
