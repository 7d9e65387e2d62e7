// Nesting scope locks of the album program's window thread. Long operations run on the
// window thread and hold things off with these stack objects instead of threads; most of
// them nest through one program-wide counter so that only the outermost object acts:
//
//   PhxInputLock         the main window is disabled
//   PhxWndInputLock      one given window is disabled (does not nest)
//   PhxCmdAndInputBlock  the message filter drops user input and commands
//   PhxMonitoringLock    folder monitoring is held off; the outermost end restarts the timer
//   PhxVisibleLock       the main window is hidden
//
// An exception that unwinds a scope ends its locks like a normal end. Before the
// application (and its main window) exists the locks only count. Window thread only.
#pragma once
#include <windows.h>

#include <cstdint>

class PhxInputLock {
 public:
  PhxInputLock();
  ~PhxInputLock();
  PhxInputLock(const PhxInputLock&) = delete;
  PhxInputLock& operator=(const PhxInputLock&) = delete;
  static bool IsLocked();
};

class PhxWndInputLock {
 public:
  explicit PhxWndInputLock(HWND window);
  ~PhxWndInputLock();
  PhxWndInputLock(const PhxWndInputLock&) = delete;
  PhxWndInputLock& operator=(const PhxWndInputLock&) = delete;

 private:
  HWND window_;
  HWND focus_;
};

class PhxCmdAndInputBlock {
 public:
  PhxCmdAndInputBlock();
  ~PhxCmdAndInputBlock();
  PhxCmdAndInputBlock(const PhxCmdAndInputBlock&) = delete;
  PhxCmdAndInputBlock& operator=(const PhxCmdAndInputBlock&) = delete;
  static bool IsBlocked();
};

class PhxMonitoringLock {
 public:
  PhxMonitoringLock();
  ~PhxMonitoringLock();
  PhxMonitoringLock(const PhxMonitoringLock&) = delete;
  PhxMonitoringLock& operator=(const PhxMonitoringLock&) = delete;
  // True when this lock raised the count from 0: an idle folder check works only then.
  bool IsOutermost() const { return outermost_ != 0; }
  static bool IsHeld();

 private:
  uint8_t outermost_;
};

class PhxVisibleLock {
 public:
  PhxVisibleLock();
  ~PhxVisibleLock();
  PhxVisibleLock(const PhxVisibleLock&) = delete;
  PhxVisibleLock& operator=(const PhxVisibleLock&) = delete;
};

// The message loop's pre-translation filter: true when msg is user input (keys, mouse,
// non-client mouse, WM_COMMAND, WM_SYSCOMMAND) while a command-and-input block is held.
bool PhxSwallowInputMessage(const MSG& msg);
