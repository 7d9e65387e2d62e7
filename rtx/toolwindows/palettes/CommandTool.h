// The tool palette "ﾂｰﾙ" (slot 0): two columns of flat tool buttons whose set depends on
// the menu mode (26, 16 or 10 buttons), whose order follows the user's arrangement of the
// full palette (RTX.PRF 868 @802), whose pictures follow the tools' kinds (rectangle,
// ellipse, line, lighten/darken; free or polygon selection; Bezier or preset shapes) and
// which are greyed where the current picture does not allow the tool. A click makes the
// button's tool current through the current view; the tool keys choose tools only through
// an open palette.
#pragma once
#include <cstdint>

#include "rtx/controls/ToolTables.h"
#include "rtx/toolwindows/palettes/ToolWin.h"

class SideToolBox;

class CommandTool : public ToolWin {
 public:
  CommandTool();
  ~CommandTool() override;

  void SetupWindow() override;
  void Refresh() override;
  void EnableTooltips(bool on) override;
  bool IdleAction(long idleCount) override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

  // Presses the button of the command (-1 releases the pressed one); a button whose
  // picture no longer matches its tool's kind is rebuilt first.
  void SelectTool(int command);
  // Rebuilds the first button whose picture no longer matches its tool's kind.
  void RebuildChangedButton();
  // The display position of a command (with the full table's stand-ins), -1 when none.
  int FindDisplayPosition(int command) const;
  // The entry of a command in table order, null when none.
  const PaletteItem* EntryOf(int command) const;
  // The current tool cannot work on the current picture: the scroll tool takes over.
  void CheckCurrentToolUsable();
  int Count() const { return count_; }
  const PaletteItem& Item(int displayPosition) const { return items_[order_[displayPosition]]; }
  SideToolBox* Box() const { return box_; }

 private:
  void LoadItems();
  void BuildBox();
  void SizeWindow();
  void FitToBox();

  PaletteItem items_[kFullPaletteCount];
  uint8_t order_[kFullPaletteCount];
  int count_ = 0;
  int menuMode_ = 2;
  SideToolBox* box_ = nullptr;
  uint64_t lastCheck_ = 0;
  int shownTool_ = -1;
  bool shownOnTop_ = false;
};

// The open palette (slot 0), null when closed.
CommandTool* TheCommandTool();
void OpenCommandTool();
void CloseCommandTool();
void SelectCommandToolButton(int command);
void ResetCommandToolButtons();
// A command's button centre in screen coordinates packed low x, high y; 0 without one.
uint32_t GetCommandButtonPoint(int command);
// The tool keys: the command when the palette is open and its button enabled (true).
bool CommandPaletteHasButton(int command);

// The variant rule of one entry for a menu mode and full table: the picture and command
// the entry shows with the current tool settings. False when the entry has no variant.
bool PaletteItemVariant(const PaletteItem& item, int menuMode, bool fullTable, PaletteItem* out);
// Whether the entry's flags allow it on the current picture.
bool ItemEnabled(uint32_t commandWord);
// The layer move tool (34) waits for a picture that is neither locked nor linked.
bool LayerMoveButtonEnabled();
// After the mask's direct editing was switched: a current tool that the palette does not
// offer for the mask gives way to the brush.
void SyncCommandToolWithTool();
