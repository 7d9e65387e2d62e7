// RNumEdit: the edit field for whole numbers used throughout the dialogs and option panels
// of both programs. It holds a value and its range and shows the value as text; what the
// user types becomes the value only after a pause (NumEditCore), and is then announced to
// the parent with notification code 400, or to a linked slider. A linked up-down control
// (and a slider, in the retouch program) is kept in step.
#pragma once
#include <string>

#include "framework/NumEditCore.h"
#include "platform/classlib/TEdit.h"

class RNumEdit;

// A typed whole number: decimal digits after an optional sign, read up to the first other
// character (none: 0). More digits than a 32-bit value holds read as the nearest end of
// that range, so that a clamping field shows its limit instead of a wrapped-around number.
int ParseWholeNumber(const char* text);

// A slider a numeric edit keeps in step with its value (the retouch program's RSlider).
// The slider and the edit link each other; whichever goes first tells the other.
class NumEditSlider {
 public:
  virtual void SetRange(int minimum, int maximum, bool redraw) = 0;
  virtual void SetPosition(int position, bool redraw) = 0;
  // Notifies the slider's parent as if the thumb moved (code 4: released at position).
  virtual void ScrollAction(int code, int position) = 0;
  virtual void AttachNumEdit(RNumEdit* edit) = 0;
  virtual void ForgetNumEdit(RNumEdit* edit) = 0;

 protected:
  ~NumEditSlider() = default;
};

class RNumEdit : public TEdit, protected NumEditHost {
 public:
  RNumEdit(TWindow* parent, int resourceId, TModule* module = nullptr);
  RNumEdit(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  ~RNumEdit() override;

  void SetupWindow() override;
  virtual std::string FormatValue(int value) override;
  virtual int ParseValue(const std::string& text) override;
  virtual void MakeValidator();

  void SetValue(int value) { core_.SetValue(value); }
  int GetValue() const { return core_.Value(); }
  void SetRange(int minimum, int maximum) { core_.SetRange(minimum, maximum); }
  int GetMinimum() const { return core_.Minimum(); }
  int GetMaximum() const { return core_.Maximum(); }
  void SetClamp(bool on) { core_.SetClamp(on); }
  void SetDelayedCommit(bool on) { core_.SetDelayedCommit(on); }
  void CommitText(bool clamp) { core_.CommitText(clamp); }
  void StopTimer() { core_.StopTimer(); }
  bool IsBusy() const { return core_.Busy(); }
  bool TimerRunning() const { return core_.TimerRunning(); }
  // Takes typed text still waiting for its delay, as OK does before it reads the value.
  void CommitPending() {
    if (TimerRunning()) {
      StopTimer();
      CommitText(true);
    }
  }

  void AttachUpDown(TWindow* upDown);
  void AttachSlider(NumEditSlider* slider);
  void ForgetSlider() { slider_ = nullptr; }
  NumEditSlider* GetSlider() const { return slider_; }

  void EvTimer(UINT id);
  void EvChange();

 protected:
  std::string ReadText(int maxChars) override;
  void WriteText(const std::string& text) override;
  void ArmTimer(unsigned milliseconds) override;
  void KillTimer() override;
  void ApplyValidatorRange(int minimum, int maximum) override;
  bool HasSlider() override;
  void MoveLinked(int value) override;
  void RangeLinked(int minimum, int maximum) override;
  void SliderReleasedAt(int value) override;
  void AnnounceCommand(int value) override;

  NumEditCore core_;
  TWindow* upDown_ = nullptr;
  NumEditSlider* slider_ = nullptr;

  DECLARE_RESPONSE_TABLE(RNumEdit);
};
