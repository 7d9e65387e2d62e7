#include "rtx/toolwindows/palettes/SelectionPanel.h"

#include <commctrl.h>

#include <memory>
#include <string>

#include "platform/classlib/TGadgetWindow.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/toolwindows/FlatToolBar.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/SelectTools.h"

namespace {

constexpr int kSelectionEditKind = 17;
constexpr int kSelectionEditHelp = 5787;
constexpr int kSelectionEditPositionSlot = 8;
constexpr int kRegisterPart = 29;
constexpr int kEditInWindow = 26;
constexpr int kDropBackground = 27;

int IndexOf(int command) {
  for (int i = 0; i < 14; ++i)
    if (kSelectionEditCommands[i] == command) return i;
  return -1;
}

// A selection tool is current and holds a selection.
bool SelectionToolHasFloat() {
  const int32_t id = ToolEvents.toolId;
  return id >= 17 && id <= 20 && SelectionExists();
}

// The transform under way: its command, -1 when none or no selection tool.
int SelectionToolMode() {
  const int32_t id = ToolEvents.toolId;
  if (id < 17 || id > 20) return -1;
  const int32_t mode = SelectionTransformMode();
  return mode > 0 ? mode : -1;
}

SubToolBase* MakeSelectionEditPanel(int) { return new EditITool; }

}  // namespace

bool SelectionEditCommandEnabled(int command, bool available, bool selectionExists, bool selectionMasked,
                                 uint32_t bits, uint32_t pictureFlags) {
  if (!available || IndexOf(command) < 0) return false;
  switch (command) {
    // The selection opens in a window of its own: the picture is only read; a lifted
    // layer (a layer being scaled) stays where it is.
    case kEditInWindow:
      return !LayerLifted;
    // The background colour is let through once, into a selection that has no mask yet.
    case kDropBackground:
      return !selectionMasked && !(pictureFlags & kPictReadOnly) && bits != 0;
    // Partial transparency and the shadows are graded: full colour or grey only.
    case CM_RTX_SHADOW_BESIDE:
    case CM_RTX_SHADOW_AROUND:
    case CM_RTX_SELECTION_TRANSPARENCY:
      return !(pictureFlags & kPictReadOnly) && (bits == 24 || (pictureFlags & kPictGrey));
    case kRegisterPart: return selectionExists;
    default: return !(pictureFlags & kPictReadOnly) && bits != 0;
  }
}

// The box of the panel's buttons, enabled by the panel's own rule.
class SelectionEditBox : public TToolBox {
 public:
  SelectionEditBox(EditITool* owner, int rows)
      : TWindow(owner, nullptr), TToolBox(owner, 2, rows, Horizontal), owner_(owner) {
    Attr.Id = kSelectionEditHelp;
    SetHintMode(EnterHints);
  }
  const char* GetClassName() override { return "RtxSelectionEditBox"; }
  void EvCommandEnable(TCommandEnabler& ce) override {
    const vdatadef* p = gCurrentPicture;
    ce.Enable(SelectionEditCommandEnabled((int)ce.GetId(), owner_->Available(), SelectionExists(), SelectionMasked(),
                                          p ? p->bits : 0, p ? p->flags : 0));
  }
  LRESULT EvNeedText(NMHDR& nm) override {
    const int index = IndexOf((int)nm.idFrom);
    if (index < 0) return TToolBox::EvNeedText(nm);
    static std::string text;
    text = GetModule()->LoadString((UINT)(kSelectionEditTipFirst + index));
    auto& tip = reinterpret_cast<NMTTDISPINFOA&>(nm);
    tip.hinst = nullptr;
    tip.lpszText = const_cast<char*>(text.c_str());
    return 0;
  }

 private:
  EditITool* owner_;
};

EditITool::EditITool() : SubToolBase(kSelectionEditPositionSlot) {
  SetCaption("選択範囲");
  SetHelpId(kSelectionEditHelp);
  available_ = SelectionToolHasFloat();
  latched_ = SelectionToolMode();
  seenMode_ = latched_;
  SizeForMenuMode();
}

TGadgetWindow* EditITool::Box() const { return box_; }

int EditITool::Rows() const { return MenuMode() == 2 ? 7 : 3; }

void EditITool::SizeForMenuMode() {
  SetWidths(64, 64);
  Attr.H = ToolCaptionHeight() + (MenuMode() == 2 ? 204 : 90);
}

void EditITool::BuildBox() {
  box_ = new SelectionEditBox(this, Rows());
  box_->Attr.X = 1;
  box_->Attr.Y = 1;
  box_->EnableTooltip(true);
  for (int i = 0; i < 2 * Rows(); ++i) {
    std::unique_ptr<RFlatButtonGadget> g(new RFlatButtonGadget(TResId(kSelectionEditCommands[i]),
                                                               kSelectionEditCommands[i], TButtonGadget::Exclusive));
    box_->Insert(*g);
    g.release();
  }
}

void EditITool::SetupWindow() {
  BuildBox();
  SubToolBase::SetupWindow();
  if (latched_ > 0 && SelectionExists()) ShowCommand(latched_);
}

void EditITool::Refresh() {
  SizeForMenuMode();
  if (HWindow) SetWindowPos(nullptr, 0, 0, Attr.W, Attr.H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (box_) {
    box_->Destroy();
    delete box_;
    box_ = nullptr;
  }
  BuildBox();
  if (HWindow) box_->Create();
  if (latched_ > 0) ShowCommand(latched_);
}

void EditITool::RefreshForTool() {
  SetAvailability(SelectionToolHasFloat());
}

void EditITool::SetAvailability(bool available) {
  available_ = available;
  if (!box_) return;
  for (TGadget* g = box_->FirstGadget(); g; g = box_->NextGadget(*g))
    if (auto* b = dynamic_cast<TButtonGadget*>(g)) b->SetButtonState(TButtonGadget::Up);
  for (TGadget* g = box_->FirstGadget(); g; g = box_->NextGadget(*g)) g->CommandEnable();
  if (box_->GetHandle()) box_->Invalidate(true);
}

void EditITool::ShowCommand(int command) {
  if (command == 0) {
    SetAvailability(true);
    return;
  }
  latched_ = command;
  if (!box_) return;
  for (TGadget* g = box_->FirstGadget(); g; g = box_->NextGadget(*g)) {
    auto* b = dynamic_cast<TButtonGadget*>(g);
    if (!b) continue;
    b->SetButtonState(command != -1 && b->GetId() == command ? TButtonGadget::Down : TButtonGadget::Up);
  }
  if (box_->GetHandle()) box_->Invalidate(true);
}

// The panel follows the selection: available while a selection tool holds one, and the
// button of a transform started elsewhere (keys, menus) latched.
bool EditITool::IdleAction(long idleCount) {
  const bool more = SubToolBase::IdleAction(idleCount);
  if (idleCount == 0) {
    const bool available = SelectionToolHasFloat();
    if (available != available_) SetAvailability(available);
    const int mode = SelectionToolMode();
    if (mode != seenMode_) {
      seenMode_ = mode;
      ShowCommand(mode);
    }
  }
  return more;
}

LRESULT EditITool::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (control || IndexOf((int)id) < 0) return SubToolBase::EvCommand(id, control, notifyCode);
  if (TheToolHost.postViewCommand) TheToolHost.postViewCommand((int32_t)id);
  RestoreAfterPick();
  // Registering a part does not stay latched: the transform before it does.
  ShowCommand((int)id == kRegisterPart ? latched_ : (int)id);
  return 0;
}

void RegisterSelectionEditPanel() { RegisterOptionPanelMaker(kSelectionEditKind, MakeSelectionEditPanel); }
