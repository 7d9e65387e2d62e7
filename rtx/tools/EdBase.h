// The tool interface: every edit on a picture goes through exactly one current tool, an
// object of a class derived from EdBase. The document view writes the input into the one
// ToolEventBlock and then calls the current tool's virtual operations; tools work on the
// current picture and draw their feedback into the view's drawing context (gViewDC) while
// the view calls them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/core/base/EdRect.h"

class AutoBackupLock;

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

// Bits of ToolEventBlock::modifiers.
enum : uint32_t {
  kToolModShift = 4,
  kToolModCtrl = 8,
  kToolModSpace = 0x10,
  kToolKeyEvent = 0x40000000,  // a virtual key, not a character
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

// Tool flags shared by the framework and the tools.
enum : uint32_t {
  kToolFeedbackDrawn = 0x80000000u,
  kToolInputActive = 0x20000000u,
  kToolPendingInput = 0x10000000u,
  kToolKeepsFloatingLayer = 0x08000000u,
  kToolEndsOnOtherView = 0x00000100u,
};

struct ToolSuspension;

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
  // Redraws the XOR feedback over the repainted picture rectangle (null: everything).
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

  // Held from a left press to the button release, so that no automatic backup is written
  // in the middle of a stroke.
  void LockAutoBackup();
  void UnlockAutoBackup();
  bool HoldsAutoBackupLock() const { return backupLock_ != nullptr; }

  uint32_t flags = 0;
  int32_t toolId;
  uint8_t idleShortcutMask = 0x3F;
  uint8_t activeShortcutMask = 0x1A;
  int32_t contextMenuIndex = 0;

 protected:
  EdBase(const EdBase&) = delete;
  EdBase& operator=(const EdBase&) = delete;

  AutoBackupLock* backupLock_ = nullptr;
  void* outline_ = nullptr;  // the XOR outline DrawFeedback draws; null = none
};

// The current tool; null when none. SetCurrentTool deletes the previous one.
EdBase* CurrentTool();
void SetCurrentTool(EdBase* tool);
void DestroyCurrentTool();
// Before document, layer, mask, undo and save operations: the tool writes what it holds.
void FlushCurrentTool();
void NotifyToolZoomChanged();

// Whether the application is active; mouse moves and tool timer ticks wait while it is not.
extern bool gAppActive;

// The edit commands (up to 62): 1 undo, 16 redo, 14 ends and 15 cancels the current tool
// operation. True when the command was handled here.
bool ExecuteEditCommand(int32_t command);
