// PhxNumEdit: the album program's edit for a whole number within a range, with an optional
// up-down control and two optional labels that show the minimum and the maximum.
//
// The user types freely (digits, signs and the point only); the text becomes the value
// after a pause (900 ms, or 2,700 ms for an emptied field when asked), when the control
// goes, or on Commit. The value is then clamped into the range and the parent hears of it:
// WM_COMMAND with the control's id and code 0xFFFF. A typed number beyond 32 bits reads as
// the nearest end of that range, never wrapped into it. The companions are the dialog's
// items, found by id at set-up.
//
// PhxLoMetricEdit is the same edit for lengths in tenths of a millimetre, shown with one
// decimal.
#pragma once
#include <string>

#include "platform/classlib/TEdit.h"

class PhxNumEdit : public TEdit {
 public:
  static constexpr UINT kChangedCode = 0xFFFF;
  static constexpr UINT_PTR kCommitTimer = 10;

  // An id of 0 means no such companion.
  PhxNumEdit(TWindow* parent, int resourceId, int upDownId = 0, int minimumLabelId = 0,
             int maximumLabelId = 0, TModule* module = nullptr);

  void SetupWindow() override;
  void CleanupWindow() override;
  virtual int TextToValue(const char* text);
  virtual std::string ValueToText(int value);

  // Clamps and stores the value; answers the stored value.
  int SetValue(int value);
  // Stores the range when it changed (the value is not re-clamped until the next commit).
  void SetRange(int minimum, int maximum);
  // Takes the text as the value now.
  void Commit();
  // For the owner's handler of the up-down control's position change: the answer to that
  // notification (non-zero refuses the change).
  LRESULT OnUpDown(int position, int delta);
  // An emptied field waits 2,700 ms instead of 900 ms before it is committed.
  void SetSlowEmpty(bool on) { slowEmpty_ = on; }

  int Value() const { return value_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  bool CommitPending() const { return timer_ != 0; }

  void EvChange();
  void EvChar(UINT key, UINT repeat, UINT flags);
  void EvTimer(UINT id);

 private:
  void Show(int value);
  void StartCommitTimer();
  void ShowLabels();
  HWND Companion(int id) const;

  int upDownId_, minimumLabelId_, maximumLabelId_;
  int value_ = 0;
  int minimum_ = -32767, maximum_ = 32767;
  UINT_PTR timer_ = 0;
  int nesting_ = 0;
  bool slowEmpty_ = false;

  DECLARE_RESPONSE_TABLE(PhxNumEdit);
};

class PhxLoMetricEdit : public PhxNumEdit {
 public:
  using PhxNumEdit::PhxNumEdit;
  // 125 -> "12.5", 120 -> "12", -125 -> "-12.5".
  std::string ValueToText(int value) override;
  // The decimal number times ten, rounded down: "3.57" -> 35.
  int TextToValue(const char* text) override;
};
