// The small controls of the slide-show settings sheet: the font button with its font
// chooser (which refuses typed names it does not list), the choice of a sound file with an
// audition, the preview of a slide frame, and the multi-line edit that passes Escape on to
// the sheet.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "albumbase/PhxStrings.h"
#include "phx/dialogs/FileDialogs.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommonDialog.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TEdit.h"

class MciSound;
class PhxParts;

enum SlideControlIds : int {
  IDD_SOUND_SELECT = 15400,
  IDD_SOUND_SELECT_OLD = 15450,
  IDC_SOUND_AUDITION = 15401,
  kFontNameBox = 1136,
  kFontStyleBox = 1137,
  kFontSizeBox = 1138,
};

// A button that shows a font's face name and opens the font chooser on it.
class TFontButton : public TButton {
 public:
  TFontButton(TWindow* parent, int resourceId);
  void SetFont(const LOGFONTA& font);
  const LOGFONTA& Font() const { return font_; }
  // True when the user chose a font with OK (the button then has it).
  bool ChooseFont();

 private:
  LOGFONTA font_{};
};

// The font chooser that checks a typed font or style name when the focus moves on to
// another of its boxes, and keeps the input method out of the size box.
class MyChooseFontDialog : public TChooseFontDialog {
 public:
  MyChooseFontDialog(TWindow* parent, TData& data);
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // Shows the box's message and gives it the focus back when its text is not listed.
  void CheckBox(int id, HWND newFocus);
};

// The sound file filter: wave files only, or the known sound types with every further
// extension whose registered content type is audio.
std::string SoundFileFilter(bool waveOnly);
// The file dialog on `path` (260 bytes, in and out); true when a file was chosen with OK.
bool ChooseSoundFile(HWND owner, char* path, bool waveOnly);

class PhxSoundSelectDialog : public PhxFileOpenDialog {
 public:
  PhxSoundSelectDialog(TOpenSaveDialog::TData& data, TWindow* parent);
  ~PhxSoundSelectDialog() override;
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;
  void CleanupWindow() override;
  void FillRecentFolders() override;

 private:
  void CheckNamedFile();
  void Audition();
  void StopSound();

  std::unique_ptr<MciSound> sound_;
  std::string lastPath_;
  bool lastExists_ = false;
};

// The frame of a slide frame library entry drawn around a 640 x 480 picture of the
// background colour, shown at 1:1 from the frame's top-left corner.
class SlideFramePreview : public TStatic {
 public:
  // The library (may be none) stays the caller's and must outlive the preview.
  SlideFramePreview(TWindow* parent, int resourceId, PhxParts* library);
  ~SlideFramePreview() override;
  void SetFrame(int entry);
  void SetBackground(COLORREF colour);
  int Frame() const { return entry_; }
  COLORREF Background() const { return background_; }

  LRESULT EvPaintMsg(WPARAM, LPARAM);
  LRESULT EvEraseBkgndMsg(WPARAM, LPARAM) { return 1; }
  LRESULT EvSizeMsg(WPARAM, LPARAM);

 private:
  void MakePicture();

  PhxParts* library_;
  // The DC goes before the bitmap selected into it.
  ScopedGdiObject<HBITMAP> bitmap_;
  ScopedCreateDC memory_;
  HGDIOBJ oldBitmap_ = nullptr;
  HPALETTE palette_ = nullptr;
  int entry_ = -1;
  COLORREF background_ = RGB(255, 255, 255);
  bool dirty_ = true;
  POINT origin_{};

  DECLARE_RESPONSE_TABLE(SlideFramePreview);
};

// A multi-line edit inside a page: Escape cancels the whole sheet.
class MsBugEdit : public TEdit {
 public:
  MsBugEdit(TWindow* parent, int resourceId, UINT textLimit, TWindow* sheet);
  LRESULT EvGetDlgCodeMsg(WPARAM, LPARAM) { return DLGC_WANTALLKEYS; }
  LRESULT EvKeyDownMsg(WPARAM wp, LPARAM lp);

 private:
  TWindow* sheet_;
  DECLARE_RESPONSE_TABLE(MsBugEdit);
};
