// The tool interface: every edit on a picture goes through exactly one current tool, an
// object of a class derived from EdBase. The document view writes the input into the one
// ToolEventBlock and then calls the current tool's virtual operations; tools work on the
// current picture and draw their feedback into the view's drawing context (gViewDC) while
// the view calls them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/raster/OutlineRecord.h"

class AutoBackupLock;
struct TransparencySettings;
struct GradationDef;
struct Colorpctldef;

// Event codes of ToolEventBlock::eventCode; while input is active a mouse move carries
// bit 1 (left button held) and bit 2 (right button held).
enum : int32_t {
  kToolEventNone = 0,
  kToolLeftDown = 1,
  kToolRightDown = 2,
  kToolLeftDoubleClick = 5,
  kToolLeftUp = 9,
  kToolRightUp = 10,
};

// The layer's text edited again: a text tool that every choice makes anew (the view reads it
// as the box or the line tool that made the text).
enum : int32_t { kEditLayerTextCommand = 84 };

// Bits of ToolEventBlock::modifiers.
enum : uint32_t {
  kToolModShift = 4,
  kToolModCtrl = 8,
  kToolModSpace = 0x10,
  kToolKeyEvent = 0x40000000,  // a virtual key, not a character
  kToolSymbolKey = 0x08000000,  // a character of the symbol face (the symbol window)
};

struct ToolEventBlock {
  uint8_t measurement[32];      // what the information window shows of the current drag
  int32_t toolId;               // id of the current tool
  int32_t anchorX, anchorY;     // start or last stroke point of the drag (picture)
  int32_t eventCode;
  int32_t pressure;             // tablet pressure 0-255
  int32_t tangentialPressure;   // 0-255, -1 without
  int32_t viewX, viewY;         // pointer in view client coordinates
  uint32_t modifiers;
  uint8_t key;                  // virtual key or character (lead byte of a double-byte one)
  uint8_t keyTrail;             // trail byte of a double-byte character
  uint8_t selectionMode;
  int32_t pictX, pictY;         // pointer in picture coordinates, snapped
  int32_t rawPictX, rawPictY;   // the same before snapping
  void* pointCollector;
  void* lastShape;
};
extern ToolEventBlock ToolEvents;

// The measurement block as the tools fill it for the information window "座標情報": the
// mode word picks its rows.
enum : uint32_t {
  kInfoPointer = 0x80,      // the pointer's x and y
  kInfoOffset = 0x1,        // dx and dy
  kInfoDistance = 0x4,
  kInfoAngle = 0x10,
  kInfoPercentPair = 0x20,
  kInfoPercent = 0x100,
  kInfoColour = 0x400,      // a colour in RGB and the chosen colour model (replaces the rest)
  kInfoSizeNumber = 0x800,  // size as a plain number
  kInfoSize = 0x1000,       // size as width and height
};
struct InfoMeasurements {
  int32_t dx, dy;
  int32_t distance;  // in colour mode the colour 0xRRGGBB
  int32_t angle;     // hundredths of a degree, 0-35999
  int32_t percent;
  int32_t reserved;
  uint32_t mode;
  int32_t size;      // width << 16 | height, or a plain number
};
static_assert(sizeof(InfoMeasurements) == sizeof ToolEvents.measurement, "the first 32 bytes of the block");
InfoMeasurements& CurrentInfoMeasurements();
// A new mode with the measurements zeroed; the window takes the rows of the mode.
void ResetInfoWindow(uint32_t mode);
// dx and dy from the anchor to the pointer, the distance and the angle (as the mode asks
// for them); the values are shown again.
void UpdateInfoMeasurements();
// The values are shown again.
void InvalidateInfoValues();

// Tool flags shared by the framework and the tools.
enum : uint32_t {
  kToolFeedbackDrawn = 0x80000000u,
  kToolInputActive = 0x20000000u,
  kToolPendingInput = 0x10000000u,
  kToolKeepsFloatingLayer = 0x08000000u,
  kToolEndsOnOtherView = 0x00000100u,
};

// The tools' guidance texts in the status bar (string ids; 0 or 0xFFFF clears).
enum : uint32_t {
  kGuideMaskAddColour = 6800,
  kGuideMaskRemoveColour = 6801,
  kGuideZoomRectangle = 6802,
  kGuideBoxSelect = 6803,
  kGuideFreeSelect = 6804,
  kGuidePolygonSelect = 6805,
  kGuideSameColourSelect = 6806,
  kGuideTextPosition = 6807,
  kGuideQuickCopyReference = 6808,
  kGuideStraightenLine = 6809,
  kGuideFilterOnDisplayedImage = 6810,
};
void SetStatusGuideId(uint32_t id);
// Tells the other document windows that an input of the current tool starts (0) or ends
// (1), so that a window showing the same picture shows what the input made of it.
void BroadcastToDocumentWindows(int32_t flag);
// An input that the other document windows are told of: its start when Begin is first
// called, its end at End or when the holder goes.
class InputBroadcast {
 public:
  InputBroadcast() = default;
  InputBroadcast(const InputBroadcast&) = delete;
  InputBroadcast& operator=(const InputBroadcast&) = delete;
  ~InputBroadcast() { End(); }
  void Begin() {
    if (running_) return;
    running_ = true;
    BroadcastToDocumentWindows(0);
  }
  void End() {
    if (!running_) return;
    running_ = false;
    BroadcastToDocumentWindows(1);
  }

 private:
  bool running_ = false;
};

class EdBase;

// What a temporary tool keeps of the tool it replaced, to give it back.
struct ToolSuspension {
  int32_t cursorMode;     // as SetViewCursor answered
  uint32_t editState;     // EditStateFlags
  EdBase* tool;           // null: none
  uint8_t liftedLayer;    // LayerLifted
};

class EdBase {
 public:
  EdBase();
  // The virtual operations keep this order; tools override them.
  virtual ~EdBase();
  // A button event (event codes 1, 2, 5, 9, 10): the input state machine.
  virtual int32_t OnButton();
  // 0: the tool absorbed the command and stays; other: the tool goes.
  virtual int32_t QueryToolChange(int32_t command);
  virtual void OnBeginInput();
  virtual int32_t OnClickWhileActive();
  virtual int32_t OnButtonUp();
  virtual int32_t OnRightButton();
  virtual void OnMouseMove();
  // Redraws the XOR feedback over the repainted picture rectangle (null: everything). By
  // default the feedback outline, solid, while the feedback is shown.
  virtual void DrawFeedback(const EdRect* rect);
  virtual void HideFeedback();
  virtual void ShowFeedback();
  virtual void OnModifierKeys(uint32_t bits);
  // Non-zero lets the view move the pointer one step with an arrow key.
  virtual int32_t OnKey();
  virtual void OnViewDeactivate();
  virtual void OnViewActivate();
  virtual void OnZoomChanged();
  virtual void Commit();
  virtual bool IsInputActive();
  // Whether the tool holds input not yet put down (kToolPendingInput): a temporary tool made
  // over it keeps it.
  virtual bool HoldsPendingInput() { return (flags & kToolPendingInput) != 0; }
  virtual void OnKillFocus();
  virtual void OnSetFocus();
  virtual bool WantsContextMenu();
  virtual int32_t GetContextMenuIndex();
  virtual bool CanEndOnOtherView();
  virtual void Cancel();
  virtual void CancelAll();
  virtual void FlushPending();
  virtual void OnTabletCursorChange();
  virtual void OnMouseLeave();
  virtual ToolSuspension* GetSuspendedTool();
  // Whether the tool works on a floating selection it finds (the filters then change the
  // selection, not the picture). The text tools only leave a stamped text selected for the
  // selection tools and "図形の複写" to take.
  virtual bool WorksOnSelection() const { return true; }

  // Held from a left press to the button release, so that no automatic backup is written
  // in the middle of a stroke.
  void LockAutoBackup();
  void UnlockAutoBackup();
  bool HoldsAutoBackupLock() const { return backupLock_ != nullptr; }

  uint32_t flags = 0;
  int32_t toolId;
  // The tool's guidance in the status bar (a string id, 0 none): shown by ShowGuide, again
  // when the tool comes back from under a temporary tool.
  uint32_t guideId = 0;
  void ShowGuide(uint32_t id) {
    guideId = id;
    SetStatusGuideId(id);
  }
  uint8_t idleShortcutMask = 0x3F;
  uint8_t activeShortcutMask = 0x1A;
  int32_t contextMenuIndex = 0;

 protected:
  EdBase(const EdBase&) = delete;
  EdBase& operator=(const EdBase&) = delete;

  AutoBackupLock* backupLock_ = nullptr;
  // The outline DrawFeedback draws by inversion (DrawOutlinePolygon); empty: none.
  OutlineRecord feedbackOutline_;
};

// The key hints a tool pushes on the status bar's stack: Pop takes back the last one it
// pushed, the rest go with the holder. Nothing is pushed while no status bar is there.
class KeyHintPushes {
 public:
  KeyHintPushes() = default;
  KeyHintPushes(const KeyHintPushes&) = delete;
  KeyHintPushes& operator=(const KeyHintPushes&) = delete;
  ~KeyHintPushes() { PopAll(); }
  // flags: 0x1 ctrl, 0x2 shift, 0x4 third are given.
  void Push(uint32_t flags, const char* ctrl, const char* shift = nullptr, const char* third = nullptr);
  void Pop();
  void PopAll();
  int Depth() const { return depth_; }

 private:
  int depth_ = 0;
};

// A tool made over the current tool for a while (the hand scroll and the zoom rectangle):
// it keeps the replaced tool when that tool holds pending input and gives it back.
class TemporaryTool : public EdBase {
 public:
  // cursorCode: the view cursor shown while the temporary tool works.
  explicit TemporaryTool(int32_t cursorCode) : cursorCode_(cursorCode) {}
  // Deletes a replaced tool it still holds.
  ~TemporaryTool() override;
  // The replaced tool chosen again comes back (the temporary tool deletes itself and
  // answers 0); another command ends the replaced tool's input and both go.
  int32_t QueryToolChange(int32_t command) override;
  ToolSuspension* GetSuspendedTool() override;
  // What the kept tool holds is put down with it.
  void FlushPending() override;
  // Takes the place of the tool that was current (kept or deleted), then shows its own key
  // hints: pushed only now, they are not the ones a deleted tool pops on its way out.
  void Replace(EdBase* previous);

 protected:
  // The key hints the temporary tool shows while it is current.
  virtual void PushKeyHints() {}
  KeyHintPushes hints_;

 private:
  ToolSuspension suspension_ = {};
  int32_t cursorCode_;
};

// The current tool; null when none. SetCurrentTool deletes the previous one (and a tool a
// temporary tool held).
EdBase* CurrentTool();
void SetCurrentTool(EdBase* tool);
void DestroyCurrentTool();
// Puts a tool into the slot without deleting the one that was there; answers that one.
EdBase* ExchangeCurrentTool(EdBase* tool);

// Set while the current layer is lifted out of the composite to be transformed.
extern uint8_t LayerLifted;

// Fills a temporary tool's record from the tool it replaces: a temporary tool's record is
// taken over whole (the chain is never deeper than one), a tool with pending input is kept,
// any other is deleted (the view is repainted to wipe its feedback).
void SuspendToolInto(EdBase* previous, ToolSuspension& record, int32_t cursorCode);
// The replaced tool back as the current one when the command chooses it again (true);
// otherwise its input is ended (false).
bool ResumeSuspendedOnCommand(ToolSuspension& record, int32_t command);
// A temporary tool holding a replaced tool gives it back; the palette marks the tool.
void RestoreSuspendedTool();
// The view command that does it (Esc over a temporary tool posts it).
enum : int32_t { kRestoreSuspendedToolCommand = 216 };
// Ends the zoom rectangle or the hand scroll (tool ids 33 and 10).
void EndTemporaryTool();
// The tool a temporary tool replaced works on a pending floating selection.
bool SuspendedToolOwnsFloat();
// Before document, layer, mask, undo and save operations: the tool writes what it holds.
void FlushCurrentTool();
void NotifyToolZoomChanged();

// Whether the application is active; mouse moves and tool timer ticks wait while it is not.
extern bool gAppActive;

// What the tools ask of the views, the tool windows and the floating selection. The views
// fill their part when the first view is made, the tool windows and the selection theirs;
// a call that is not there does nothing (answers false), as for a closed tool window.
struct ToolHost {
  bool (*stepActiveZoom)(int direction);        // 0 in, other out
  bool (*toggleActualSize)();
  bool (*recentreActiveView)(bool takePointer);
  void (*invalidateView)();                     // the whole current view
  void (*postViewCommand)(int32_t command);
  // Posts a deferred tool command (RunDeferredToolCommand) to the current view; deferred:
  // only once the view has painted what is pending.
  bool (*postViewMessage)(int32_t value, bool deferred);
  // The command palette is open and shows an enabled button for the command.
  bool (*paletteOffers)(int32_t command);
  // A tool-box group remembers the tool chosen in it; the palette's buttons follow.
  void (*rememberToolChoice)(int32_t command);
  void (*resetPaletteButtons)();
  // The command palette marks the tool and the option panel follows it.
  void (*markTool)(int32_t command);
  void (*popUpOptionPanel)();
  void (*popUpColourPalette)();
  void (*clickColourPaletteCell)();
  // A floating selection exists and is pending.
  bool (*floatingSelectionPending)();
  // The floating selection: whether there is one, its marching outline created or removed,
  // whether that outline runs, and its dash pattern one phase on.
  bool (*floatingSelectionExists)();
  void (*setFloatOutlineVisible)(bool on);
  bool (*floatOutlineActive)();
  void (*advanceFloatOutline)();
  // The painting tools: redraw a changed picture rectangle (re-compositing the layers) on
  // the current view, scroll the active view by a pixel offset, the current view's tool
  // timer, and the key hints of the status bar (flags as PushKeyGuidance: 0x1 the Ctrl
  // text, 0x2 the Shift text, 0x4 the third; 0 pops).
  void (*repaintPictRect)(const EdRect* rect);
  void (*scrollActiveViewBy)(int32_t dx, int32_t dy);
  bool (*startToolTimer)(void (*callback)(), uint32_t period);
  void (*stopToolTimer)();
  void (*pushKeyGuidance)(uint32_t flags, const char* ctrlHint, const char* shiftHint, const char* third);
  // The information window, while it is open: its rows after a new mode (layout true), or
  // its values again.
  void (*refreshInfoWindow)(bool layout);
  // The status bar's guidance: the string of the id, remembered by the frame and shown again
  // when a menu closes; 0 clears it.
  void (*setStatusGuideId)(uint32_t id);
  // The magnifier: a negative flag or no rectangle zooms one step out; a rectangle narrower
  // than 2 pixels zooms one step in at its corner; a wider one to the largest zoom at which
  // it fits the pane, centred on it.
  void (*zoomActivePaneToRect)(int32_t flag, const EdRect* rect);
  // The part of the current picture the active pane shows (picture pixels, inclusive).
  bool (*visiblePictRect)(EdRect* out);
  // The numeric scale and rotate dialog over the floating selection: 0 cancelled, 1 width
  // and height as factors (25600 = 100 %), 2 the picture's size, 3 a size in pixels; the
  // angle in and out in hundredths of a degree.
  int (*numericTransformDialog)(int32_t* width, int32_t* height, int32_t* angle);
  // The current tool chosen again (its variants, its settings window, the eraser's clear):
  // true when taken; the tool then stays as it is.
  bool (*chooseCurrentToolAgain)(int32_t command);
  // The current picture cropped to a rectangle (every layer, one undo step), or turned
  // counter-clockwise by hundredths of a degree onto a canvas that holds it.
  bool (*cropPicture)(const EdRect* rect);
  bool (*rotatePicture)(int32_t angle100);
  // A colour (the picture's value: a colour on full-colour pictures, else an index) goes to
  // the front of the current picture's last-used colours.
  void (*addLastUsedColour)(uint32_t colour);
  // The fill palette shows the paint bucket's tile in its sample instead of the colours.
  void (*refreshPaintColorTool)();
  // The transparency dialog over the floating pixels (8 or 24 bits with an 8-bit mask): true
  // when confirmed, the method in settings.
  bool (*selectionTransparencyDialog)(TransparencySettings* settings, const Colorpctldef& floating);
  // The widening dialog: true when confirmed, its answers in the settings. noColour: the
  // selection still lies in the picture, whose pixels fill its new edge.
  bool (*widenSelectionDialog)(bool noColour);
  // The shadow dialog: kind 1 beside the selection (135), 0 around it (136); 1 when
  // confirmed, its answers in the settings.
  int (*shadowDialog)(int kind);
  // The colours along a graded shadow (black to white when there is none).
  const GradationDef* (*shadowGradation)();
  // An image drawn over the current picture into the current view where it would be
  // stamped at (x, y), the picture unchanged.
  void (*drawImageToView)(const Colorpctldef* image, int32_t x, int32_t y);
  // Repaints at once the parts of the old picture rectangle the new one no longer covers.
  void (*repaintUncoveredArea)(const EdRect& now, const EdRect& old);
  // The Edit menu's paste items name the paint bucket's tile (on) or not.
  void (*setPasteMenuForTile)(bool on);
  // Whether the same-colour settings' "再選択" has a selection to run again.
  void (*setSameColourReselectable)(bool on);
  // The current layer takes the image (its planes then the layer's) at (x, y) as one undo
  // step; false when the current layer is the background or there is none.
  bool (*replaceCurrentLayerImage)(Colorpctldef* image, int32_t x, int32_t y);
  // The document windows other than the active one are told of an input's start (0) or end
  // (1): they show the picture again as it is (BroadcastToDocumentWindows).
  void (*broadcastToDocumentWindows)(int32_t flag);
};
extern ToolHost TheToolHost;


// What the held keys do, as the key hints say it.
extern const char kSameStartKeyHint[];    // Ctrl: the figure starts at the last click
extern const char kSquareKeyHint[];       // Shift: a square
extern const char kCircleKeyHint[];       // Shift: a circle
extern const char kOppositeKeyHint[];     // Ctrl: the other half or quarter
extern const char kTurnKeyHint[];         // Ctrl: the figure turns
extern const char kSpaceMovesKeyHint[];   // Space: the whole figure moves
extern const char kSnugKeyHint[];         // Ctrl: the lasso fits snugly

// The keyboard shortcuts of the default key handling: the first entry with the typed
// character (upper case) runs when its group shares a bit with the tool's mask; in the
// one-shot mode only entries with group bit 0x80.
enum : uint8_t {
  kKeyGroupTools = 0x01,
  kKeyGroupView = 0x02,
  kKeyGroupSelection = 0x04,
  kKeyGroupOptionPanel = 0x08,
  kKeyGroupColourPalette = 0x10,
  kKeyGroupOneShot = 0x80,
};
struct KeyShortcut {
  void (*handler)(int16_t argument);  // null ends the table
  uint8_t key;
  uint8_t groups;
  int16_t argument;
};
extern const KeyShortcut KeyShortcutTable[35];

// The tool factory. A tool class registers how it is made for its id (commands 63-126 and
// 172/173 for the drawing tools; 10, 17-20 and 33-35 for the tools the edit commands make);
// ids without a maker make no tool.
using ToolMaker = EdBase* (*)(int32_t id);
void RegisterToolMaker(int32_t id, ToolMaker maker);  // null: the program's own maker again, if any
// A maker is known for the tool (the tool can be made).
bool ToolCanBeMade(int32_t id);
// The tool id in force when the factory was entered (or the id of the tool a temporary tool
// replaced): the tool that the colour pick-ups and the like go back to.
int32_t ToolReturnId();

// The command handlers by range: up to 62 the edit commands, 63-126 the drawing tools,
// 127-166 the write modes and selection-image commands, 167 and above the mask commands.
// 1 undo, 16 redo, 14 ends and 15 cancels the current tool operation, 10 and 33 make a
// temporary tool over the current one. True when the command was handled here.
bool ExecuteEditCommand(int32_t command);
// Undo (redo): the current tool takes back (does again) its own last step when it has one
// (a floating selection's last move, transform or filter); otherwise a floating selection
// is put down and the document's last change is undone (redone). The frame's Undo and Redo
// and the edit commands 1 and 16 all come here.
void RunUndoOrRedo(bool redo);
// Bit 1: the current tool has a step of its own to take back, bit 2 one to do again.
int32_t CurrentToolUndoSteps();
// The tool commands the view runs for its message 0x401, posted by the operations that must
// wait for the view to show their work first: 11 the selection tool over a new floating image (a pasted or
// called-up picture, a repeated selection, the stamp's image), 12 the stamp's newly chosen
// part, 13 a part chosen as the paint bucket's tile, 38 the selection tool scaling a floating
// layer. False for any other command, which the view runs as a view command.
enum : int32_t {
  kDeferredMoveTool = 11,
  kDeferredStampImage = 12,
  kDeferredBucketTile = 13,
  kDeferredLayerScaling = 38,
};
bool RunDeferredToolCommand(int32_t command);
// Posts one of them to the current view, to run after its next paint; false without a view.
bool PostDeferredToolCommand(int32_t command);
void CreateDrawingTool(int32_t id);
void RunWriteModeCommand(int32_t command);
void ExecuteMaskCommand(int32_t command);
// The write-mode and mask handlers belong to their tools; until they are installed those
// commands do nothing.
void SetWriteModeHandler(void (*handler)(int32_t command));
void SetMaskCommandHandler(void (*handler)(int32_t command));

// The Edit menu's undo, redo and clipboard commands while a text tool holds typed text: run
// answers true when the tool took the command; undoState answers -1 (the tool offers
// nothing), 1 (undo of the typed text) or 16 (its redo). Null until a text tool is made.
struct TextCommandHooks {
  bool (*run)(int32_t command);
  int32_t (*undoState)();
};
extern TextCommandHooks TheTextCommands;
