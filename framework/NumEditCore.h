// NumEditCore: the commit logic of the whole-number edit field, apart from its window.
//
// What the user types becomes the value only after a pause: the first change that differs
// from the value arms a timer, and when it fires the text is parsed, optionally clamped to
// the range and, when in range, stored and announced. The window side (RNumEdit) supplies
// the text, the timer and the announcement through NumEditHost, so the logic runs the same
// under a real message loop and under a test clock.
#pragma once
#include <string>

class NumEditHost {
 public:
  virtual ~NumEditHost() = default;
  virtual std::string ReadText(int maxChars) = 0;
  virtual void WriteText(const std::string& text) = 0;
  virtual void ArmTimer(unsigned milliseconds) = 0;  // replaces a running timer
  virtual void KillTimer() = 0;
  virtual std::string FormatValue(int value) = 0;
  virtual int ParseValue(const std::string& text) = 0;
  virtual void ApplyValidatorRange(int minimum, int maximum) = 0;
  // The linked controls: slider (retouch program) and up-down control.
  virtual bool HasSlider() = 0;
  virtual void MoveLinked(int value) = 0;             // slider with redraw, up-down position
  virtual void RangeLinked(int minimum, int maximum) = 0;
  virtual void SliderReleasedAt(int value) = 0;       // slider notifies as if its thumb moved
  virtual void AnnounceCommand(int value) = 0;        // WM_COMMAND, notification code 400
};

class NumEditCore {
 public:
  // State bits of the retouch program's build.
  static constexpr unsigned kDelayedCommit = 1;
  static constexpr unsigned kClamp = 2;
  static constexpr unsigned kBusy = 4;
  static constexpr unsigned kGraceUsed = 8;
  static constexpr unsigned kConstructed = 16;
  static constexpr unsigned kTimerId = 10;
  static constexpr unsigned kCommitDelay = 900;
  static constexpr unsigned kQuickDelay = 10;
  static constexpr unsigned kGraceDelay = 2700;

  explicit NumEditCore(NumEditHost& host) : host_(host) {}

  void SetValue(int value);
  void SetRange(int minimum, int maximum);
  void OnTextChanged();
  void OnTimer();
  void CommitText(bool clamp);
  void StopTimer();

  int Value() const { return value_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  bool TimerRunning() const { return timer_ != 0; }
  bool Busy() const;
  bool Clamping() const;
  void SetClamp(bool on);
  void SetDelayedCommit(bool on);  // retouch program only
  unsigned StateBits() const { return state_; }

 private:
  void Arm(unsigned milliseconds);
  void SetBusy(bool on);

  // The build's own steps (NumEditCoreRetouch.cpp, NumEditCoreAlbum.cpp).
  static const int kChangeChars;  // digits read when the text changes
  unsigned ChangeDelay() const;   // the pause after a change that differs from the value
  void FieldEmptied();

  NumEditHost& host_;
  int maximum_ = 2147483647;
  int minimum_ = 0;
  unsigned timer_ = 0;
  int value_ = 0;
  unsigned state_ = kDelayedCommit | kConstructed;
  // The album build keeps busy and clamp in fields of their own.
  bool busy_ = false;
  bool clamp_ = false;
};
