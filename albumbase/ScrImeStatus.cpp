/*
 * Keeps an input method from opening in one window and later puts its state back. Attach first
 * restores the window held before, then switches the outside library's mode off, records and
 * clears the open status, and takes the context away. Restore gives the context back before it
 * sets the saved state on it. Only one window is held at a time.
 */
#include "albumbase/ScrImeStatus.h"

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxWindowServices.h"
#include "platform/Scoped.h"

namespace {

constexpr const char* kImeLibrary = "QWIMELIB.DLL";
constexpr WORD kOrdinalIsModeOn = 238;
constexpr WORD kOrdinalSetMode = 237;

using IsModeOnFn = int(WINAPI*)(HIMC);
using SetModeFn = int(WINAPI*)(HIMC, int);

// Loads the library for one use and releases it after.
class ImeLibrary {
 public:
  ImeLibrary() {
    std::string path = FindImeLibrary();
    if (!path.empty()) module_.Reset(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (module_) {
      isModeOn_ = reinterpret_cast<IsModeOnFn>(GetProcAddress(module_.Get(), MAKEINTRESOURCEA(kOrdinalIsModeOn)));
      setMode_ = reinterpret_cast<SetModeFn>(GetProcAddress(module_.Get(), MAKEINTRESOURCEA(kOrdinalSetMode)));
    }
  }
  ImeLibrary(const ImeLibrary&) = delete;
  ImeLibrary& operator=(const ImeLibrary&) = delete;
  // Must be true before IsModeOn or SetMode is called, as both use their pointers unchecked.
  bool Usable() const { return isModeOn_ && setMode_; }
  bool IsModeOn(HIMC c) const { return isModeOn_(c) == 1; }
  void SetMode(HIMC c, bool on) const { setMode_(c, on ? 1 : 0); }

 private:
  ScopedModule module_;
  IsModeOnFn isModeOn_ = nullptr;
  SetModeFn setMode_ = nullptr;
};

}  // namespace

std::string FindImeLibrary() { return FindProgramLibrary(kImeLibrary); }

void ScrImeStatus::Attach(HWND window) {
  if (window == window_) return;
  Restore();
  if (!window) return;
  window_ = window;
  HIMC context = ImmGetContext(window);
  if (context) {
    ImeLibrary library;
    if (library.Usable() && library.IsModeOn(context)) {
      library.SetMode(context, false);
      // Noted only when the mode was on, so Restore does not switch on what was off before.
      libraryModeOff_ = 1;
    }
    openStatus_ = ImmGetOpenStatus(context) ? 1 : 0;
    ImmSetOpenStatus(context, FALSE);
    ImmReleaseContext(window, context);
  }
  // Without a context in the window no input method can open in it.
  context_ = ImmAssociateContext(window, nullptr);
}

void ScrImeStatus::Restore() {
  if (!window_) return;
  // The window may have been destroyed in the meantime; then only the fields are reset.
  if (IsWindow(window_)) {
    ImmAssociateContext(window_, context_);
    if (context_) {
      ImmSetOpenStatus(context_, openStatus_ ? TRUE : FALSE);
      if (libraryModeOff_) {
        ImeLibrary library;
        if (library.Usable()) library.SetMode(context_, true);
      }
    }
  }
  // With the window cleared, a second Restore, such as the destructor's, does nothing.
  window_ = nullptr;
  context_ = nullptr;
  openStatus_ = 0;
  libraryModeOff_ = 0;
}
