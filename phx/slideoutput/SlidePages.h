// The pages of the slide-show settings sheet (private to the sheet and its tests).
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "phx/slideoutput/SlideSheet.h"

class PhxParts;
class RNumEdit;
class SlideFramePreview;
class TColorButton;
class TFontButton;
class TStatic;
namespace effect {
class Sample;
}

// Reads an edit's number as typed (the numeric edits commit their value only after a pause).
int EditNumber(HWND edit);
// Shows a value in a numeric edit with its range and up-down.
void SetNumber(RNumEdit* edit, HWND spin, int minimum, int maximum, int value);

class SldViewPage : public PhxSlidePage {
 public:
  SldViewPage(PhxSlideSheet* sheet, SlideSettings* settings, int mode);
  void LoadSettings() override;
  void StoreSettings() override;
  void ApplySizeEnabling();

 private:
  RNumEdit* width_;
  RNumEdit* height_;
  DECLARE_RESPONSE_TABLE(SldViewPage);
};

class SldBgPage : public PhxSlidePage {
 public:
  SldBgPage(PhxSlideSheet* sheet, SlideSettings* settings, int mode);
  ~SldBgPage() override;
  void SetupWindow() override;
  void LoadSettings() override;
  void StoreSettings() override;
  bool CanLeave() override;

  void CmColour();
  void CmFont();
  void CmFrame();
  void CmCaption();
  void FrameSelected();
  // The name built from the frame combo ("Wood" and digit 4 give "Wood_4"); empty when none.
  std::string BuiltFrameName() const;
  SlideFramePreview& Preview() { return *preview_; }

 private:
  void FillFrames();
  void ApplyEnabling();
  void UpdatePreviewFrame();

  std::unique_ptr<PhxParts> library_;
  TColorButton* colour_;
  TFontButton* font_;
  SlideFramePreview* preview_;
  DECLARE_RESPONSE_TABLE(SldBgPage);
};

class SldEffectPage : public PhxSlidePage {
 public:
  static constexpr UINT kTimer = 10;
  SldEffectPage(PhxSlideSheet* sheet, SlideSettings* settings, int mode, PhxWind* album);
  void LoadSettings() override;
  void StoreSettings() override;
  bool CanLeave() override;
  void CleanupWindow() override;

  void CmAuto();
  void CmUse();
  void CmRandom();
  void CmChoose();
  void CmRestartSample();
  LRESULT EvTimerMsg(WPARAM id, LPARAM);

 private:
  void ApplyEnabling();
  void UpdateSample();
  void ShowDuration(int labelId, int value, int& shown);

  RNumEdit* interval_;
  RNumEdit* time_;
  effect::Sample* sample_;
  PhxWind* album_;
  int effect_ = 0;
  int shownInterval_ = -1, shownTime_ = -1;
  DECLARE_RESPONSE_TABLE(SldEffectPage);
};

class SldSoundPage : public PhxSlidePage {
 public:
  SldSoundPage(PhxSlideSheet* sheet, SlideSettings* settings, int mode);
  void LoadSettings() override;
  void StoreSettings() override;
  bool CanLeave() override;
  void ApplyEnabling();
  void CmBrowse();

 private:
  void FillHistory(const char* text);
  RNumEdit* track_;
  DECLARE_RESPONSE_TABLE(SldSoundPage);
};

// The number of CD tracks ("cdaudio"), 10 when the device cannot tell.
int CdTrackCount();
