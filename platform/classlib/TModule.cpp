/*
 * Ties an instance handle to the symbol and resource lookups made through it. The constructors
 * settle whether the handle is owned, and the destructor frees a library only if it was loaded
 * here. Most resource methods hand the instance straight to Win32, while LockResource chains find,
 * load and lock, and LoadDialogTemplate builds on that chain.
 */
#include "platform/classlib/TModule.h"

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"

TModule::TModule(const char* name, HINSTANCE instance)
    : name_(name ? name : ""),
      instance_(instance ? instance : ::GetModuleHandleA(nullptr)),
      owned_(false) {}

TModule::TModule(const char* name, bool shouldLoad, bool mustLoad)
    : name_(name ? name : ""), instance_(nullptr), owned_(false) {
  if (!shouldLoad) return;
  instance_ = ::LoadLibraryA(name);
  owned_ = instance_ != nullptr;
  // With mustLoad false a failed load is silent: the instance stays null, which IsLoaded shows.
  if (!instance_ && mustLoad) throw TXOwl(std::string("Cannot load ") + (name ? name : ""));
}

TModule::~TModule() {
  if (owned_ && instance_) ::FreeLibrary(instance_);
}

FARPROC TModule::GetProcAddress(const char* name) const {
  return instance_ ? ::GetProcAddress(instance_, name) : nullptr;
}

FARPROC TModule::GetProcAddress(UINT ordinal) const {
  return instance_ ? ::GetProcAddress(instance_, MAKEINTRESOURCEA(ordinal)) : nullptr;
}

int TModule::LoadString(UINT id, char* buf, int size) const {
  // Terminates the buffer first, so a string that is not found reads as empty.
  if (size > 0) buf[0] = 0;
  return ::LoadStringA(instance_, id, buf, size);
}

std::string TModule::LoadString(UINT id) const {
  // Text beyond 1023 bytes is cut off, since one byte goes to the terminator.
  char buf[1024];
  int n = LoadString(id, buf, sizeof buf);
  return std::string(buf, n > 0 ? n : 0);
}

HBITMAP TModule::LoadBitmap(TResId id) const { return ::LoadBitmapA(instance_, id); }
HCURSOR TModule::LoadCursor(TResId id) const { return ::LoadCursorA(instance_, id); }
HICON TModule::LoadIcon(TResId id) const { return ::LoadIconA(instance_, id); }
HMENU TModule::LoadMenu(TResId id) const { return ::LoadMenuA(instance_, id); }
HACCEL TModule::LoadAccelerators(TResId id) const { return ::LoadAcceleratorsA(instance_, id); }
HRSRC TModule::FindResource(TResId id, TResId type) const {
  return ::FindResourceA(instance_, id, type);
}
HGLOBAL TModule::LoadResource(HRSRC res) const { return ::LoadResource(instance_, res); }
DWORD TModule::SizeofResource(HRSRC res) const { return ::SizeofResource(instance_, res); }

const void* TModule::LockResource(TResId id, TResId type, DWORD* size) const {
  HRSRC res = FindResource(id, type);
  if (!res) return nullptr;
  HGLOBAL mem = LoadResource(res);
  if (!mem) return nullptr;
  // Written only once the resource is found and loaded; on a nullptr result the caller's variable
  // keeps its old value.
  if (size) *size = SizeofResource(res);
  return ::LockResource(mem);
}

const DLGTEMPLATE* TModule::LoadDialogTemplate(TResId id, DWORD* size) const {
  return static_cast<const DLGTEMPLATE*>(LockResource(id, (const char*)RT_DIALOG, size));
}

TModule* GetDefaultModule() {
  // Built on the first call and kept until exit; the null instance makes it wrap the running
  // program.
  static TModule program("", (HINSTANCE) nullptr);
  TApplication* app = TApplication::Current();
  return app ? static_cast<TModule*>(app) : &program;
}
