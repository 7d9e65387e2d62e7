// The polygon selection editor: the last polygon selection of a picture (command 41) comes
// back with handles on its vertices. A drag moves a vertex (the first and the closing one
// together), Space moves the polygon, a click on a side adds a vertex there and Ctrl-click
// on a vertex removes it while four are left. A press away asks "選択を確定します。": Yes
// selects the inside of the polygon; No keeps editing. Esc or another tool throws the edit
// away; the picture never changes. An outline traced by command 40 is edited in automatic
// mode: only its anchors are dragged, and the outline next to a moved anchor is traced
// again (Ctrl at the release: two straight sides).
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include "rtx/tools/AutoOutline.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/ShapeEditors.h"

enum : int32_t { kEditLastPolygonCommand = 41 };

// The polygon of the last polygon selection of the current picture (memory only; a picture
// made current later has none).
void RememberSelectionPolygon(const std::vector<POINT>& points);
std::vector<ShapePoint> LastSelectionPolygon();
void ForgetSelectionPolygon();
// Forgets the polygon when it is the picture's (ForgetSelectionsOf).
void ForgetSelectionPolygonOf(const vdatadef* picture);

class PolyEditSelect : public EdBase {
 public:
  explicit PolyEditSelect(const std::vector<ShapePoint>& polygon);
  ~PolyEditSelect() override;
  bool Loaded() const { return editor_.Loaded(); }
  int32_t OnButton() override;
  void OnMouseMove() override;
  int32_t OnKey() override;
  int32_t QueryToolChange(int32_t command) override;
  void DrawFeedback(const EdRect* rect) override;
  void HideFeedback() override;
  void ShowFeedback() override;
  void Cancel() override;
  void CancelAll() override;
  bool WantsContextMenu() override;
  const PolylineEd& Editor() const { return editor_; }

 private:
  // Asks, then selects the polygon's inside; true when the edit is over.
  bool AskAndSelect();
  // The release of an anchor drag: the outline next to it is traced again, or the drag is
  // undone when too few points would be left.
  void FinishAnchorDrag(bool straight);
  PolylineEd editor_;
  QuorAutoSelect* outline_ = nullptr;  // while the automatic mode runs; ends with the editor
  KeyHintPushes hints_;
};

// Command 41: the current picture's last polygon selection becomes the last figure and the
// editor opens on it; false (nothing changes) without one. An outline traced before is not
// this polygon's: its automatic mode ends.
bool EditLastSelectionPolygon();
// The editor on the last figure when it is a polygon of the lines tool; automatic: in
// automatic mode on the outline traced just before (command 40), else any traced outline
// ends.
bool OpenSelectionPolygonEditor(bool automatic);
