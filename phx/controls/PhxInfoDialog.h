// The photo information dialog ("画像情報"): one photo entry's thumbnail and name on the
// left, and a tab control with the basic page ("基本情報") and, for a photo with Exif data,
// the shooting page ("撮影情報"). Over several marked photos two arrow buttons step through
// them. The pages are child dialogs that grow their text fields and themselves when a text
// needs more lines; the dialog grows with the taller page and shrinks back, never below its
// size at set-up.
//
// The dialog holds folder monitoring off while it is open, so that the entries under it
// stay. Which page was shown last is bit 0x200 of the frame's settings word, which the
// caller passes in (the controls know no program).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "phx/controls/PhxDialogBase.h"
#include "phx/core/base/PhxLocks.h"

class PhxItemInfo;
class PhxStaticText;
class TGlyphButton;
class TStatic;
class TStaticIcon;
class TStaticText;
class TTabControl;

// A page of the dialog: placed by its owner, it lays out its own controls by the texts its
// Fill puts into them.
class PhxShowInfoDialogPage : public PhxDialogBase {
 public:
  PhxShowInfoDialogPage(TWindow* owner, TResId resId);

  void SetupWindow() override;
  virtual bool HasContent() { return true; }
  virtual void Fill() = 0;

  int TabIndex() const { return tabIndex_; }

 protected:
  // Layout of the page and its controls, applied once Fill is done.
  void GrowPage(int dy);
  void ShiftControl(int id, int dy);
  RECT* RectOf(int id);
  RECT* RectOf(HWND window);
  // Sets a control's text; ignored when the template lacks the control.
  void SetText(int id, const std::string& text);
  // Grows a line-breaking text control, and the page, by what its text needs beyond its
  // height; answers the growth (0 when it fits).
  int FitTextHeight(PhxStaticText& control);

 private:
  static BOOL CALLBACK NoteChild(HWND child, LPARAM self);
  int count_ = 0;
  std::vector<HWND> windows_;
  std::vector<RECT> rects_;
  int tabIndex_ = -1;
};

// The basic page: size, colours, resolution, type and folder; for files also size and date;
// for pictures with a media kind also the data form and the extras.
class PhxPictInfoPage : public PhxShowInfoDialogPage {
 public:
  PhxPictInfoPage(TWindow* owner, PhxItemInfo* entry);
  void Fill() override;
  // The template for an entry (10101 to 10104).
  static int TemplateFor(const PhxItemInfo& entry);

 private:
  PhxItemInfo* entry_;
  PhxStaticText* location_;
};

// The shooting page: the entry's Exif display text, one item a line.
class PhxExifInfoPage : public PhxShowInfoDialogPage {
 public:
  PhxExifInfoPage(TWindow* owner, PhxItemInfo* entry);
  bool HasContent() override;
  void Fill() override;

 private:
  PhxItemInfo* entry_;
  PhxStaticText* text_;
};

// The Exif display text as the page shows it: a double-byte character stays, CR becomes LF,
// a tab ": ", any other control character a space.
std::string ExifTextForDisplay(const std::string& text);
// The media kind's name and the extras' names of a photo's media flags.
std::string MediaKindText(uint32_t mediaFlags);
std::string MediaExtrasText(uint32_t mediaFlags);

class PhxShowItemInfoDialog : public PhxDialogBase {
 public:
  // The entries are borrowed. An entry not in the list starts the dialog at the list's first.
  PhxShowItemInfoDialog(const std::vector<PhxItemInfo*>& list, PhxItemInfo* entry,
                        int32_t& settingsWord, TWindow* parent = nullptr);
  ~PhxShowItemInfoDialog() override;

  TPalette* CreatePalette() override;
  void SetupWindow() override;

  int Index() const { return index_; }
  PhxItemInfo* Entry() const { return entry_; }
  // The page area's height as created: it never gets smaller.
  int MinimumAreaHeight() const { return areaHeight_; }
  PhxShowInfoDialogPage* BasicPage() const { return basic_; }
  PhxShowInfoDialogPage* ShootingPage() const { return shooting_; }

  LRESULT EvTabChange(NMHDR&);
  void CmPrevious();
  void CmNext();
  void CmOk() override;

 private:
  void ShowEntry();
  void MakePages();
  void DeletePages();
  void ShowPage(PhxShowInfoDialogPage* page, bool show);
  bool ShootingTabSelected() const;

  PhxMonitoringLock lock_;
  PhxItemInfo* entry_;
  int index_ = 0;
  bool busy_ = false;
  TStaticIcon* icon_ = nullptr;
  TStaticText* name_ = nullptr;
  TGlyphButton* previous_ = nullptr;
  TGlyphButton* next_ = nullptr;
  TTabControl* tab_ = nullptr;
  TStatic* area_ = nullptr;
  PhxShowInfoDialogPage* basic_ = nullptr;
  PhxShowInfoDialogPage* shooting_ = nullptr;
  int areaHeight_ = 0;
  std::vector<PhxItemInfo*> list_;
  int32_t& settings_;

  DECLARE_RESPONSE_TABLE(PhxShowItemInfoDialog);
};

// Opens the dialog over the marked entries among paneOrder (in that order), or over the one
// entry when paneOrder is none; nothing when the list is empty. Failures are shown after
// the dialog is cancelled.
void ShowItemInfoDialog(const std::vector<PhxItemInfo*>* paneOrder, PhxItemInfo* entry,
                        int32_t& settingsWord);
