// The slider services of the show's control bar: one slider, one strip of tick captions and
// three buttons control in turn the shown picture, the transition speed and the play
// position of the show's sound. Each service knows its value range, its ticks and their
// captions, and what the buttons do. They see the slider, the caption strip and the show
// only through the small interfaces below, so the player's build and the tests give their
// own.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MciSound;
class PhxMixer;

namespace SliderService {

// The slider control as the services drive it.
class SliderView {
 public:
  virtual ~SliderView() = default;
  virtual void ClearTicks() = 0;
  virtual void SetRange(int minimum, int maximum) = 0;
  virtual void SetTick(int position) = 0;
  virtual int Position() const = 0;
  virtual void SetPosition(int position) = 0;
};

// The strip of tick captions under the slider.
class CaptionView {
 public:
  virtual ~CaptionView() = default;
  virtual void ClearCaptions() = 0;
  virtual void SetCaption(int index, const char* text) = 0;
};

// What the picture and speed services ask of the show.
class ShowTarget {
 public:
  virtual ~ShowTarget() = default;
  virtual int ItemCount() const = 0;
  virtual int CurrentIndex() const = 0;
  virtual void GoTo(int index, int direction) = 0;
  virtual bool IsAutoAdvance() const = 0;
  virtual bool IsPaused() const = 0;
  virtual bool HasNext() const = 0;
  virtual bool HasPrevious() const = 0;
  virtual void ShowNext() = 0;      // command 11002, the window focused
  virtual void ShowPrevious() = 0;  // command 11000
  virtual void TogglePause() = 0;   // command 11001
  virtual int Speed() const = 0;
  virtual void SetSpeed(int percent) = 0;
};

// The player's show: every question and request is the registered message
// "Phx_Slide_Command" sent to the show's window (code in wParam, argument in lParam), its
// result the answer. The number of pictures is asked once, at construction.
class CommandShow : public ShowTarget {
 public:
  CommandShow(HWND window, UINT message);
  int ItemCount() const override { return count_; }
  int CurrentIndex() const override { return int(Send(5)); }
  void GoTo(int index, int) override { Send(6, index); }
  bool IsAutoAdvance() const override { return Send(1) != 0; }
  bool IsPaused() const override { return Send(2) != 0; }
  bool HasNext() const override { return Send(3) != 0; }
  bool HasPrevious() const override { return Send(4) != 0; }
  void ShowNext() override { Send(9); }
  void ShowPrevious() override { Send(10); }
  void TogglePause() override { Send(11); }
  int Speed() const override { return int(Send(7)); }
  void SetSpeed(int percent) override { Send(8, percent); }

 private:
  LRESULT Send(WPARAM code, LPARAM argument = 0) const { return SendMessageA(window_, message_, code, argument); }
  HWND window_;
  UINT message_;
  int count_;
};

class Base {
 public:
  virtual ~Base() = default;
  virtual std::string GetName() const = 0;
  virtual bool SyncSlider(SliderView* slider);
  virtual bool StepUp(SliderView* slider);
  virtual bool StepDown(SliderView* slider);
  virtual bool Forward(SliderView* slider) { return StepUp(slider); }
  virtual bool Back(SliderView* slider) { return StepDown(slider); }
  virtual bool JumpTo(SliderView* slider, int position);
  virtual bool Track(SliderView* slider, int position) { return JumpTo(slider, position); }
  virtual bool Start() { return false; }
  virtual bool Stop() { return false; }
  virtual bool HasToggle() const = 0;
  virtual bool CanStepUp() const { return GetValue() < NextTick(GetValue()); }
  virtual bool CanStepDown() const { return PrevTick(GetValue()) < GetValue(); }
  virtual bool IsOn() const { return false; }
  // The square button: the go-on action while the service stands stopped (paused), else its
  // stop action.
  bool Toggle() { return IsOn() ? Stop() : Start(); }
  virtual void BuildTicks();
  virtual int NextTick(int v) const;
  virtual int PrevTick(int v) const;
  virtual bool TickCaption(int index, char* buffer, size_t size) const;
  virtual int GetValue() const = 0;
  virtual bool SetValue(int v) = 0;

  bool Attach(SliderView* slider, CaptionView* captions);
  void EnsureTicks(SliderView* slider);
  int ToSlider(int v) const;
  int ToValue(int p) const;
  int TickCount() const { return int(valueTicks_.size()); }
  int ValueTick(int i) const { return valueTicks_[size_t(i)]; }
  int SliderMinimum() const { return sliderMin_; }
  int SliderMaximum() const { return sliderMax_; }

 protected:
  int sliderMin_ = 0, sliderMax_ = 1000;
  int valueMin_ = 0, valueMax_ = 1000;
  std::vector<int> sliderTicks_, valueTicks_;
};

class Picture : public Base {
 public:
  explicit Picture(ShowTarget& show);
  std::string GetName() const override { return "画像切替"; }
  bool Forward(SliderView* slider) override;
  bool Back(SliderView* slider) override;
  bool Track(SliderView*, int) override { return true; }  // the picture changes on release
  bool Start() override;
  bool Stop() override { return Start(); }
  bool HasToggle() const override { return show_.IsAutoAdvance(); }
  bool IsOn() const override { return show_.IsPaused(); }
  bool CanStepUp() const override { return show_.HasNext(); }
  bool CanStepDown() const override { return show_.HasPrevious(); }
  void BuildTicks() override;
  bool TickCaption(int index, char* buffer, size_t size) const override;
  int GetValue() const override { return show_.CurrentIndex(); }
  bool SetValue(int v) override;

 private:
  ShowTarget& show_;
};

class Speed : public Base {
 public:
  explicit Speed(ShowTarget& show);
  std::string GetName() const override { return "切替速度"; }
  bool HasToggle() const override { return false; }
  void BuildTicks() override;
  bool TickCaption(int index, char* buffer, size_t size) const override;
  int GetValue() const override { return show_.Speed(); }
  bool SetValue(int v) override;

 private:
  ShowTarget& show_;
};

// The play position of the show's sound. Construction raises the MCI failure (11203 or
// 32763) when the device refuses the time format, the length or the device type.
class Mci : public Base {
 public:
  Mci(MciSound& sound, HWND notify);
  std::string GetName() const override { return "音の再生"; }
  bool Track(SliderView* slider, int position) override;
  bool Start() override;
  bool Stop() override;
  bool HasToggle() const override { return true; }
  bool IsOn() const override;
  void BuildTicks() override;
  int PrevTick(int v) const override;
  bool TickCaption(int index, char* buffer, size_t size) const override;
  int GetValue() const override;
  bool SetValue(int v) override;
  bool IsCd() const { return cd_; }

 private:
  MciSound& sound_;
  HWND notify_;
  bool cd_ = false;
};

// One setting of the loudspeakers' mixer (PhxMixer kinds 0..4).
class Mixer : public Base {
 public:
  Mixer(PhxMixer& mixer, int kind);
  std::string GetName() const override;
  bool HasToggle() const override { return false; }
  bool TickCaption(int index, char* buffer, size_t size) const override;
  int GetValue() const override;
  bool SetValue(int v) override;

 private:
  PhxMixer& mixer_;
  int kind_;
};

// "0:00", "5:30", "12:00", "1:05:00".
std::string PlayTimeText(int64_t ms);

class Manager {
 public:
  static constexpr int kSlots = 8;
  Manager();
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // The picture and speed services, and the sound's when there is one. A service that
  // cannot be made is left out and shown to the user: by showFailure, called while the
  // failure is being handled, or else in a box over the notify window.
  void Setup(MciSound* sound, HWND notify, ShowTarget& show, const std::function<void()>& showFailure = nullptr);
  // Puts a service into a slot (the tests; Setup).
  void SetSlot(int slot, std::unique_ptr<Base> service);
  bool SelectFirst();
  bool SelectNext();
  bool SelectPrevious();
  int Count() const;
  Base* Current() const { return current_ >= 0 ? slots_[current_].get() : nullptr; }
  std::string CurrentName() const { return Current() ? Current()->GetName() : std::string(); }
  bool Attach(SliderView* slider, CaptionView* captions) { return Current() && Current()->Attach(slider, captions); }

 private:
  bool Select(int slot);
  std::unique_ptr<PhxMixer> mixer_;
  std::unique_ptr<Base> slots_[kSlots];
  int current_ = -1;
};

}  // namespace SliderService
