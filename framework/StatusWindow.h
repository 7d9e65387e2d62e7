// StatusWindow: the main window's status bar, a platform status control divided into
// parts (StatusGadget) with a small bar embedded at its left end. The part at index 1 carries the
// guidance text (the help line of the command under the mouse, or a scoped Guidance text
// of a running operation); the parts from index 2 on are fixed-width fields aligned to the
// right. In the retouch program the embedded bar is the write-mode bar; the album
// program's build keeps a selection-mode bar in part 2, its guidance in part 3, and a
// progress mode (Indicator) with a gauge over part 1.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "framework/StatusLayout.h"
#include "platform/classlib/TControl.h"

class StatusWindow;

// What the two builds do differently lives in StatusWindowRetouch.cpp and
// StatusWindowAlbum.cpp; the members marked "album build" below are defined by the album
// build only (calling them in the retouch build fails to link).

// The current window design as the status bar paints it (album build): a background
// bitmap (aligned with the main window) or a colour. The album program's design code
// installs the provider; without one, or while it answers false, the platform paints the
// bar.
struct StatusDesign {
  HBITMAP background = nullptr;  // not owned
  COLORREF colour = 0;
  COLORREF text = 0;             // the texts' colour
};
using StatusDesignProvider = bool (*)(StatusDesign& design);
void SetStatusDesignProvider(StatusDesignProvider provider);

class StatusGadget {
 public:
  StatusGadget(StatusWindow* window, const char* text, int width, int style);
  StatusGadget(StatusWindow* window, UINT stringId, int width, int style);
  virtual ~StatusGadget();
  StatusGadget(const StatusGadget&) = delete;
  StatusGadget& operator=(const StatusGadget&) = delete;

  virtual int GetWidth();

  void SetText(const char* text);
  void SetTextId(UINT stringId);
  void SetStyle(int style);
  const std::string& GetText() const { return text_; }
  int GetStyle() const { return style_; }
  int GetIndex() const { return index_; }
  void SendText();

 private:
  friend class StatusWindow;
  StatusWindow* window_;
  std::string text_;
  int width_;
  int style_;
  int index_ = -1;
};

class StatusWindow : public TControl {
 public:
  static constexpr int kMaxParts = 255;
  static constexpr int kNoBorders = SBT_NOBORDERS;  // 256

  StatusWindow(TWindow* parent, int id);
  ~StatusWindow() override;

  const char* GetClassName() override { return STATUSCLASSNAMEA; }
  void SetupWindow() override;
  void EvSize(UINT sizeType, const TSize& size);

  int CountParts() const { return count_; }
  StatusGadget* Part(int index) const { return index >= 0 && index < count_ ? parts_[index] : nullptr; }
  const int* RightEdges() const { return edges_; }
  void LayoutParts();

  const char* GetGuidanceText() const;
  void SetGuidanceText(const char* text);
  void ShowHelpText(UINT commandId);

  bool ShowIndicator();
  void HideIndicator();
  void RebuildIndicator();
  TWindow* IndicatorBar() const { return bar_; }

  // A text of the program's string table; empty (and *ok false) when it has none.
  static std::string LoadText(UINT id, bool* ok = nullptr);

  static StatusWindow* Main() { return mainStatus_; }

  // The part holding the guidance text: 1 in the retouch build, 3 in the album build.
  static const int kGuidancePart;
  void EvPaint();
  bool EvEraseBkgnd(HDC dc);

  // ---- album build: the selection mode and the progress mode ----
  void SetSelectionMode(bool on, const char* caption, const char* defaultText);
  const std::string& DefaultText() const { return defaultText_; }
  bool InProgress() const { return progress_; }
  void BeginProgress(const char* text);
  void EndProgress();
  void SetProgressText(const char* text);
  void SetGauge(int done, int total);
  TWindow* Gauge() const { return gauge_; }

 protected:
  friend class StatusGadget;
  int AddPart(StatusGadget* part);
  void RemovePart(StatusGadget* part);
  // The bar at the left end (retouch build: the host's tool bar) or in part 2 (album build:
  // the selection-mode bar).
  virtual TWindow* MakeIndicatorBar();
  void PlaceIndicatorBar(int minHeight);
  bool FrameMaximised() const;

  // The build's own steps (StatusWindowRetouch.cpp, StatusWindowAlbum.cpp).
  void MakeParts();
  // The borders, client size and part widths the layout works with.
  StatusLayoutInput LayoutInput(RECT& client);
  int LayoutWidth(int index);
  std::vector<int> LayoutEdges(StatusLayoutInput& in);
  void AfterLayout(const StatusLayoutInput& in, const RECT& client);
  void ShowBarAtSetup();
  void TextChanged(StatusGadget* part);

  int count_ = 0;
  StatusGadget* parts_[kMaxParts] = {};
  int edges_[kMaxParts] = {};
  TWindow* bar_ = nullptr;  // owned
  // album build
  virtual TWindow* MakeGauge();
  int MeasuredWidth(StatusGadget* part);
  void PaintWithDesign(HDC dc, const StatusDesign& design);
  std::string defaultText_;
  bool progress_ = false;
  bool selectionMode_ = false;
  TWindow* gauge_ = nullptr;  // owned

  static StatusWindow* mainStatus_;

  DECLARE_RESPONSE_TABLE(StatusWindow);
};

// Shows a text in the guidance part while it lives, then the text shown before it.
class Guidance {
 public:
  explicit Guidance(const char* text, StatusWindow* window = nullptr);
  explicit Guidance(UINT stringId, StatusWindow* window = nullptr);
  ~Guidance();
  Guidance(const Guidance&) = delete;
  Guidance& operator=(const Guidance&) = delete;

 private:
  StatusWindow* window_;
  std::string previous_;
};

// The progress display (album build): switches the status bar into its progress mode for
// its lifetime, with a position inside a range (0 to 100 at the start) shown on the gauge.
// A long operation's outermost Progress makes the one Indicator; nothing happens when the
// bar already shows progress.
class Indicator {
 public:
  explicit Indicator(const char* text, StatusWindow* window = nullptr);
  explicit Indicator(UINT stringId, StatusWindow* window = nullptr);
  ~Indicator();
  Indicator(const Indicator&) = delete;
  Indicator& operator=(const Indicator&) = delete;

  void SetText(const char* text);
  void SetTextId(UINT stringId);
  // Straight to the gauge: `done` of `total`; the range here is neither used nor changed.
  void SetGauge(int done, int total);
  // Clamped into the range (to the maximum first, then the minimum); the gauge follows only
  // when the position or the range changed.
  void SetPos(int position);
  void SetRange(int minimum, int maximum);
  int GetPos() const { return pos_; }
  StatusWindow* Window() const { return window_; }

 private:
  void Start(const char* text);
  void Show();
  void Repaint();
  StatusWindow* window_;
  bool owner_ = false;
  int pos_ = 0, min_ = 0, max_ = 100;
};
