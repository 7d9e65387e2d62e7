// Layout metrics and the layout window. A child of a TLayoutWindow can be given four
// constraints: X (its left, centre or right edge), Width (its width, or its right edge),
// Y and Height likewise; each ties the value to an edge or size of the parent (lmParent)
// or of a sibling: same as, left of / above (minus a margin), right of / below (plus a
// margin), a percentage, an absolute value, or as it is now. Layout() solves the ties and
// moves the children in one batch; it runs again whenever the window changes size.
#pragma once
#include <map>

#include "platform/classlib/TWindow.h"

enum TEdge { lmLeft, lmTop, lmRight, lmBottom, lmCenter };
enum TWidthHeight { lmWidth = lmCenter + 1, lmHeight };
enum TMeasurementUnits { lmPixels, lmLayoutUnits };
enum TRelationship {
  lmAsIs = 0,
  lmPercentOf = 1,
  lmAbove = 2,
  lmLeftOf = lmAbove,
  lmBelow = 3,
  lmRightOf = lmBelow,
  lmSameAs = 4,
  lmAbsolute = 5,
};
#define lmParent ((TWindow*)nullptr)

struct TLayoutConstraint {
  TWindow* RelWin = lmParent;
  UINT MyEdge = lmLeft;
  TRelationship Relationship = lmAsIs;
  TMeasurementUnits Units = lmPixels;
  UINT OtherEdge = lmLeft;
  int Value = 0;  // margin, percentage or absolute value
};

struct TEdgeConstraint : TLayoutConstraint {
  void Set(UINT edge, TRelationship rel, TWindow* otherWin, UINT otherEdge, int value = 0) {
    MyEdge = edge;
    Relationship = rel;
    RelWin = otherWin;
    OtherEdge = otherEdge;
    Value = value;
  }
  void LeftOf(TWindow* sibling, int margin = 0) { Set(lmRight, lmLeftOf, sibling, lmLeft, margin); }
  void RightOf(TWindow* sibling, int margin = 0) { Set(lmLeft, lmRightOf, sibling, lmRight, margin); }
  void Above(TWindow* sibling, int margin = 0) { Set(lmBottom, lmAbove, sibling, lmTop, margin); }
  void Below(TWindow* sibling, int margin = 0) { Set(lmTop, lmBelow, sibling, lmBottom, margin); }
  void SameAs(TWindow* otherWin, UINT edge) { Set(edge, lmSameAs, otherWin, edge, 0); }
  void SameAs(TWindow* otherWin, UINT otherEdge, UINT myEdge, int margin = 0) {
    Set(myEdge, lmSameAs, otherWin, otherEdge, margin);
  }
  void PercentOf(TWindow* otherWin, UINT edge, int percent) {
    Set(edge, lmPercentOf, otherWin, edge, percent);
  }
  void Absolute(UINT edge, int value) { Set(edge, lmAbsolute, nullptr, edge, value); }
  void AsIs(UINT edge) { Set(edge, lmAsIs, nullptr, edge, 0); }
};

struct TEdgeOrWidthConstraint : TEdgeConstraint {
  TEdgeOrWidthConstraint() { MyEdge = OtherEdge = lmWidth; }
  using TEdgeConstraint::Absolute;
  using TEdgeConstraint::AsIs;
  using TEdgeConstraint::PercentOf;
  using TEdgeConstraint::SameAs;
  void Absolute(int value) { TEdgeConstraint::Absolute(lmWidth, value); }
  void AsIs() { TEdgeConstraint::AsIs(lmWidth); }
  void SameAs(TWindow* otherWin) { TEdgeConstraint::SameAs(otherWin, lmWidth); }
  void PercentOf(TWindow* otherWin, int percent) { TEdgeConstraint::PercentOf(otherWin, lmWidth, percent); }
};

struct TEdgeOrHeightConstraint : TEdgeConstraint {
  TEdgeOrHeightConstraint() { MyEdge = OtherEdge = lmHeight; }
  using TEdgeConstraint::Absolute;
  using TEdgeConstraint::AsIs;
  using TEdgeConstraint::PercentOf;
  using TEdgeConstraint::SameAs;
  void Absolute(int value) { TEdgeConstraint::Absolute(lmHeight, value); }
  void AsIs() { TEdgeConstraint::AsIs(lmHeight); }
  void SameAs(TWindow* otherWin) { TEdgeConstraint::SameAs(otherWin, lmHeight); }
  void PercentOf(TWindow* otherWin, int percent) { TEdgeConstraint::PercentOf(otherWin, lmHeight, percent); }
};

struct TLayoutMetrics {
  TLayoutMetrics() {
    X.AsIs(lmLeft);
    Y.AsIs(lmTop);
  }
  TEdgeConstraint X;
  TEdgeOrWidthConstraint Width;
  TEdgeConstraint Y;
  TEdgeOrHeightConstraint Height;
};

class TLayoutWindow : public virtual TWindow {
 public:
  TLayoutWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
  void SetChildLayoutMetrics(TWindow& child, const TLayoutMetrics& metrics);
  bool GetChildLayoutMetrics(TWindow& child, TLayoutMetrics& metrics) const;
  bool RemoveChildLayoutMetrics(TWindow& child);
  // Solves the ties and moves the children; a child whose ties cannot be solved (a cycle,
  // a tie to a window without metrics that is not a sibling) keeps its place.
  virtual void Layout();
  // The rectangle a child gets from its metrics (the solved result of the last Layout).
  void SetupWindow() override;
  void EvSize(UINT sizeType, const TSize& size);

 protected:
  TLayoutWindow() {}
  std::map<TWindow*, TLayoutMetrics> Metrics;
  std::map<TWindow*, TRect> Solved;

  DECLARE_RESPONSE_TABLE(TLayoutWindow);
};
