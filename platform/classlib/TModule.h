// A loaded module (program or library) and its resources. TModule either wraps an instance
// handle it does not own (the program itself) or loads a library by path and frees it in
// its destructor. TResId names a resource by number or by name, as the platform does.
#pragma once
#include <windows.h>
#include <string>

class TResId {
 public:
  TResId() : id_(nullptr) {}
  TResId(int id) : id_(MAKEINTRESOURCEA(id)) {}
  TResId(UINT id) : id_(MAKEINTRESOURCEA(id)) {}
  TResId(const char* name) : id_(name) {}
  bool IsString() const { return !IS_INTRESOURCE(id_); }
  bool IsNull() const { return id_ == nullptr; }
  UINT GetInt() const { return (UINT)(UINT_PTR)id_; }
  operator const char*() const { return id_; }
  operator char*() const { return const_cast<char*>(id_); }

 private:
  const char* id_;
};

class TModule {
 public:
  // Wraps an existing instance (not freed); a null instance means the running program.
  explicit TModule(const char* name, HINSTANCE instance = nullptr);
  // Loads the library at path (LoadLibraryA); throws TXOwl when it cannot be loaded
  // and shouldLoad is true.
  TModule(const char* name, bool shouldLoad, bool mustLoad = true);
  virtual ~TModule();
  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;

  HINSTANCE GetHandle() const { return instance_; }
  HINSTANCE GetInstance() const { return instance_; }
  operator HINSTANCE() const { return instance_; }
  bool IsLoaded() const { return instance_ != nullptr; }
  const char* GetName() const { return name_.c_str(); }
  void SetName(const char* name) { name_ = name ? name : ""; }

  FARPROC GetProcAddress(const char* name) const;
  FARPROC GetProcAddress(UINT ordinal) const;

  int LoadString(UINT id, char* buf, int size) const;
  std::string LoadString(UINT id) const;
  HBITMAP LoadBitmap(TResId id) const;
  HCURSOR LoadCursor(TResId id) const;
  HICON LoadIcon(TResId id) const;
  HMENU LoadMenu(TResId id) const;
  HACCEL LoadAccelerators(TResId id) const;
  HRSRC FindResource(TResId id, TResId type) const;
  HGLOBAL LoadResource(HRSRC res) const;
  DWORD SizeofResource(HRSRC res) const;
  // The bytes of a custom resource (nullptr when missing); valid while the module is loaded.
  const void* LockResource(TResId id, TResId type, DWORD* size = nullptr) const;
  // A dialog template resource (DLGTEMPLATE or DLGTEMPLATEEX), nullptr when missing.
  const DLGTEMPLATE* LoadDialogTemplate(TResId id, DWORD* size = nullptr) const;

 protected:
  std::string name_;
  HINSTANCE instance_;
  bool owned_;
};

// The module the library takes resources from when none is named: the application
// while one exists, else the running program.
TModule* GetDefaultModule();
