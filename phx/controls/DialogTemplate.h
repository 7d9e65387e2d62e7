// DialogTemplate: a private, writable copy of a dialog template resource, alive during one
// creation call.
//
// The album program's dialogs are created from such a copy so that the font size and the
// centring style can be changed before the platform sees the template. Both layouts are
// read: the classic one (18-byte header) and the extended one that resource compilers
// write for DIALOGEX. The copy is a movable global block, freed when the object ends.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/Scoped.h"
#include "platform/classlib/TModule.h"

class DialogTemplate {
 public:
  // Copies the dialog resource `name` of the module (the application's when none). Throws
  // the class library's exception 32767 when the resource cannot be found, loaded or
  // read, and its out-of-memory exception when the copy cannot be allocated.
  DialogTemplate(TResId name, TModule* module = nullptr);
  DialogTemplate(const DialogTemplate&) = delete;
  DialogTemplate& operator=(const DialogTemplate&) = delete;

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(copy_); }
  size_t Size() const { return size_; }
  bool IsExtended() const { return extended_; }
  bool HasFont() const { return pointSize_ != nullptr; }
  int PointSize() const { return pointSize_ ? *pointSize_ : 0; }
  DWORD Style() const;
  void SetStyle(DWORD style);

  // The point size every scaled dialog gets on a screen of that vertical resolution:
  // 11 points at 96 dots per inch, 9 at 120, 15 at 72.
  static int PointSizeFor(int logPixelsY);
  // Writes PointSizeFor(the screen's LOGPIXELSY) into the copy (nothing without a font).
  void ScaleFontToScreen();
  void SetPointSize(int points);

 private:
  ScopedGlobal block_;
  ScopedGlobalLock lock_;  // after the block: unlocked before it is freed
  uint8_t* copy_ = nullptr;
  size_t size_ = 0;
  bool extended_ = false;
  uint16_t* pointSize_ = nullptr;
};
