// The effect chooser: a grid of live previews of the catalogue ("PhxEffectList"), every cell
// playing its effect between the album's first two photos on a transition thread of its own,
// and the dialog that holds it beside the list of effect groups.
#pragma once
#include <windows.h>

#include <memory>

#include "phx/controls/PhxDialogBase.h"
#include "slideengine/EffectGroups.h"
#include "slideengine/EffectThread.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TListBox.h"

struct ImageRecord;
class PhxWind;

namespace effect {

// The album window's palette and its first two shown entries' thumbnails (either may be
// missing: the backing colour stands in).
struct SamplePictures {
  const ImageRecord* first = nullptr;
  const ImageRecord* second = nullptr;
  HPALETTE palette = nullptr;
};
SamplePictures SamplePicturesOf(PhxWind* album);
// The rectangle filled white (first picture) or black (second), then the picture fitted in it.
void DrawSamplePicture(HDC dc, const RECT& rect, const ImageRecord* picture, bool white);

class List : public TControl {
 public:
  static constexpr const char* kClassName = "PhxEffectList";
  static constexpr int kStillMs = 500, kMovingMs = 2000, kFrameMs = 20;

  List(TWindow* parent, int id, int columns, int rows, PhxWind* album, int initial);
  ~List() override;
  const char* GetClassName() override { return kClassName; }
  static void RegisterClass();
  void SetupWindow() override;
  void CleanupWindow() override;

  void Layout();
  void SelectEffect(int n);
  void ScrollTo(int row);
  void ScrollBy(int rows) { ScrollTo(firstRow_ + rows); }
  int SelectedEffect() const { return selected_; }
  int FirstRow() const { return firstRow_; }
  bool Reversed() const { return reversed_; }
  int CatalogRows() const;
  int ClampRow(int row) const;
  // Cells of the page with a running thread.
  int RunningCells() const;
  // The picture rectangle of page cell i.
  RECT PictureRect(int cell) const;
  RECT CaptionRect(int cell) const;
  int CellEffect(int cell) const { return cell + firstRow_ * columns_; }
  int Columns() const { return columns_; }

  LRESULT EvPaintMsg(WPARAM, LPARAM);
  LRESULT EvEraseBkgndMsg(WPARAM, LPARAM) { return 1; }
  LRESULT EvGetDlgCodeMsg(WPARAM, LPARAM) { return DLGC_WANTARROWS; }
  LRESULT EvSetFocusMsg(WPARAM, LPARAM);
  LRESULT EvKillFocusMsg(WPARAM, LPARAM);
  LRESULT EvSetFontMsg(WPARAM, LPARAM);
  LRESULT EvKeyDownMsg(WPARAM, LPARAM);
  LRESULT EvLButtonDownMsg(WPARAM, LPARAM);
  LRESULT EvVScrollMsg(WPARAM, LPARAM);
  LRESULT EvCellDone(WPARAM, LPARAM);

 private:
  int Cells() const { return columns_ * rows_; }
  bool StartAll();
  void StartCell(int cell);
  void StopAll();
  void StopCell(int cell);
  void DrawSelection(HDC dc, bool erase);
  void DrawCaption(HDC dc, int cell);
  void DrawFocus();

  int columns_, rows_;
  SamplePictures pictures_;
  std::unique_ptr<std::unique_ptr<DrawThread>[]> cells_;
  int pw_ = 0, ph_ = 0, mx_ = 0, my_ = 0;
  int selected_;
  int firstRow_ = 0;
  HDC sharedDc_ = nullptr;
  HPALETTE sharedOldPalette_ = nullptr;
  CRITICAL_SECTION lock_;
  bool hasLock_ = false;
  int busy_ = 0;
  bool reversed_ = false;
  HFONT font_ = nullptr;
  int textHeight_ = 15;

  DECLARE_RESPONSE_TABLE(List);
};

// The settings page's sample: one effect played over and over between the two sample
// pictures, changing direction each run, with the effect's name under the picture. The page
// writes the selection, the effect time and the pause, then calls Restart.
class Sample : public TStatic {
 public:
  static constexpr UINT kTimer = 100;
  Sample(TWindow* parent, int resourceId, const uint8_t selection[4], PhxWind* album);
  Sample(TWindow* parent, int id, const RECT& rect, const uint8_t selection[4], PhxWind* album);
  ~Sample() override;
  void CleanupWindow() override;

  // Timer 100 after the pause, plus the effect time when effects are off.
  void Restart();
  void Stop();
  bool Playing() const { return thread_ && thread_->IsRunning(); }
  bool Reversed() const { return reversed_; }
  // The name painted under the picture (empty with effects off).
  std::string ShownName() const;
  const DrawThread* Preview() const { return thread_.get(); }

  uint8_t selection[4];  // effects off, random, effect number (int16)
  int effectTime = 1500, pause = 1500;

  LRESULT EvPaintMsg(WPARAM, LPARAM);
  LRESULT EvEraseBkgndMsg(WPARAM, LPARAM) { return 1; }
  LRESULT EvTimerMsg(WPARAM, LPARAM);
  LRESULT EvSetFontMsg(WPARAM, LPARAM);
  LRESULT EvPreviewDone(WPARAM, LPARAM);

 private:
  RECT PictureArea() const;
  void Play();

  SamplePictures pictures_;
  std::unique_ptr<DrawThread> thread_;
  bool reversed_ = false;
  HFONT font_ = nullptr;
  int textHeight_ = 15;

  DECLARE_RESPONSE_TABLE(Sample);
};

// Dialog 12200 "ｴﾌｪｸﾄ": OK gives the selected effect through List().SelectedEffect().
class Dialog : public PhxDialogBase {
 public:
  static constexpr int kId = 12200, kListId = 12201, kGroupsId = 12202;
  Dialog(TWindow* parent, int current, PhxWind* album);
  void SetupWindow() override;
  effect::List& List() { return *list_; }
  int Current() const { return current_; }
  void GroupChanged();

 private:
  int current_;
  effect::List* list_;
  TListBox* groups_;
  EffectGroupManager manager_;

  DECLARE_RESPONSE_TABLE(Dialog);
};

}  // namespace effect
