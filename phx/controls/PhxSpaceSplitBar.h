// PhxSpaceSplitBar: the 20-pixel bar between the two album windows of the client layout.
// Horizontal when the windows are stacked, vertical when they stand side by side. For each
// window a group of copy, move and hold buttons and the album's name with its icon; between
// the groups the slanted piece; at the start a one-pixel line and the collapse button.
// A press anywhere but on a gadget starts dragging the split.
#pragma once
#include <windows.h>

#include "phx/controls/MainBars.h"

class PhxCategory;
class PhxCategoryNameGadget;
class PhxFlatButtonGadget;
class PhxSplitGadget;
class PhxPaddingGadget;
class PhxOneLineGadget;

// What the bar asks of the layout that holds it.
class SplitBarHost {
 public:
  virtual ~SplitBarHost() = default;
  virtual bool BeginSplitDrag(bool vertical) = 0;
  // The keyboard focus to the window of the first (0) or second (1) place.
  virtual void FocusPlace(int place) = 0;
};

struct SplitBarGroup {
  PhxFlatButtonGadget* copy = nullptr;
  PhxFlatButtonGadget* move = nullptr;
  PhxFlatButtonGadget* hold = nullptr;
  PhxCategoryNameGadget* name = nullptr;
};

class PhxSpaceSplitBar : public PhxFlatToolBar {
 public:
  PhxSpaceSplitBar(TWindow* parent, SplitBarHost* host);
  ~PhxSpaceSplitBar() override;

  void SetupWindow() override;
  // vertical: the windows stand side by side. A change rebuilds the gadgets.
  void SetDirection(bool vertical);
  bool IsVertical() const { return vertical_; }
  void SetFirstAlbum(PhxCategory* album);
  void SetSecondAlbum(PhxCategory* album);
  void Rebuild();
  int RebuildCount() const { return rebuilds_; }

  const SplitBarGroup& FirstGroup() const { return first_; }
  const SplitBarGroup& SecondGroup() const { return second_; }
  PhxSplitGadget* CollapseButton() const { return collapse_; }
  bool IsGroupButton(TGadget* g) const;
  bool IsGroupGadget(TGadget* g) const;
  // 0 the first name, 1 the second, -1 neither.
  int NamePlace(TGadget* g) const;
  // The cursor resource the bar shows at a client point.
  int CursorAt(const TPoint& p) const;

  void EvCommandEnable(TCommandEnabler& ce) override;
  LRESULT EvMouseMoveMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSetCursorMsg(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvEraseMsg(WPARAM wp, LPARAM lp);

 private:
  void BuildGadgets(bool vertical);
  void DeleteGadgets();
  void RebuildForDirection(bool vertical);
  void SetAlbum(bool first, PhxCategory* album);

  SplitBarGroup first_;
  SplitBarGroup second_;
  PhxSplitGadget* collapse_ = nullptr;
  PhxPaddingGadget* separator_ = nullptr;
  PhxOneLineGadget* startLine_ = nullptr;
  SplitBarHost* host_;
  TTooltip* tooltip_ = nullptr;
  bool vertical_ = false;
  int rebuilds_ = 0;

  DECLARE_RESPONSE_TABLE(PhxSpaceSplitBar);
};
