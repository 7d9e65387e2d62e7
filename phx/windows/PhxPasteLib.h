// PhxPasteLib: the programs a part of a parts album can be pasted into. The retouch program
// is always one of them; other programs enter themselves under
// HKEY_LOCAL_MACHINE "SOFTWARE\Orvanta\Phoxion\Association\App" (one subkey each, with a
// display "Name" and the "WndClassName" of their top-level window) and answer the registered
// message "OvMsgPhxPasteLib": wParam 0 asks whether a paste is possible now (answer 1 = yes),
// wParam 1 pastes the clipboard. The retouch program is asked through its own command
// channel instead (message WM_USER+7 with 3, then WM_COMMAND 4).
//
// The target is the first window, from the foreground window down the Z order, whose class
// belongs to a target; the list is read once, when the program starts. The application owns
// the one PhxPasteLib; PhxPasteLib::Instance reaches it.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "plugins/contract/XtndInterface.h"

class PhxItemInfo;
class PhxPasteLib;

constexpr const char* kPasteTargetsKey = "SOFTWARE\\Orvanta\\Phoxion\\Association\\App";
constexpr const char* kPasteMessageName = "OvMsgPhxPasteLib";

class PhxPasteApp {
 public:
  // The built-in retouch target.
  explicit PhxPasteApp(PhxPasteLib* owner);
  // A registry target from the subkey of the open key; Usable() tells whether both values
  // could be read.
  PhxPasteApp(PhxPasteLib* owner, HKEY key, const char* subkey);

  bool Usable() const { return !displayName_.empty() && !windowClass_.empty(); }
  bool IsBuiltIn() const { return builtIn_; }
  const std::string& KeyName() const { return keyName_; }
  const std::string& DisplayName() const { return displayName_; }
  const std::string& WindowClass() const { return windowClass_; }

  bool HasWindowClass(const char* windowClass) const;
  // The first top-level window of the target's class, or none.
  HWND FindTargetWindow() const;
  // Whether the target takes a paste now.
  bool CanPaste() const;
  // Puts the entry's picture on the clipboard, brings the target's window to the front and
  // asks it to paste; its answer, or 0 when nothing could be pasted.
  LRESULT Paste(PhxItemInfo* entry, XTNDProgressProc progress) const;
  // "%sに貼り付け(&P)\tEnter" and "選択した画像を%sに貼り付けます。" with the display name.
  std::string MenuText() const;
  std::string HintText() const;

 private:
  PhxPasteLib* owner_;
  bool builtIn_;
  std::string keyName_;
  std::string displayName_;
  std::string windowClass_;
};

class PhxPasteLib {
 public:
  // Reads the registry targets and adds the built-in one last.
  PhxPasteLib();
  ~PhxPasteLib();
  PhxPasteLib(const PhxPasteLib&) = delete;
  PhxPasteLib& operator=(const PhxPasteLib&) = delete;

  static PhxPasteLib* Instance();

  PhxPasteApp* FindTargetUnderForeground() const;
  // The first target in list order whose window class is exactly this one.
  PhxPasteApp* FindByWindowClass(const char* windowClass) const;
  // SendMessage with the registered message; 0 without sending when it has no number.
  LRESULT SendPasteMessage(HWND window, WPARAM code) const;

  const std::vector<std::unique_ptr<PhxPasteApp>>& Targets() const { return targets_; }
  PhxPasteApp* BuiltIn() const { return builtIn_; }

 private:
  UINT message_;
  std::vector<std::unique_ptr<PhxPasteApp>> targets_;
  PhxPasteApp* builtIn_ = nullptr;
};

// The REG_SZ value when it exists, holds at least one character and fits 1,024 bytes.
bool ReadRegistryString(HKEY key, const char* name, std::string& text);

// The paste of a part: into the target under the foreground window, under a progress
// display; message 12806 when no target is found, 12809 when it refuses. Failures pass on
// to the caller.
void PasteToTargetUnderForeground(PhxItemInfo* entry, HWND owner);
