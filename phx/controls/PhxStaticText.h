// PhxStaticText: a static text that breaks its text into lines itself, by the control's
// width and by the rule that certain closing punctuation never begins a line, and that
// reports the height its text needs (the album and information dialogs size themselves
// by it).
//
// The breaking is BreakTextLines, over any measure of text widths, so that it can be
// checked without a device context. Every line takes at least one character: a character
// wider than the control stands alone on its line, and a closing mark that cannot begin a
// line stays with a single character before it even when the pair is too wide.
#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/classlib/TControl.h"

struct TextLine {
  size_t start;
  size_t length;  // with its LF when it has one
};

// Width in pixels of the first `length` bytes of `text`.
using TextMeasure = std::function<int(const char* text, int length)>;

// Whether the character at p must not begin a line ("、。，．？！）〕］｝〉》」』】" and
// "､｡,.?!)]}｣ﾞﾟ").
bool IsNoLineStart(const char* p);
// Cuts `text` (line ends already LF only) into lines no wider than `width`.
std::vector<TextLine> BreakTextLines(const std::string& text, int width, const TextMeasure& measure);
// The text with CR LF and lone CR made LF.
std::string UniformLineEnds(const char* text);

class PhxStaticText : public TStatic {
 public:
  PhxStaticText(TWindow* parent, int resourceId, TModule* module = nullptr);

  // The height the window text needs at the control's client width: its lines times the
  // font's height plus external leading.
  int LayoutLines();
  // The lines of the window text at the control's client width, with the control's font.
  std::vector<std::string> Lines();

  void EvPaint();

 private:
  // Breaks the window text with the control's font selected in dc.
  std::vector<TextLine> BreakWindowText(HDC dc, std::string& text);

  DECLARE_RESPONSE_TABLE(PhxStaticText);
};
