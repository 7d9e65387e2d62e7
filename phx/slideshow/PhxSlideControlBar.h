// The floating control bar "ｺﾝﾄﾛｰﾗ" of a running slide show: one slider with a strip of
// tick captions, the back, toggle, forward and end buttons, and a wide button that names
// what the slider controls and steps through the slider services (SliderService.h). The
// show's window makes it hidden, shows it on S, and keeps its place in the settings.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "slideengine/SliderService.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TFloatingFrame.h"

class MciSound;
class PhxSlideWind;
class TToolBox;

// The strip of tick captions under a slider; the end captions always stay inside it, a
// middle one shows only where it fits between its neighbours with 4 pixels to spare.
class HSliderCaption : public TWindow, public SliderService::CaptionView {
 public:
  static constexpr int kCaptions = 30;
  HSliderCaption(TWindow* parent, TSlider* slider, int x, int y, int w, int h);
  ~HSliderCaption() override;
  void ClearCaptions() override;
  void SetCaption(int index, const char* text) override;
  const std::string* Caption(int index) const { return index >= 0 && index < kCaptions && has_[index] ? &texts_[index] : nullptr; }
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  // The captions drawn in the last paint, by index, with their rectangles.
  struct Drawn {
    int index;
    RECT rect;
  };
  const std::vector<Drawn>& LastDrawn() const { return drawn_; }
  HFONT Font() const { return font_.Get(); }

 private:
  TSlider* slider_;
  std::string texts_[kCaptions];
  bool has_[kCaptions] = {};
  ScopedGdiObject<HFONT> font_;
  std::vector<Drawn> drawn_;
};

namespace slidectl {

struct Timer {
  int id;
  int period;
};

// A push button that sends a second command for the right button.
class ToggleButton : public TButton {
 public:
  ToggleButton(TWindow* parent, int x, int y, int w, int h);
  ~ToggleButton() override;
  void SetupWindow() override;
  LRESULT EvRButtonDown(WPARAM wp, LPARAM lp);
  LRESULT EvRButtonUp(WPARAM wp, LPARAM lp);
  LRESULT EvRButtonDblClk(WPARAM wp, LPARAM lp);
  LRESULT EvMouseMove(WPARAM wp, LPARAM lp);

 private:
  ScopedGdiObject<HFONT> font_;
  DECLARE_RESPONSE_TABLE(ToggleButton);
};

class Controller : public TWindow, public SliderService::SliderView {
 public:
  Controller(TWindow* parent, PhxSlideWind& show, MciSound* sound);
  ~Controller() override;
  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  // The slider as the services drive it.
  void ClearTicks() override;
  void SetRange(int minimum, int maximum) override;
  void SetTick(int position) override;
  int Position() const override;
  void SetPosition(int position) override;

  SliderService::Manager& Services() { return manager_; }
  TSlider* Slider() const { return slider_; }
  HSliderCaption* Captions() const { return captions_; }
  ToggleButton* Toggle() const { return toggle_; }
  void RememberFocus();
  void RestoreFocus();
  // The fall-back check of the idle timer; the pointer position is given by tests.
  void IdleCheck(POINT pointer);

  LRESULT EvTimer(WPARAM wp, LPARAM lp);
  LRESULT EvHScroll(WPARAM wp, LPARAM lp);
  LRESULT EvParentNotify(WPARAM wp, LPARAM lp);
  void CmToggleNext();
  void CmTogglePrevious();
  void CmBack();
  void CmToggle();
  void CmForward();
  void CeBack(TCommandEnabler& ce);
  void CeToggle(TCommandEnabler& ce);
  void CeForward(TCommandEnabler& ce);

 private:
  class ShowAdapter;
  void StopTimers();
  void StartTimers();
  void Reattach();

  PhxSlideWind& show_;
  std::unique_ptr<ShowAdapter> target_;
  SliderService::Manager manager_;
  ToggleButton* toggle_ = nullptr;
  TToolBox* tools_ = nullptr;
  THSlider* slider_ = nullptr;
  HSliderCaption* captions_ = nullptr;
  HWND focus_ = nullptr;
  Timer refresh_{10, 100};
  Timer idle_{11, 3000};
  DECLARE_RESPONSE_TABLE(Controller);
};

}  // namespace slidectl

class PhxSlideControlBar : public TFloatingFrame {
 public:
  PhxSlideControlBar(PhxSlideWind& show, MciSound* sound);
  slidectl::Controller* Controller() const { return controller_; }
  bool EnableWindow(bool enable) override;
  LRESULT EvSysCommand(WPARAM wp, LPARAM lp);
  LRESULT EvSetCursor(WPARAM wp, LPARAM lp);

 private:
  PhxSlideWind& show_;
  slidectl::Controller* controller_;
  DECLARE_RESPONSE_TABLE(PhxSlideControlBar);
};

// Where the bar goes: its stored place, kept at least 60 x 40 pixels on the client area; a
// place off it moves a tenth of the width and height in from the nearer edge.
POINT PlaceControlBar(const RECT& client, SIZE bar, POINT stored);
