// TDecoratedFrame: a frame whose client is surrounded by decorations (tool bars, status
// bars, panes) inserted at its top, bottom, left or right edge. Decorations at one edge
// stack outward-in in the order they were inserted; the left and right ones run between
// the top and bottom ones; the client takes the rest. The placement is made of layout
// metrics, which a derived frame may change after inserting (ties between decorations).
// With menu tracking on, the help line of the highlighted menu item (its string
// resource) goes to the frame's message bar.
#pragma once
#include <vector>

#include "platform/classlib/TFrameWindow.h"
#include "platform/classlib/TLayoutWindow.h"

class TDecoratedFrame : public virtual TFrameWindow, public TLayoutWindow {
 public:
  enum TLocation { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

  TDecoratedFrame(TWindow* parent, const char* title, TWindow* clientWnd,
                  bool trackMenuSelection = false, TModule* module = nullptr);

  // Places the decoration at the edge (again, at the end of that edge's list, when it was
  // inserted before); None keeps it hidden and out of the layout.
  virtual void Insert(TWindow& decoration, TLocation location = Top);
  virtual void RemoveDecoration(TWindow& decoration);
  TLocation GetLocation(TWindow& decoration) const;
  TWindow* SetClientWindow(TWindow* w) override;
  void SetupWindow() override;
  void Layout() override;

  void EvSize(UINT sizeType, const TSize& size);
  void EvMenuSelect(UINT item, UINT flags, HMENU menu);
  UINT EvNCHitTest(const TPoint& screen);
  bool TrackMenuSelection;

 protected:
  TDecoratedFrame() {}
  void InitDecorated(bool trackMenuSelection);
  // Sets the metrics of every decoration and the client from the edge lists.
  void RebuildMetrics();
  std::vector<TWindow*> Decorations[5];

  DECLARE_RESPONSE_TABLE(TDecoratedFrame);
};
