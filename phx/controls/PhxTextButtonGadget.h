// PhxTextButtonGadget: a push button with a centred text, as a gadget of a gadget window
// (the status bar's selection-mode buttons): white text with a black shadow on grey inside
// a double frame that sinks while pressed. Its command enabler enables the gadget too.
// PhxGrayFrame: the window class dialog templates name for etched frames and separator lines.
#pragma once
#include <windows.h>

#include <string>

#include "platform/classlib/TEventHandler.h"
#include "platform/classlib/TGadget.h"

class PhxTextButtonGadget : public TGadget {
 public:
  // fixedSize: width and height, 0 = computed (none: both computed); font none = the
  // gadget window's font (not owned).
  PhxTextButtonGadget(int id, const char* text, const SIZE* fixedSize = nullptr, HFONT font = nullptr);

  void SetText(const char* text);
  const std::string& GetText() const { return text_; }
  bool IsPressed() const { return pressed_ != 0; }

  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
  void CommandEnable() override;
  void LButtonDown(UINT modKeys, const TPoint& p) override;
  void MouseMove(UINT modKeys, const TPoint& p) override;
  void LButtonUp(UINT modKeys, const TPoint& p) override;

  // Draws the button at (0, 0) of dc, w x h: the frames and the text on grey.
  void Draw(HDC dc, int w, int h);

 private:
  void SetPressed(bool on);
  HFONT Font() const;
  std::string text_;
  int32_t fixedWidth_ = 0;
  int32_t fixedHeight_ = 0;
  HFONT font_;
  uint8_t pressed_ = 0;
};

class PhxTextButtonGadgetEnabler : public TCommandEnabler {
 public:
  PhxTextButtonGadgetEnabler(HWND receiver, PhxTextButtonGadget* gadget)
      : TCommandEnabler(gadget->GetId(), receiver), gadget_(gadget) {}
  void Enable(bool enable) override;
  void SetText(const char*) override {}
  void SetCheck(int) override {}

 private:
  PhxTextButtonGadget* gadget_;
};

// "PhxGrayFrame", registered once for the module; false when the class cannot be had.
bool RegisterGrayFrameClass(HINSTANCE module);
// The frame's drawing over the client rectangle r (exposed for the pixel checks).
void PaintGrayFrame(HDC dc, const RECT& r, bool look3d);
