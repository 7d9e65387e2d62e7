/*
 * Runs the platform's file, print and font choosers as modal class-library dialogs. Execute calls
 * the subclass's DoExecute, which copies a caller-owned data record into the platform's structure,
 * makes the blocking call and stores the outcome in the record. During that call the platform
 * sends the dialog's messages to StdHookProc, which binds the object to the window on the first
 * one and passes them to DialogFunction. The record is held by reference and must outlive the
 * dialog object. Cancel and failure both give IDCANCEL; the record's Error is zero for a cancel.
 */
#include "platform/classlib/TCommonDialog.h"

#include <cstring>
#include <exception>

#include "platform/classlib/ClasslibPrivate.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TPrinter.h"
#include "platform/classlib/TXOwl.h"
#include "platform/Sjis.h"

using classlib_private::CopyText;

// ---- TCommonDialog -------------------------------------------------------------------

TCommonDialog::TCommonDialog(TWindow* parent, const char* title, TModule* module)
    : TWindow(parent, nullptr, module), TDialog(parent, TResId(), module),
      CdTitle(title ? title : "") {}

UINT_PTR CALLBACK TCommonDialog::StdHookProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  TWindow* w = GetWindowPtr(h);
  if (!w) {
    w = GetCreationWindow();
    if (!w) return FALSE;
    // Emptied before the binding, so that another window made from here on does not pick up the
    // same object.
    SetCreationWindow(nullptr);
    BindDialog(w, h);
  }
  // TWindow is a virtual base, so static_cast cannot go down from it; dynamic_cast can, and gives
  // null for another kind of window.
  auto* d = dynamic_cast<TCommonDialog*>(w);
  if (!d) return FALSE;
  UINT_PTR r = FALSE;
  try {
    r = (UINT_PTR)d->DialogFunction(msg, wp, lp);
  } catch (...) {
    // An exception must not unwind through the platform's frames that called this hook, so it is
    // parked in the application until Execute has regained control.
    if (TApplication* app = TApplication::Current()) app->SuspendThrow(std::current_exception());
  }
  // WM_NCDESTROY is the last message a window gets. The handle is compared because the handler
  // just run may already have unbound the object.
  if (msg == WM_NCDESTROY && d->HWindow == h) d->Unbind();
  return r;
}

int TCommonDialog::Execute() {
  SetFlag(wfModalWindow);
  PrepareCreation();
  int r = DoExecute();
  // The hook empties this slot on its first message. If the platform fails before making a window,
  // the hook does not run, and a pointer left here could be bound to the next dialog.
  SetCreationWindow(nullptr);
  ClearFlag(wfModalWindow);
  if (HWindow && !::IsWindow(HWindow)) Unbind();
  // Comes last because it may throw: flag, slot and binding are already reset by then.
  if (TApplication* app = GetApplication()) app->ResumeThrow();
  return r;
}

// An Explorer-style file dialog gives the hook a child dialog, so the window that answers CDM_
// messages is its parent. Before binding the result is null.
HWND TCommonDialog::GetCommonDialogHandle() const {
  HWND parent = HWindow ? ::GetParent(HWindow) : nullptr;
  return parent ? parent : HWindow;
}

// ---- TOpenSaveDialog -----------------------------------------------------------------

TOpenSaveDialog::TData::TData(DWORD flags, const char* filter, char* customFilter,
                              const char* initialDir, const char* defExt, int maxPath,
                              int filterIndex)
    : Flags(flags), Error(0), FileName(nullptr), Filter(nullptr), CustomFilter(customFilter),
      FilterIndex(filterIndex), InitialDir(CopyText(initialDir)), DefExt(CopyText(defExt)),
      MaxPath(maxPath > 0 ? maxPath : MAX_PATH) {
  // Allocated in the body because MaxPath is the last member to be initialized and has its value
  // only now.
  FileName = new char[MaxPath];
  std::memset(FileName, 0, MaxPath);
  SetFilter(filter);
}

// CustomFilter is not freed: it is the caller's own buffer, stored as given, and must stay alive
// while a dialog uses the record.
TOpenSaveDialog::TData::~TData() {
  delete[] FileName;
  delete[] Filter;
  delete[] InitialDir;
  delete[] DefExt;
}

void TOpenSaveDialog::TData::SetFilter(const char* filter) {
  delete[] Filter;
  Filter = nullptr;
  if (!filter) return;
  size_t n = std::strlen(filter);
  bool bars = std::strchr(filter, '|') != nullptr;
  // The platform wants the list closed by two zero bytes, hence one more than the usual
  // terminator. For "A|*.a" n is 5, seven bytes are allocated, and bytes 5 and 6 are zero.
  Filter = new char[n + 2];
  std::memcpy(Filter, filter, n + 1);
  Filter[n + 1] = 0;
  if (!bars) return;
  // '|' separates the entries; a double-byte character's second byte is never one.
  for (size_t i = 0; i < n; ++i) {
    // Steps over both bytes of a Shift-JIS character: in 0x83 0x7C the second byte equals '|' and
    // would otherwise cut the text in two.
    if (sjis::IsLeadByte((BYTE)Filter[i]) && i + 1 < n) {
      ++i;
      continue;
    }
    if (Filter[i] == '|') Filter[i] = 0;
  }
}

void TOpenSaveDialog::TData::SetInitialDir(const char* dir) {
  delete[] InitialDir;
  InitialDir = CopyText(dir);
}

TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, TResId templateId,
                                 const char* title, TModule* module)
    : TWindow(parent, nullptr, module), TCommonDialog(parent, title, module), Data(data),
      TemplateId(templateId) {}

// The structure receives pointers into Data and CdTitle, not copies, so those buffers must stay in
// place until the platform's call returns. The chosen path is written straight into Data.FileName.
void TOpenSaveDialog::FillOfn(OPENFILENAMEA& ofn) {
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Parent ? Parent->HWindow : nullptr;
  ofn.hInstance = *GetModule();
  ofn.lpstrFilter = Data.Filter;
  ofn.lpstrCustomFilter = Data.CustomFilter;
  ofn.nMaxCustFilter = Data.CustomFilter ? 40 : 0;
  ofn.nFilterIndex = Data.FilterIndex;
  ofn.lpstrFile = Data.FileName;
  ofn.nMaxFile = Data.MaxPath;
  ofn.lpstrInitialDir = Data.InitialDir;
  ofn.lpstrTitle = CdTitle.empty() ? nullptr : CdTitle.c_str();
  ofn.lpstrDefExt = Data.DefExt;
  ofn.Flags = Data.Flags | OFN_ENABLEHOOK;
  // A full template of the old style is used as given; otherwise the Explorer style with
  // the optional child template.
  if (TemplateId.IsNull() || (Data.Flags & OFN_EXPLORER)) ofn.Flags |= OFN_EXPLORER;
  if (!TemplateId.IsNull()) {
    ofn.Flags |= OFN_ENABLETEMPLATE;
    ofn.lpTemplateName = TemplateId;
  }
  ofn.lCustData = (LPARAM)static_cast<TWindow*>(this);
  ofn.lpfnHook = StdHookProc;
}

// Must directly follow the dialog call, because CommDlgExtendedError reports on the latest one. It
// returns 0 when the user merely cancelled.
void TOpenSaveDialog::TakeResult(const OPENFILENAMEA& ofn, BOOL ok) {
  Data.Error = ok ? 0 : ::CommDlgExtendedError();
  Data.FilterIndex = ofn.nFilterIndex;
  const DWORD kReturned = OFN_READONLY | OFN_EXTENSIONDIFFERENT;
  // Only these two bits come back from the platform, so the hook and template bits added by
  // FillOfn do not end up in the record.
  Data.Flags = (Data.Flags & ~kReturned) | (ofn.Flags & kReturned);
}

LRESULT TOpenSaveDialog::EvNotify(UINT id, NMHDR& nm) {
  switch (nm.code) {
    case CDN_INITDONE: InitDone(); return 0;
    case CDN_SELCHANGE: SelChanged(); return 0;
    case CDN_FOLDERCHANGE: FolderChanged(); return 0;
    case CDN_TYPECHANGE:
      TypeChanged((int)reinterpret_cast<OFNOTIFYA&>(nm).lpOFN->nFilterIndex);
      return 0;
    case CDN_FILEOK: return FileOk() ? 0 : 1;  // non-zero keeps the dialog open
  }
  return TCommonDialog::EvNotify(id, nm);
}

std::string TOpenSaveDialog::GetFilePath() const {
  char buf[MAX_PATH * 2] = {};
  ::SendMessageA(GetCommonDialogHandle(), CDM_GETFILEPATH, sizeof buf, (LPARAM)buf);
  return buf;
}

std::string TOpenSaveDialog::GetFolderPath() const {
  char buf[MAX_PATH * 2] = {};
  ::SendMessageA(GetCommonDialogHandle(), CDM_GETFOLDERPATH, sizeof buf, (LPARAM)buf);
  return buf;
}

void TOpenSaveDialog::SetControlText(int id, const char* text) {
  ::SendMessageA(GetCommonDialogHandle(), CDM_SETCONTROLTEXT, id, (LPARAM)text);
}

int TFileOpenDialog::DoExecute() {
  OPENFILENAMEA ofn;
  FillOfn(ofn);
  BOOL ok = ::GetOpenFileNameA(&ofn);
  TakeResult(ofn, ok);
  return ok ? IDOK : IDCANCEL;
}

int TFileSaveDialog::DoExecute() {
  OPENFILENAMEA ofn;
  FillOfn(ofn);
  BOOL ok = ::GetSaveFileNameA(&ofn);
  TakeResult(ofn, ok);
  return ok ? IDOK : IDCANCEL;
}

// ---- TPrintDialog::TData -------------------------------------------------------------

TPrintDialog::TData::TData()
    : Flags(PD_ALLPAGES), Error(0), FromPage(1), ToPage(1), MinPage(1), MaxPage(1), Copies(1),
      PageSetupFlags(0), HDevMode(nullptr), HDevNames(nullptr), HDc(nullptr) {}

TPrintDialog::TData::~TData() {
  // Two nulls make Adopt free whatever blocks are still held.
  SetBlocks(nullptr, nullptr);
  if (HDc) ::DeleteDC(HDc);
}

void TPrintDialog::TData::Lock() { ++lockCount_; }
void TPrintDialog::TData::Unlock() {
  if (lockCount_ > 0) --lockCount_;
}

// The blocks stay locked while the record holds them; the platform's dialogs get them
// unlocked and give back new ones (SetBlocks).
void TPrintDialog::TData::SetBlocks(HGLOBAL devMode, HGLOBAL devNames) {
  Release();
  Adopt(devMode, devNames);
}

void TPrintDialog::TData::Release() {
  devModeLock_.Unlock();
  devNamesLock_.Unlock();
}

// The old blocks are freed unless they are the new ones or the platform freed them.
void TPrintDialog::TData::Adopt(HGLOBAL devMode, HGLOBAL devNames) {
  if (HDevMode && HDevMode != devMode && ::GlobalFlags(HDevMode) != GMEM_INVALID_HANDLE)
    ::GlobalFree(HDevMode);
  if (HDevNames && HDevNames != devNames && ::GlobalFlags(HDevNames) != GMEM_INVALID_HANDLE)
    ::GlobalFree(HDevNames);
  HDevMode = devMode;
  HDevNames = devNames;
  // Locking again gives GetDevMode and GetDevNames their pointers. The blocks are movable, so a
  // pointer fetched before a Release must not be used after it.
  devModeLock_ = ScopedGlobalLock(HDevMode);
  devNamesLock_ = ScopedGlobalLock(HDevNames);
}

const char* TPrintDialog::TData::GetDriverName() const {
  const DEVNAMES* names = GetDevNames();
  return names ? reinterpret_cast<const char*>(names) + names->wDriverOffset : nullptr;
}
const char* TPrintDialog::TData::GetDeviceName() const {
  const DEVNAMES* names = GetDevNames();
  return names ? reinterpret_cast<const char*>(names) + names->wDeviceOffset : nullptr;
}
const char* TPrintDialog::TData::GetOutputName() const {
  const DEVNAMES* names = GetDevNames();
  return names ? reinterpret_cast<const char*>(names) + names->wOutputOffset : nullptr;
}

// Replaces the device mode and keeps the names. The copy is finished before Release, so devMode
// may point into the block held now, and a failed allocation leaves the record as it was.
void TPrintDialog::TData::SetDevMode(const DEVMODEA* devMode) {
  HGLOBAL block = nullptr;
  if (devMode) {
    size_t size = devMode->dmSize + devMode->dmDriverExtra;
    block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) throw TXOutOfMemory();
    std::memcpy(ScopedGlobalLock(block).Get(), devMode, size);
  }
  HGLOBAL names = HDevNames;
  Release();
  HDevNames = nullptr;  // kept: handed on below
  Adopt(block, names);
}

// Builds one block with the structure and the three strings behind it. With the 8-byte DEVNAMES,
// "winspool" (d1 = 9) and "LP" (d2 = 3), the driver name sits at 8, the device name at 17 and the
// output name at 20.
void TPrintDialog::TData::SetDevNames(const char* driver, const char* device, const char* output) {
  size_t d1 = std::strlen(driver) + 1, d2 = std::strlen(device) + 1, d3 = std::strlen(output) + 1;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + d1 + d2 + d3);
  if (!block) throw TXOutOfMemory();
  {
    ScopedGlobalLock lock(block);
    auto* dn = lock.As<DEVNAMES>();
    char* base = reinterpret_cast<char*>(dn);
    dn->wDriverOffset = sizeof(DEVNAMES);
    dn->wDeviceOffset = (WORD)(dn->wDriverOffset + d1);
    dn->wOutputOffset = (WORD)(dn->wDeviceOffset + d2);
    std::memcpy(base + dn->wDriverOffset, driver, d1);
    std::memcpy(base + dn->wDeviceOffset, device, d2);
    std::memcpy(base + dn->wOutputOffset, output, d3);
  }
  HGLOBAL mode = HDevMode;
  Release();
  HDevMode = nullptr;  // kept: handed on below
  Adopt(mode, block);
}

void TPrintDialog::TData::ClearDevMode() {
  HGLOBAL names = HDevNames;
  Release();
  HDevNames = nullptr;
  Adopt(nullptr, names);
}

void TPrintDialog::TData::ClearDevNames() {
  HGLOBAL mode = HDevMode;
  Release();
  HDevMode = nullptr;
  Adopt(mode, nullptr);
}

TPrintDC* TPrintDialog::TData::TransferPrintDC() {
  if (!HDc) return nullptr;
  HDC dc = HDc;
  // Cleared first, so the record's destructor no longer deletes the context and a second call
  // returns null.
  HDc = nullptr;
  return new TPrintDC(dc, true);
}

// ---- TPrintDialog --------------------------------------------------------------------

TPrintDialog::TPrintDialog(TWindow* parent, TData& data, TResId printTemplateId,
                           TResId setupTemplateId, const char* title, TModule* module)
    : TWindow(parent, nullptr, module), TCommonDialog(parent, title, module), Data(data),
      PrintTemplateId(printTemplateId), SetupTemplateId(setupTemplateId) {}

namespace {
// Runs PrintDlg with the record's blocks unlocked and takes the blocks it returns.
BOOL RunPrintDlg(PRINTDLGA& pd, TPrintDialog::TData& data) {
  // PrintDlg may reallocate or free the blocks, so they go in unlocked, and whatever handles it
  // leaves are adopted even after a cancel.
  data.Release();
  pd.hDevMode = data.HDevMode;
  pd.hDevNames = data.HDevNames;
  BOOL ok = ::PrintDlgA(&pd);
  data.Adopt(pd.hDevMode, pd.hDevNames);
  data.Error = ok ? 0 : ::CommDlgExtendedError();
  return ok;
}
}  // namespace

int TPrintDialog::DoExecute() {
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = Parent ? Parent->HWindow : nullptr;
  pd.Flags = Data.Flags | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
  pd.nFromPage = (WORD)Data.FromPage;
  pd.nToPage = (WORD)Data.ToPage;
  pd.nMinPage = (WORD)Data.MinPage;
  pd.nMaxPage = (WORD)Data.MaxPage;
  pd.nCopies = (WORD)Data.Copies;
  pd.hInstance = *GetModule();
  pd.lCustData = (LPARAM)static_cast<TWindow*>(this);
  pd.lpfnPrintHook = (LPPRINTHOOKPROC)StdHookProc;
  pd.lpfnSetupHook = (LPSETUPHOOKPROC)StdHookProc;
  if (!PrintTemplateId.IsNull()) {
    pd.Flags |= PD_ENABLEPRINTTEMPLATE;
    pd.lpPrintTemplateName = PrintTemplateId;
  }
  if (!SetupTemplateId.IsNull()) {
    pd.Flags |= PD_ENABLESETUPTEMPLATE;
    pd.lpSetupTemplateName = SetupTemplateId;
  }
  BOOL ok = RunPrintDlg(pd, Data);
  if (ok) {
    Data.Flags = pd.Flags & ~(PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_ENABLEPRINTTEMPLATE |
                              PD_ENABLESETUPTEMPLATE);
    Data.FromPage = pd.nFromPage;
    Data.ToPage = pd.nToPage;
    Data.Copies = pd.nCopies;
    // A context from an earlier run that was not handed over is deleted before being replaced.
    // pd.hDC stays null unless the flags asked for a context.
    if (Data.HDc) ::DeleteDC(Data.HDc);
    Data.HDc = pd.hDC;
  }
  return ok ? IDOK : IDCANCEL;
}

bool TPrintDialog::GetDefaultPrinter() {
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_RETURNDEFAULT;
  // PD_RETURNDEFAULT fails unless both handles are null. The old blocks are therefore gone even
  // when the call fails.
  Data.SetBlocks(nullptr, nullptr);
  return RunPrintDlg(pd, Data) != FALSE;
}

// ---- TChooseFontDialog -----------------------------------------------------------------

int TChooseFontDialog::DoExecute() {
  CHOOSEFONTA cf = {};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = Parent ? Parent->HWindow : nullptr;
  cf.hDC = Data.DC;
  // The chooser writes the font straight into the record, while size, colour and type are copied
  // back only on OK.
  cf.lpLogFont = &Data.LogFont;
  cf.iPointSize = Data.PointSize;
  cf.Flags = Data.Flags | CF_ENABLEHOOK;
  cf.rgbColors = Data.Color;
  cf.lCustData = (LPARAM)static_cast<TWindow*>(this);
  cf.lpfnHook = (LPCFHOOKPROC)StdHookProc;
  cf.nFontType = Data.FontType;
  cf.nSizeMin = Data.SizeMin;
  cf.nSizeMax = Data.SizeMax;
  const BOOL ok = ::ChooseFontA(&cf);
  Data.Error = ok ? 0 : ::CommDlgExtendedError();
  if (ok) {
    // In tenths of a point: 120 means 12 points.
    Data.PointSize = cf.iPointSize;
    Data.Color = cf.rgbColors;
    Data.FontType = cf.nFontType;
  }
  return ok ? IDOK : IDCANCEL;
}
