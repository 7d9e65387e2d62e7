// ExStaticTitle: a one-line title on a band of its inner fill colour (light grey unless the
// owner gives another) with a shadow on its left and top edges, for the built-in picture
// viewers and the auto-browse view. The title is kept in 512 bytes and always ends
// with a zero: a longer title is cut on a whole character.
#pragma once
#include <windows.h>

#include "platform/classlib/TControl.h"

class ExStaticTitle : public TStatic {
 public:
  static constexpr size_t kTitleSize = 512;
  static constexpr size_t kPaintSize = 260;
  static constexpr COLORREF kBandColour = 0xCCCCCC;
  static constexpr COLORREF kTextColour = 0x000000;

  ExStaticTitle(TWindow* parent, const char* title, TModule* module = nullptr);

  // Copies the title (none: empty) and repaints the whole window.
  void SetTitle(const char* title);
  // Copies at most size bytes (and at most the stored title), always ending with a zero and
  // never in the middle of a character; answers the title's length.
  int GetText(char* buffer, int size) const;
  const char* Title() const { return title_; }
  // The band's inner fill colour.
  void SetBandColour(COLORREF colour) { bandColour_ = colour; }
  COLORREF BandColour() const { return bandColour_; }

  // The band inside a client rectangle for a font of character height h.
  static RECT BandRect(const RECT& client, int h);

  void EvPaint();

 private:
  char title_[kTitleSize];
  COLORREF bandColour_ = kBandColour;

  DECLARE_RESPONSE_TABLE(ExStaticTitle);
};

// Copies text into a buffer of `size` bytes, cut on a whole character and terminated.
void CopyWholeCharacters(char* buffer, size_t size, const char* text);
