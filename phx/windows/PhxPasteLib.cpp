/*
 * Finds the program window that a catalog entry can be pasted into and carries out the paste. The
 * list reads its targets from the registry and puts the built-in retouch target at the end, so a
 * registry target of the same window class is found first. A paste walks the windows down from the
 * foreground one, asks the target it meets, and then fills the clipboard and sends the paste.
 * Registry targets are reached through the list's registered message, the built-in one through the
 * retouch link, so a target must not outlive its list.
 */
#include "albumbase/PhxStrings.h"
#include "phx/windows/PhxPasteLib.h"

#include <cstdio>

#include "phx/controls/Progress.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "platform/Scoped.h"

namespace {

PhxPasteLib* gInstance = nullptr;

constexpr const char* kRetouchKeyName = "Rtx";
constexpr const char* kRetouchDisplayName = "Corvinaﾌｫﾄﾚﾀｯﾁ";
constexpr WPARAM kRetouchCanPaste = 3;  // WM_USER+7 to the retouch program's frame
constexpr UINT kRetouchPaste = 4;       // its paste command
constexpr WPARAM kAskCanPaste = 0, kDoPaste = 1;
constexpr size_t kNameChars = 1024;

void XTND_CALL StepProgress(int32_t done, int32_t total) { Progress::Step(done, total); }

std::string WithName(const char* format, const std::string& name) {
  // The name goes in as it is, a percent sign included.
  char buffer[1024 + 64];
  // A long name is cut to fit: at most 1,087 bytes and the terminator are written.
  std::snprintf(buffer, sizeof buffer, format, name.c_str());
  return buffer;
}

}  // namespace

bool ReadRegistryString(HKEY key, const char* name, std::string& text) {
  char buffer[kNameChars] = {};
  DWORD type = 0, size = sizeof buffer;
  if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return false;
  // The size includes the terminator, so "A" gives 2 and an empty string 1. Testing it first keeps
  // size - 1 inside the buffer; a value stored without its terminator is refused.
  if (type != REG_SZ || size < 2 || size > sizeof buffer || buffer[size - 1] != '\0' || buffer[0] == '\0')
    return false;
  text = buffer;
  return true;
}

PhxPasteApp::PhxPasteApp(PhxPasteLib* owner)
    : owner_(owner), builtIn_(true), keyName_(kRetouchKeyName), displayName_(kRetouchDisplayName),
      windowClass_(kRetouchWindowClass) {}

PhxPasteApp::PhxPasteApp(PhxPasteLib* owner, HKEY key, const char* subkey)
    : owner_(owner), builtIn_(false), keyName_(subkey ? subkey : "") {
  HKEY target = nullptr;
  // On failure both strings stay empty, Usable() is false and the list drops the target.
  if (!key || !subkey || ::RegOpenKeyExA(key, subkey, 0, KEY_READ, &target) != ERROR_SUCCESS) return;
  ScopedRegKey targetKey(target);
  std::string name, windowClass;
  // Both values are read before either is stored, so a target is never half filled.
  if (ReadRegistryString(target, "Name", name) && ReadRegistryString(target, "WndClassName", windowClass)) {
    displayName_ = name;
    windowClass_ = windowClass;
  }
}

bool PhxPasteApp::HasWindowClass(const char* windowClass) const {
  return windowClass && ::lstrcmpA(windowClass_.c_str(), windowClass) == 0;
}

HWND PhxPasteApp::FindTargetWindow() const { return ::FindWindowA(windowClass_.c_str(), nullptr); }

bool PhxPasteApp::CanPaste() const {
  if (builtIn_) return QueryRetouchProgram(kRetouchCanPaste);
  HWND w = FindTargetWindow();
  return w && owner_ && owner_->SendPasteMessage(w, kAskCanPaste) == 1;
}

LRESULT PhxPasteApp::Paste(PhxItemInfo* entry, XTNDProgressProc progress) const {
  // The picture has to be on the clipboard before the target is told to paste it.
  if (!entry || !entry->PutOnClipboard(progress)) return 0;
  if (builtIn_) return SendRetouchCommand(kRetouchPaste, true);
  HWND w = FindTargetWindow();
  if (!w || !owner_) return 0;
  ::BringWindowToTop(w);
  if (::IsIconic(w)) ::ShowWindow(w, SW_RESTORE);
  ::SetForegroundWindow(w);
  return owner_->SendPasteMessage(w, kDoPaste);
}

std::string PhxPasteApp::MenuText() const { return WithName("%sに貼り付け(&P)\tEnter", displayName_); }
std::string PhxPasteApp::HintText() const { return WithName("選択した画像を%sに貼り付けます。", displayName_); }

PhxPasteLib::PhxPasteLib() : message_(::RegisterWindowMessageA(kPasteMessageName)) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPasteTargetsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    ScopedRegKey keyOwner(key);
    for (DWORD i = 0;; ++i) {
      char subkey[1024] = {};
      // RegEnumKeyExA overwrites this with the length of the name, so it is set again for each
      // subkey.
      DWORD chars = sizeof subkey - 1;
      if (::RegEnumKeyExA(key, i, subkey, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      auto target = std::make_unique<PhxPasteApp>(this, key, subkey);
      // A subkey without a usable name or window class is passed over.
      if (target->Usable()) targets_.push_back(std::move(target));
    }
  }
  targets_.push_back(std::make_unique<PhxPasteApp>(this));
  // The plain pointer stays valid because the vector owns the targets through unique_ptr.
  builtIn_ = targets_.back().get();
  gInstance = this;
}

PhxPasteLib::~PhxPasteLib() {
  // A list built later has taken over gInstance, and the end of an older one must not clear it.
  if (gInstance == this) gInstance = nullptr;
}

PhxPasteLib* PhxPasteLib::Instance() { return gInstance; }

PhxPasteApp* PhxPasteLib::FindByWindowClass(const char* windowClass) const {
  for (const auto& t : targets_)
    if (t->HasWindowClass(windowClass)) return t.get();
  return nullptr;
}

PhxPasteApp* PhxPasteLib::FindTargetUnderForeground() const {
  for (HWND w = ::GetForegroundWindow(); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    char windowClass[kNameChars] = {};
    if (::GetClassNameA(w, windowClass, sizeof windowClass - 1) > 0)
      if (PhxPasteApp* t = FindByWindowClass(windowClass)) return t;
  }
  return nullptr;
}

LRESULT PhxPasteLib::SendPasteMessage(HWND window, WPARAM code) const {
  return message_ ? ::SendMessageA(window, message_, code, 0) : 0;
}

void PasteToTargetUnderForeground(PhxItemInfo* entry, HWND owner) {
  if (!entry) return;
  PhxPasteLib* lib = PhxPasteLib::Instance();
  PhxPasteApp* target = lib ? lib->FindTargetUnderForeground() : nullptr;
  if (!target) {
    ShowMessageRes(kMsgNoTarget, owner);
    return;
  }
  // Asked before the clipboard is touched, so a refusal leaves its contents alone.
  if (!target->CanPaste()) {
    ShowMessageResFormat(kMsgTargetRefuses, target->DisplayName().c_str());
    return;
  }
  PhxMonitoringLock lock;
  Progress progress(nullptr, 0);
  Progress::SetMessage(entry->Record().name, Progress::kCopy);
  target->Paste(entry, StepProgress);
}
