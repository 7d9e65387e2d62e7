// The option panels of the stamp (76, "ｽﾀﾝﾌﾟ") and the stamp roller (83, "ｽﾀﾝﾌﾟﾛｰﾗｰ"): the
// stamp details, which set the least distance between presses (pixels for the stamp, percent
// of the parts' natural spacing for the roller), the scale and the transparency, and turn or
// mirror the stamp by a row of four buttons. A changed scale makes the current stamp tool
// rescale its image, a changed transparency rebuild it.
#pragma once
#include <windows.h>

#include "rtx/controls/LatticeList.h"
#include "rtx/toolwindows/palettes/PanelControls.h"

class IconsShow;
class LibraryAccess;
class TComboBox;

enum : int {
  kStampLibrarySwitch = 6990,   // "ﾌｧｲﾙ切替...": another stamp library
  kStampLibraryGrid = 6992,     // the stamp library's parts
  kRollerSettings = 6990,       // "設定...": the stamp-roller manager
  kRollerIconList = 6994,       // the current set's parts
  kRollerSetBox = 89,           // the set names
  kStampIntervalGroup = 6288,   // check box; slider, edit and up-down follow
  kStampScaleGroup = 6280,
  kStampTransparencyGroup = 6284,
  kStampTurnButtons = 6292,     // four cells: left, right, upside down, mirrored
  kStampIntervalFromHeight = 5639,
  kStampIntervalFromWidth = 5640,
};

class StampDetailwc : public PanelPage {
 public:
  // The part is 144 x 200 pixels at (144, 6) of its panel (the panel clips what lies below
  // its own bottom).
  static constexpr int kDetailsWidth = 144, kDetailsHeight = 200;
  // mode 0 the stamp, 1 the stamp roller.
  StampDetailwc(TWindow* panel, int mode);
  void SetupWindow() override;
  void Refresh() override { LoadValues(); }
  void RefreshForTool() override { LoadValues(); }
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void LoadValues();

  SliderGroup interval, scale, transparency;
  PresetGrid* turns = nullptr;

 protected:
  void OnSlider(int id) override;

 private:
  int mode_;
};

// The stamp roller's parts, as the roller loaded them (clicks do nothing).
class RollerIcons : public LatticeList {
 public:
  RollerIcons(TWindow* parent, int id, int x, int y, int w, int h) : LatticeList(parent, id, x, y, w, h) {}
  void SetupWindow() override;
  void DrawCell(int x, int y, int index) override;
};

// The stamp's panel shows the parts of the stamp library (RTX.INI "Lib", "stamp", else the
// default library) as a grid of icons left of the details: a click makes the part the stamp.
// "ﾌｧｲﾙ切替..." chooses another library. The roller's panel shows the parts of the current
// set and the sets by name: another name makes that set the roller's; "設定..." opens the
// stamp-roller manager.
class StampPanel : public SubToolBase {
 public:
  // roller: the stamp roller's panel.
  explicit StampPanel(bool roller);
  ~StampPanel() override;
  const char* GetClassName() override { return "RtxStampPanel"; }
  void SetupWindow() override;
  void RefreshForTool() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  StampDetailwc* Details() const { return details_; }
  IconsShow* Grid() const { return grid_; }
  LibraryAccess* Library() const { return library_; }
  // The stamp library opened again from its remembered path (messages as at opening).
  void OpenLibrary();
  // "ﾌｧｲﾙ切替...": the parts-file chooser, then the chosen library.
  void SwitchLibrary();
  TComboBox* SetBox() const { return setBox_; }
  RollerIcons* Icons() const { return icons_; }
  // The set names again (after the manager changed them); the roller takes its set again.
  void ReloadSets();

 private:
  void CloseLibrary();
  // The library's parts into the grid; false (the library closed) for one without parts.
  bool ShowLibrary(bool reportEmpty);
  void ChoosePart();
  void FillSetList();
  // The named set becomes the roller's (null: the roller loads its set again).
  void SwitchSet(const char* name);
  void RebuildIcons();

  StampDetailwc* details_ = nullptr;
  TComboBox* setBox_ = nullptr;
  RollerIcons* icons_ = nullptr;
  IconsShow* grid_ = nullptr;
  LibraryAccess* library_ = nullptr;
};

// How "ﾌｧｲﾙ切替..." asks for the library (tests replace it; null restores the parts-file
// chooser): true with the path chosen in path (MAX_PATH bytes), false for a cancel.
using StampLibraryChooser = bool (*)(char* path);
void SetStampLibraryChooser(StampLibraryChooser chooser);

// Registers the panel for kinds 76 and 83, and lets the library dialogs close it.
void RegisterStampPanels();
// Deletes the option panel when it is the stamp tools' panel; whether it did.
bool CloseStampPanel();
