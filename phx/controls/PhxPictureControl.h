// Picture, text and colour controls that album dialogs attach to their items, and the text
// functions they draw with.
//
// TStaticIcon paints a picture fitted and centred into itself, with an optional palette;
// the picture is borrowed, or read from a file as a 96 x 96 preview and owned. TStaticText
// paints its window text in centred lines, the last shortened with "...". TColorButton draws
// a raised face in the system's button colours with its colour inset by 3 pixels (a black
// frame around it while it is the dialog's default button) and opens the colour chooser; all colour
// buttons share the program-wide custom colours unless given their own.
//
// The text functions measure with the device context's current font and never split a
// double-byte character.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "albumpicture/ImageRecord.h"
#include "platform/classlib/TControl.h"

class XTDList;

class TStaticIcon : public TStatic {
 public:
  // The picture is borrowed (may be none).
  TStaticIcon(TWindow* parent, int resourceId, ImageRecord* picture);
  // A preview of the file fitted into 96 x 96, owned; reading failures are thrown.
  TStaticIcon(TWindow* parent, int resourceId, XTDList& formats, const char* path);
  ~TStaticIcon() override;

  // Frees an owned picture, borrows the new one and repaints.
  void SetImage(ImageRecord* picture);
  // Frees an owned picture and reads the file's preview (owned); a file that cannot be
  // read leaves the control without picture and is not reported.
  void LoadFile(XTDList& formats, const char* path);
  // The palette selected when painting (not owned).
  void SetPalette(HPALETTE palette, bool repaint);

  const ImageRecord* Image() const { return image_; }
  bool Borrowed() const { return borrowed_; }
  void EvPaint();

 private:
  void FreeOwned();
  void Repaint();
  static ImageRecord* ReadPreview(XTDList& formats, const char* path);

  ImageRecord* image_ = nullptr;
  bool borrowed_ = true;
  HPALETTE palette_ = nullptr;

  DECLARE_RESPONSE_TABLE(TStaticIcon);
};

class TStaticText : public TStatic {
 public:
  TStaticText(TWindow* parent, int resourceId, TModule* module = nullptr)
      : TStatic(parent, resourceId, 0, module) {}
  void EvPaint();

  DECLARE_RESPONSE_TABLE(TStaticText);
};

class TColorButton : public TButton {
 public:
  // No custom colours: the program-wide ones of the slide-show settings.
  TColorButton(TWindow* parent, int resourceId, COLORREF colour, COLORREF* customColours = nullptr);
  COLORREF Colour() const { return colour_; }
  void SetColour(COLORREF colour);
  COLORREF* CustomColours() const { return customColours_; }
  // The black one-pixel frame around the face: the dialog's default push button wears it.
  bool Frame() const { return frame_ != 0; }
  // The platform's colour chooser on the button's colour; true on OK (the colour is then
  // the chosen one). The chooser's custom colours are kept after Cancel as well.
  bool ChooseColor();
  // Copies the custom colours into `to` unless `to` is the button's own array.
  void CopyCustomColors(COLORREF* to) const;

  void ODADrawEntire(DRAWITEMSTRUCT& dis) override;
  void ODAFocus(DRAWITEMSTRUCT& dis) override;
  void ODASelect(DRAWITEMSTRUCT& dis) override;
  // The raised (or pressed) face in rect in the system's button colours: two rings, the
  // right and bottom edges inclusive.
  static void DrawButtonFace(HDC dc, const RECT& rect, bool pressed);

 private:
  bool IsDefaultButton() const;
  void DrawFace(const DRAWITEMSTRUCT& dis, bool pressed);
  void DrawColour(const DRAWITEMSTRUCT& dis);

  uint8_t frame_ = 0;
  COLORREF colour_;
  COLORREF* customColours_;
};

// Bytes of the longest beginning of text no wider than width (0 when the first character
// is wider).
int FitChars(HDC dc, const char* text, int width);
// False (text unchanged) when the text fits; else true with the text cut to fit together
// with the ending (or, without ending, to fit alone).
bool FitTextWidth(HDC dc, std::string& text, int width, const char* ending);
// Cuts text into at most count pieces of FitChars(width) bytes each, writing their lengths;
// a text that ends early gets one 0 length after its pieces. Answers the pieces.
int SplitTextColumns(HDC dc, const char* text, int width, int* lengths, int count);
// Draws text in centred lines of lineHeight into rect, the last one shortened with "...".
void DrawTextLines(HDC dc, const RECT& rect, const char* text, int lineHeight, bool centreVertically);
