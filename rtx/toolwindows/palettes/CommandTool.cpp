/*
 * Builds the palette's buttons from a table of items, each a picture number and a command word
 * with the command in the low 16 bits and permission flags in the high 16. LoadItems copies the
 * table and the display order, BuildBox makes the gadgets in that order, and variants are written
 * back into the copied items so that they match the buttons. Clicks press a button and post the
 * command to the view, while idle processing checks the current tool against the picture and keeps
 * the option panel in step. The free functions reach the open palette through gCommandTool.
 */
#include "rtx/toolwindows/palettes/CommandTool.h"

#include <commctrl.h>

#include <cstring>
#include <memory>

#include "platform/classlib/TGadgetWindow.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/toolwindows/FlatToolBar.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"
#include "rtx/toolwindows/palettes/PaletteGeometry.h"
#include "rtx/toolwindows/palettes/SameColourSettings.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PresetShapes.h"
#include "rtx/tools/RetouchTools.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/ShapeTools.h"
#include "rtx/tools/StampTools.h"
#include "rtx/tools/TemporaryTools.h"
#include "rtx/text/tools/LetterLineGet.h"

namespace {

constexpr int kScrollTool = 10;
constexpr int kLayerMoveCommand = 34;
constexpr int kBrushCommand = 67;
constexpr int kFirstTipString = 6820;
// The commands whose tips are strings 6820 + index.
constexpr int kTipCommands[] = {17, 18, 35, 20, 33, 64, 67, 75, 66, 74, 72, 68, 65, 70, 71, 69,
                                81, 80, 10, 78, 76, 82, 83, 34, 19, 85, 87};

uint8_t DrawByte(int offset) { return DrawSettings[offset]; }

}  // namespace

// The two-column box of the palette's buttons.
class SideToolBox : public TToolBox {
 public:
  // TWindow is a virtual base, so this most derived class has to initialise it itself.
  SideToolBox(CommandTool* owner, int rows)
      : TWindow(owner, nullptr), TToolBox(owner, 2, rows, Horizontal), owner_(owner) {
    SetHintMode(EnterHints);
  }
  const char* GetClassName() override { return "RtxSideToolBox"; }
  // The buttons are enabled by the picture, not by the frame's command enablers.
  void EvCommandEnable(TCommandEnabler& ce) override {
    const PaletteItem* entry = owner_->EntryOf((int)ce.GetId());
    ce.Enable(entry && ItemEnabled(entry->command));
  }
  LRESULT EvNeedText(NMHDR& nm) override {
    // Static because the tip structure keeps a pointer into the text after this method has
    // returned.
    static std::string text;
    for (size_t i = 0; i < sizeof kTipCommands / sizeof kTipCommands[0]; ++i) {
      if (kTipCommands[i] != (int)nm.idFrom) continue;
      // The index in the list gives the string: command 35 stands at index 2 and takes string
      // 6822.
      text = GetModule()->LoadString((UINT)(kFirstTipString + i));
      auto& tip = reinterpret_cast<NMTTDISPINFOA&>(nm);
      tip.hinst = nullptr;
      tip.lpszText = const_cast<char*>(text.c_str());
      return 0;
    }
    return TToolBox::EvNeedText(nm);
  }

 private:
  CommandTool* owner_;
};

bool ItemEnabled(uint32_t commandWord) {
  const vdatadef* p = gCurrentPicture;
  // The layer move tool has a condition that its flags do not express, so it is tested before
  // them.
  if ((commandWord & 0xFFFF) == kLayerMoveCommand && !LayerMoveButtonEnabled()) return false;
  return PaletteItemEnabled(commandWord & 0xFFFF0000u, p != nullptr, p ? p->bits : 0, p ? p->flags : 0);
}

bool LayerMoveButtonEnabled() {
  const vdatadef* p = gCurrentPicture;
  return !p || !(p->flags & (kPictReadOnly | kPictLinked));
}

bool PaletteItemVariant(const PaletteItem& item, int menuMode, bool fullTable, PaletteItem* out) {
  // A variant changes picture and command but keeps the flags of the entry it replaces, so its
  // permissions stay those of the table entry.
  const uint32_t flags = item.command & 0xFFFF0000u;
  const int command = (int)(item.command & 0xFFFF);
  PaletteItem v = item;
  switch (command) {
    case kFreeSelectTool:
    case kPolygonSelectTool:
      // Outside menu mode 1 the two selection tools count as having no variant and stay as the
      // table gives them.
      if (menuMode != 1) return false;
      v = DrawByte(82) ? PaletteItem{5014, 19u | flags} : PaletteItem{5013, 18u | flags};
      break;
    // The tool's kind is an offset from its first picture: kind 2 shows picture 5017.
    case kLineTool: v.bitmap = 5015 + DrawByte(12); break;
    case kBezierTool:
    case kPresetShapeTool:
      if (!fullTable) return false;
      v = (DrawByte(84) & 1) ? PaletteItem{87, 87u | flags} : PaletteItem{69, 69u | flags};
      break;
    case kRectangleTool: v.bitmap = 5022 + DrawByte(4); break;
    case kEllipseTool: v.bitmap = 5034 + DrawByte(9); break;
    case kLightenTool: v.bitmap = 78 + DrawByte(33); break;
    default: return false;
  }
  if (out) *out = v;
  return true;
}

namespace {

CommandTool* gCommandTool = nullptr;

// The kinds come from RTX.PRF: a kind outside the pictures drawn takes the first picture.
void KeepVariantInRange(PaletteItem& v) {
  const int command = (int)(v.command & 0xFFFF);
  // The kind is an unsigned byte, so only the upper end needs a check. Line kinds 0 to 4 give 5015
  // to 5019; kind 5 would give 5020 and falls back to 5015.
  if (command == kLineTool && v.bitmap > 5019) v.bitmap = 5015;
  if (command == kRectangleTool && v.bitmap > 5024) v.bitmap = 5022;
  if (command == kEllipseTool && v.bitmap > 5036) v.bitmap = 5034;
  if (command == kLightenTool && v.bitmap > 79) v.bitmap = 78;
}

// Writes the variant into the item and tells whether picture or command changed. An item without a
// variant is left alone and answers false.
bool ApplyVariant(PaletteItem& item, int menuMode, bool fullTable) {
  PaletteItem v;
  if (!PaletteItemVariant(item, menuMode, fullTable, &v)) return false;
  KeepVariantInRange(v);
  const bool same = v.bitmap == item.bitmap && v.command == item.command;
  item = v;
  return !same;
}

}  // namespace

CommandTool::CommandTool() : ToolWin("ﾂｰﾙ", false, kCommandToolSlot, kCommandToolSlot) {
  SetHelpId(5760);
  gCommandTool = this;
  // The items come first, because SizeWindow works out the height from their count.
  LoadItems();
  Attr.W = 66;
  SizeWindow();
}

CommandTool::~CommandTool() {
  if (gCommandTool == this) gCommandTool = nullptr;
}

void CommandTool::LoadItems() {
  menuMode_ = MenuMode();
  int n = 0;
  const PaletteItem* table = PaletteItemsOfMode(menuMode_, &n);
  // The copy is not bounded here: a mode's table may hold at most kFullPaletteCount entries, the
  // size of items_ and order_.
  std::memcpy(items_, table, sizeof(PaletteItem) * n);
  count_ = n;
  const uint8_t* stored = ProgramSettings + kToolPaletteOrderOffset;
  // An arrangement that is not a permutation of the 26 tools is taken as the identity.
  const bool arranged = n == kFullPaletteCount && IsPaletteOrder(stored);
  for (int i = 0; i < n; ++i) order_[i] = arranged ? stored[i] : (uint8_t)i;
}

void CommandTool::SizeWindow() {
  // Two buttons share a row of 25 pixels: 26 items make 13 rows and a client height of 325.
  // FitToBox replaces this size once the box can be measured.
  RECT r{0, 0, 50, (count_ / 2) * 25};
  ::AdjustWindowRectEx(&r, Attr.Style & ~WS_VISIBLE, FALSE, Attr.ExStyle);
  Attr.W = 66;
  Attr.H = (r.bottom - r.top);
}

void CommandTool::BuildBox() {
  box_ = new SideToolBox(this, count_ / 2);
  box_->Attr.X = 1;
  box_->Attr.Y = 1;
  box_->EnableTooltip(true);
  const bool full = count_ == kFullPaletteCount;
  for (int i = 0; i < count_; ++i) {
    // A reference, so that the variant applied below stays in items_ and EntryOf later finds the
    // command the button really sends.
    PaletteItem& entry = items_[order_[i]];
    const bool enabled = ItemEnabled(entry.command);
    ApplyVariant(entry, menuMode_, full);
    const int command = (int)(entry.command & 0xFFFF);
    std::unique_ptr<RFlatButtonGadget> g(new RFlatButtonGadget(
        TResId((int)entry.bitmap), command, TButtonGadget::Exclusive, enabled,
        command == ToolEvents.toolId ? TButtonGadget::Down : TButtonGadget::Up));
    box_->Insert(*g);
    // Released only after Insert, so a failing insertion does not leak the gadget; from here on
    // the box owns it.
    g.release();
  }
}

void CommandTool::SetupWindow() {
  // The box is made before the base setup so that it is already a child then. FitToBox comes last,
  // as it does nothing until palette and box both have handles.
  BuildBox();
  ToolWin::SetupWindow();
  FitToBox();
}

// The window wraps its box, which lays its buttons out by their size.
void CommandTool::FitToBox() {
  if (!HWindow || !box_ || !box_->GetHandle()) return;
  box_->LayoutSession();
  TSize size;
  box_->GetDesiredSize(size);
  // The 2 extra pixels leave a margin of one on each side, matching the box's position at 1, 1.
  RECT r{0, 0, size.cx + 2, size.cy + 2};
  ::AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
  Attr.W = r.right - r.left;
  Attr.H = r.bottom - r.top;
  SetWindowPos(nullptr, 0, 0, Attr.W, Attr.H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

const PaletteItem* CommandTool::EntryOf(int command) const {
  // Compares with the commands as they stand after variants were applied, so the tool of a pair
  // that is not shown has no entry.
  for (int i = 0; i < count_; ++i)
    if ((int)(items_[i].command & 0xFFFF) == command) return &items_[i];
  return nullptr;
}

int CommandTool::FindDisplayPosition(int command) const {
  for (int i = 0; i < count_; ++i)
    if ((int)(items_[order_[i]].command & 0xFFFF) == command) return i;
  // A command on a button of its own was found above. Only the full table goes on to the fixed
  // positions for tools that share a button.
  if (count_ != kFullPaletteCount) return -1;
  switch (command) {
    case kPalmScrollTool: case kRectZoomTool: return 21;
    case kFreeSelectTool: case kPolygonSelectTool: return 1;
    case kLineTextTool: case kBoxTextTool: return 8;
    case kBezierTool: case kPresetShapeTool: return 17;
    case kStampTool: case kStampRollerTool: return 20;
    default: return -1;
  }
}

void CommandTool::RebuildChangedButton() {
  if (!box_) return;
  const bool full = count_ == kFullPaletteCount;
  for (TGadget* g = box_->FirstGadget(); g; g = box_->NextGadget(*g)) {
    auto* button = dynamic_cast<RFlatButtonGadget*>(g);
    if (!button) continue;
    // The lookup goes by the id the button still carries, so the entry must not have taken its new
    // command before this point.
    PaletteItem* entry = const_cast<PaletteItem*>(EntryOf(button->GetId()));
    if (!entry) continue;
    ApplyVariant(*entry, menuMode_, full);
    if ((int)entry->bitmap == button->PictureId()) continue;
    std::unique_ptr<RFlatButtonGadget> made(new RFlatButtonGadget(
        TResId((int)entry->bitmap), (int)(entry->command & 0xFFFF), TButtonGadget::Exclusive, true,
        TButtonGadget::Down));
    // The new button goes in before the old one is removed, which keeps its place.
    // GetCommandButtonPoint relies on gadgets standing in display order.
    box_->Insert(*made, TGadgetWindow::Before, g);
    made.release();
    delete box_->Remove(*g);
    // The loop has to end here: g has been deleted and can no longer lead to the next gadget.
    break;
  }
  if (box_->GetHandle()) {
    box_->LayoutSession();
    box_->Invalidate(true);
  }
}

void CommandTool::SelectTool(int command) {
  if (!box_) return;
  const int position = FindDisplayPosition(command);
  if (position >= 0) {
    // Tested on a copy. If the entry itself took a new command here, RebuildChangedButton could no
    // longer find it by the old button's id and the old picture would stay.
    PaletteItem probe = items_[order_[position]];
    if (ApplyVariant(probe, menuMode_, count_ == kFullPaletteCount)) RebuildChangedButton();
  }
  for (TGadget* g = box_->FirstGadget(); g; g = box_->NextGadget(*g)) {
    auto* button = dynamic_cast<TButtonGadget*>(g);
    if (!button) continue;
    // -1 matches no entry, so nothing was rebuilt above; the first pressed button is released and
    // the search ends.
    if (command == -1) {
      if (button->GetButtonState() == TButtonGadget::Down) {
        button->SetButtonState(TButtonGadget::Up);
        break;
      }
    } else {
      // Each button is set on its own, so a command without a button leaves them all released.
      button->SetButtonState(button->GetId() == command ? TButtonGadget::Down : TButtonGadget::Up);
    }
  }
  if (box_->GetHandle()) box_->Invalidate(true);
}

void CommandTool::CheckCurrentToolUsable() {
  const vdatadef* p = gCurrentPicture;
  if (!p) return;
  // Checked once per change of picture, picture kind or tool: the scroll tool asked for
  // here is not asked for again while nothing changed.
  const uint64_t signature = (uint64_t)(uintptr_t)p ^ ((uint64_t)p->flags << 20) ^ ((uint64_t)p->bits << 52) ^
                             ((uint64_t)(uint32_t)ToolEvents.toolId << 40);
  if (signature == lastCheck_) return;
  lastCheck_ = signature;
  const int position = FindDisplayPosition(ToolEvents.toolId);
  // A tool with no place in the palette has no flags to judge it by and is left current.
  if (position < 0) return;
  const uint32_t flags = items_[order_[position]].command;
  const bool fullColourOrGrey = p->bits == 24 || (p->flags & kPictGrey);
  // Flag 0x40000000 asks for a 24-bit or grey picture, and 0x20000000 permits work on a read-only
  // one. On a read-only 24-bit picture a tool with only the first flag is refused.
  const bool refused = ((flags & 0x40000000u) && !fullColourOrGrey) ||
                       ((p->flags & kPictReadOnly) && !(flags & 0x20000000u));
  // The scroll tool is the replacement itself, so it is never replaced, even where its flags would
  // refuse it.
  if (!refused || ToolEvents.toolId == kScrollTool) return;
  DrawSettings[84] |= 0x02;
  SelectTool(kScrollTool);
  // SelectTool only changes the button; the posted command is what asks the view to switch tools.
  if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(kScrollTool);
}

bool CommandTool::IdleAction(long idleCount) {
  const bool more = ToolWin::IdleAction(idleCount);
  // The work is done on the first call of an idle period only, not on the repeated ones.
  if (idleCount == 0) {
    // Once the start is over (the frame shown, activated and raised): the palettes on top.
    if (!shownOnTop_) {
      shownOnTop_ = true;
      ShowToolWindows(true);
    }
    CheckCurrentToolUsable();
    // The option panel follows the current tool, however it was chosen.
    if (ToolEvents.toolId != shownTool_) {
      // shownTool_ starts at -1, so the first idle pass with a real tool brings the panel up to
      // date.
      shownTool_ = ToolEvents.toolId;
      UpdateToolOptionPanel();
    }
  }
  return more;
}

void CommandTool::Refresh() {
  LoadItems();
  SizeWindow();
  if (HWindow) SetWindowPos(nullptr, 0, 0, Attr.W, Attr.H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (box_) {
    // The window goes before its object. BuildBox then overwrites box_, so the old box has to be
    // gone by that time.
    box_->Destroy();
    delete box_;
    box_ = nullptr;
  }
  BuildBox();
  if (HWindow) {
    // SetupWindow does not run again for an open palette, so the new box gets its window here;
    // FitToBox needs that handle.
    box_->Create();
    FitToBox();
  }
}

void CommandTool::EnableTooltips(bool on) {
  if (box_) box_->EnableTooltip(on);
}

LRESULT CommandTool::EvCommand(UINT id, HWND control, UINT notifyCode) {
  const PaletteItem* entry = control ? nullptr : EntryOf((int)id);
  if (!entry) return ToolWin::EvCommand(id, control, notifyCode);
  // A click on the tool that is already current keeps it (its variant chooser comes with
  // the tools' option panels).
  if (ItemEnabled(entry->command)) {
    SelectTool((int)id);
    if (TheToolHost.postViewCommand) TheToolHost.postViewCommand((int32_t)id);
  }
  return 0;
}

// ---- the palette's entry points ----

CommandTool* TheCommandTool() { return gCommandTool; }

void OpenCommandTool() {
  if (ToolWindowAt(kCommandToolSlot)) return;
  auto* palette = new CommandTool;
  // Without an owner window the palette exists only as an object. No pointer is kept here, as
  // CloseCommandTool finds it again by its slot.
  if (ToolWindowOwner() && ToolWindowOwner()->GetHandle()) palette->Create();
}

void CloseCommandTool() {
  if (ToolWin* w = ToolWindowAt(kCommandToolSlot)) {
    w->Destroy();
    delete w;
  }
  // The windows that only the palette's tools open go with it.
  CloseDetailToolWindow();
  CloseSameColorPickupSettings();
}

void SyncCommandToolWithTool() {
  const PaletteItem* entry = gCommandTool && gCommandTool->GetHandle() ? gCommandTool->EntryOf(ToolEvents.toolId) : nullptr;
  // Flag 0x80000000 lets the tool stay. A closed palette, or a tool without an entry, gives null
  // and leads to the brush as well.
  if (entry && (entry->command & 0x80000000u)) return;
  // A tool that cannot work here (the mask's direct editing) gives way to the brush.
  if (gCommandTool) gCommandTool->SelectTool(kBrushCommand);
  if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(kBrushCommand);
}

void SelectCommandToolButton(int command) {
  if (gCommandTool) gCommandTool->SelectTool(command);
}

void ResetCommandToolButtons() {
  if (gCommandTool) gCommandTool->RebuildChangedButton();
}

uint32_t GetCommandButtonPoint(int command) {
  if (!gCommandTool || !gCommandTool->GetHandle()) return 0;
  const int position = gCommandTool->FindDisplayPosition(command);
  if (position < 0) return 0;
  SideToolBox* box = gCommandTool->Box();
  if (!box || !box->GetHandle()) return 0;
  int i = 0;
  // Gadgets were inserted in display order, so counting them finds the position.
  for (TGadget* g = box->FirstGadget(); g; g = box->NextGadget(*g), ++i) {
    if (i != position) continue;
    const TRect& b = g->GetBounds();
    POINT p{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    ::ClientToScreen(box->GetHandle(), &p);
    // Each coordinate keeps its low 16 bits: (100, 200) becomes 0x00C80064. On a screen left of or
    // above the primary one they are negative, so a reader has to take the halves as signed.
    return (uint32_t)(uint16_t)p.x | ((uint32_t)(uint16_t)p.y << 16);
  }
  return 0;
}

bool CommandPaletteHasButton(int command) {
  if (!gCommandTool || !gCommandTool->GetHandle()) return false;
  const PaletteItem* entry = gCommandTool->EntryOf(command);
  if (!entry || !ItemEnabled(entry->command)) return false;
  // More than a question: the button is pressed too, but no command is posted to the view.
  gCommandTool->SelectTool(command);
  return true;
}
