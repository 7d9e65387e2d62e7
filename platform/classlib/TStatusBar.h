// TMessageBar: a gadget bar with one text field that shows a message, or, for a while, a
// command's help line (the hint) instead. TStatusBar adds fields inserted by the program
// after the message, and the mode indicators (caps, num and scroll lock, overtype) and a
// size grip at the right end.
#pragma once
#include <string>

#include "platform/classlib/TGadgetWindow.h"

const int IDG_MESSAGE = 0;

class TMessageBar : public TGadgetWindow {
 public:
  explicit TMessageBar(TWindow* parent = nullptr, TFont* font = nullptr, TModule* module = nullptr);
  void SetText(const char* text);
  const char* GetText() const;
  // Shows a hint over the message; nullptr brings the message back.
  virtual void SetHintText(const char* text);
  bool HighlightLine = true;
  void PaintGadgets(TDC& dc, bool erase, TRect& rect) override;

 protected:
  TTextGadget* MessageGadget();
  std::string text_;
  bool hinting_ = false;
};

class TSizeGripGadget : public TGadget {
 public:
  TSizeGripGadget() : TGadget(0, None) {}
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
};

class TStatusBar : public TMessageBar {
 public:
  enum TModeIndicator {
    ExtendSelection = 0x01, CapsLock = 0x02, NumLock = 0x04, ScrollLock = 0x08,
    Overtype = 0x10, RecordingMacro = 0x20, SizeGrip = 0x40,
  };
  TStatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle borderStyle = TGadget::Recessed,
             UINT modeIndicators = 0, TFont* font = nullptr, TModule* module = nullptr);
  // Program fields go after the message and the earlier fields, before the indicators.
  void Insert(TGadget& gadget, TPlacement placement = After, TGadget* sibling = nullptr) override;
  bool IdleAction(long idleCount) override;
  void SetModeIndicator(TModeIndicator indicator, bool on);
  UINT EvNCHitTest(const TPoint& p);
  // Whether the screen point lies on the size grip.
  bool IsOverSizeGrip(const TPoint& screen) const;
  TGadget::TBorderStyle BorderStyle;
  int Spacing = 2;

 protected:
  void InsertIndicators(UINT modeIndicators);
  TGadget* firstIndicator_ = nullptr;
  UINT modeOn_ = 0;
  TSizeGripGadget* grip_ = nullptr;
  DECLARE_RESPONSE_TABLE(TStatusBar);
};
