/*
 * Holds the chosen printer as a pair of global memory blocks, DEVNAMES for its identity and
 * DEVMODE for its settings, and keeps both locked while they are in use. PrnDevInfo fills them
 * from the default printer, a copy or the system dialogs, and each change of paper or copies goes
 * through the driver, which may adjust it. PrnDefaultPrinter notices when the system's default
 * changes and rebuilds a PrnDevInfo on request. PrnPapers lists the driver's papers once for each
 * orientation and matches sizes against them.
 */
#include "phx/printing/PrnDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "phx/printing/PrnPrintout.h"
#include "platform/Sjis.h"
#include "platform/classlib/TPrinter.h"
#include "platform/classlib/TXOwl.h"

namespace {

// The first PrnDefaultPrinter constructed, not owned here; its destructor resets the pointer.
PrnDefaultPrinter* gDefaultPrinter = nullptr;

// Returns an unlocked copy that the caller must free, or null for a null block or failed
// allocation.
HGLOBAL DuplicateGlobal(HGLOBAL block) {
  if (!block) return nullptr;
  const SIZE_T size = ::GlobalSize(block);
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!copy) return nullptr;
  {
    ScopedGlobalLock from(block);
    ScopedGlobalLock to(copy);
    if (from && to) std::memcpy(to.Get(), from.Get(), size);
  }
  return copy;
}

// DEVNAMES offsets count from the start of the structure itself.
const char* NameAt(const DEVNAMES* names, WORD offset) { return reinterpret_cast<const char*>(names) + offset; }

// Case-insensitive comparison of two texts in the user's code page.
bool SameText(const char* a, const char* b) { return ::lstrcmpiA(a, b) == 0; }

}  // namespace

// ---- PrnPrinter --------------------------------------------------------------------------

PrnPrinter::PrnPrinter(const DEVNAMES* names) : device_(NameAt(names, names->wDeviceOffset)) {
  // The device name points into the caller's DEVNAMES, so that block must stay locked and in place
  // as long as this object lives. A throw here skips the destructor, and there is no handle to
  // close.
  if (!::OpenPrinterA(const_cast<char*>(device_), &handle_, nullptr)) {
    handle_ = nullptr;
    throw TXPrinter(IDS_PRN_PRINTER_ERROR);
  }
}

PrnPrinter::~PrnPrinter() {
  if (handle_) ::ClosePrinter(handle_);
}

// With no buffers and mode 0 the call returns the size the driver's DEVMODE needs; with buffers it
// returns IDOK on success.
LONG PrnPrinter::DocumentProperties(DEVMODEA* out, DEVMODEA* in, DWORD mode, HWND owner) {
  return ::DocumentPropertiesA(owner, handle_, const_cast<char*>(device_), out, in, mode);
}

// Asks for the size with a one-byte probe, then fetches the data. The caller must release the
// result with std::free; null means the driver gave nothing.
DRIVER_INFO_2A* PrnPrinter::GetDriverInfo() {
  BYTE probe[1];
  DWORD needed = 0;
  ::GetPrinterDriverA(handle_, nullptr, 2, probe, 1, &needed);
  if (needed == 0) return nullptr;
  auto* info = static_cast<DRIVER_INFO_2A*>(std::calloc(1, needed));
  if (!info) return nullptr;
  if (!::GetPrinterDriverA(handle_, nullptr, 2, reinterpret_cast<BYTE*>(info), needed, &needed)) {
    std::free(info);
    return nullptr;
  }
  return info;
}

// ---- PrnDevInfo --------------------------------------------------------------------------

PrnDevInfo::PrnDevInfo(const PrnDevInfo& other) { *this = other; }

PrnDevInfo::PrnDevInfo(const DEVNAMES* names) {
  MakeDevNames(NameAt(names, names->wDeviceOffset), NameAt(names, names->wDriverOffset),
               NameAt(names, names->wOutputOffset));
  MakeDevMode();
}

// Both copies are made before anything of the old state is dropped, so running out of memory
// leaves this object unchanged. Copying from an invalid object clears this one.
PrnDevInfo& PrnDevInfo::operator=(const PrnDevInfo& other) {
  if (this == &other) return *this;
  if (!other.IsValid()) {
    Clear();
    return *this;
  }
  ScopedGlobal names(DuplicateGlobal(other.devNames_.Get()));
  ScopedGlobal mode(DuplicateGlobal(other.devMode_.Get()));
  if (!names || !mode) throw TXOutOfMemory();
  Clear();
  devNames_ = std::move(names);
  devMode_ = std::move(mode);
  LockBlocks();
  return *this;
}

// The locks are held for as long as the blocks are, which keeps the text pointers from Driver(),
// Device() and Port() valid until the next change.
void PrnDevInfo::LockBlocks() {
  namesLock_ = ScopedGlobalLock(devNames_.Get());
  modeLock_ = ScopedGlobalLock(devMode_.Get());
}

// The locks are released first, as they refer to the blocks freed below.
void PrnDevInfo::Clear() {
  namesLock_.Unlock();
  modeLock_.Unlock();
  devNames_.Reset();
  devMode_.Reset();
}

const char* PrnDevInfo::Driver() const { return Names() ? NameAt(Names(), Names()->wDriverOffset) : ""; }
const char* PrnDevInfo::Device() const { return Names() ? NameAt(Names(), Names()->wDeviceOffset) : ""; }
const char* PrnDevInfo::Port() const { return Names() ? NameAt(Names(), Names()->wOutputOffset) : ""; }

// Splits "device,driver,port" as the system stores its default printer. Empty parts are skipped,
// so ",,," yields none and returns false. The outputs are written only when all three parts were
// found, and anything after the third is ignored.
bool SplitDeviceValue(const char* value, std::string& device, std::string& driver, std::string& port) {
  std::string parts[3];
  int n = 0;
  const char* p = value;
  while (*p && n < 3) {
    if (*p == ',') {
      ++p;
      continue;
    }
    const char* start = p;
    while (*p && *p != ',') p = sjis::Next(p);
    parts[n++].assign(start, static_cast<size_t>(p - start));
  }
  if (n < 3) return false;
  device = parts[0];
  driver = parts[1];
  port = parts[2];
  return true;
}

// Packs the three names behind the header in the order driver, device, port. The caller owns the
// unlocked block.
HGLOBAL BuildDevNames(const char* device, const char* driver, const char* port) {
  const size_t nDriver = std::strlen(driver), nDevice = std::strlen(device), nPort = std::strlen(port);
  // Eight bytes for the four WORDs of the header plus three terminators make 11; the zeroed memory
  // supplies the terminators.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 11 + nDriver + nDevice + nPort);
  if (!block) return nullptr;
  ScopedGlobalLock lock(block);
  auto* names = lock.As<DEVNAMES>();
  char* base = reinterpret_cast<char*>(names);
  // For driver "winspool", device "Laser" and port "LPT1:" the offsets are 8, 17 and 23 in a block
  // of 29 bytes.
  names->wDriverOffset = 8;
  names->wDeviceOffset = static_cast<WORD>(8 + nDriver + 1);
  names->wOutputOffset = static_cast<WORD>(names->wDeviceOffset + nDevice + 1);
  names->wDefault = 0;
  std::memcpy(base + names->wDriverOffset, driver, nDriver);
  std::memcpy(base + names->wDeviceOffset, device, nDevice);
  std::memcpy(base + names->wOutputOffset, port, nPort);
  return block;
}

// Takes the system's default printer only when none is set, so a printer already chosen is kept.
// Throws when the system has no default.
void PrnDevInfo::EnsurePrinter() {
  if (IsValid()) return;
  char value[1024] = {};
  ::GetProfileStringA("windows", "device", ",,,", value, sizeof value);
  std::string device, driver, port;
  if (!SplitDeviceValue(value, device, driver, port)) {
    Clear();
    throw TXPrinter(IDS_PRN_NO_DEFAULT_PRINTER);
  }
  MakeDevNames(device.c_str(), driver.c_str(), port.c_str());
  MakeDevMode();
}

// The new block is complete before the old ones are dropped, so the arguments may point into the
// current names. Clear() also drops the settings, and MakeDevMode must follow.
void PrnDevInfo::MakeDevNames(const char* device, const char* driver, const char* port) {
  ScopedGlobal block(BuildDevNames(device, driver, port));
  if (!block) throw TXOutOfMemory();
  Clear();
  devNames_ = std::move(block);
  namesLock_ = ScopedGlobalLock(devNames_.Get());
}

// Fetches the driver's default settings for the printer in the names block. Any failure clears
// both blocks, so that names without settings never remain.
void PrnDevInfo::MakeDevMode() {
  try {
    PrnPrinter printer(Names());
    // The size has to come from the driver, because its private data follows the public DEVMODE.
    const LONG size = printer.DocumentProperties(nullptr, nullptr, 0);
    if (size <= 0) throw TXPrinter(IDS_PRN_PRINTER_ERROR);
    ScopedGlobal block(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size)));
    if (!block) throw TXOutOfMemory();
    modeLock_.Unlock();
    devMode_ = std::move(block);
    modeLock_ = ScopedGlobalLock(devMode_.Get());
    if (printer.DocumentProperties(Mode(), nullptr, DM_OUT_BUFFER) != IDOK) throw TXPrinter(IDS_PRN_PRINTER_ERROR);
  } catch (...) {
    Clear();
    throw;
  }
}

// With adopt the block becomes this object's property; otherwise it is duplicated and stays the
// caller's. The old settings are given up only once the new block is in hand.
void PrnDevInfo::ReplaceDevMode(HGLOBAL block, bool adopt) {
  if (!IsValid()) return;
  HGLOBAL mine = adopt ? block : DuplicateGlobal(block);
  if (!mine) throw TXOutOfMemory();
  modeLock_.Unlock();
  devMode_.Reset(mine);
  modeLock_ = ScopedGlobalLock(devMode_.Get());
}

// The driver reads the settings and writes its merged version back over them, so values read
// afterwards can differ from those just set.
bool PrnDevInfo::Validate() {
  PrnPrinter printer(Names());
  return printer.DocumentProperties(Mode(), Mode(), DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK;
}

// Sizes are in 0.1 mm and describe the upright sheet whatever the orientation. Returns whether the
// driver accepted the result.
bool PrnDevInfo::SetPaper(int orientation, int code, int paperWidth, int paperLength) {
  if (!IsValid()) return false;
  DEVMODEA& m = *Mode();
  m.dmOrientation = static_cast<short>(orientation);
  m.dmPaperSize = static_cast<short>(code);
  m.dmPaperLength = static_cast<short>(paperLength);
  m.dmPaperWidth = static_cast<short>(paperWidth);
  // The dmFields bits tell the driver which members count. A known code stands alone, a
  // user-defined one needs its size as well, and code 0 means the size alone decides.
  if (code != 0) {
    m.dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
    if (code == DMPAPER_USER)
      m.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    else
      m.dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
  } else {
    m.dmFields |= DM_ORIENTATION | DM_PAPERLENGTH | DM_PAPERWIDTH;
    m.dmFields &= ~DM_PAPERSIZE;
  }
  // A form name left over from earlier settings could contradict the paper just set.
  m.dmFields &= ~DM_FORMNAME;
  return Validate();
}

// A page across has its sides exchanged, and they are turned back here: A4 across, 2970 by 2100,
// is passed as width 2100 and length 2970.
bool PrnDevInfo::SetPaperFromPrintout(const PrnPrintout& p) {
  if (p.Orientation() == DMORIENT_LANDSCAPE)
    return SetPaper(p.Orientation(), p.PaperCode(), p.PageHeight(), p.PageWidth());
  return SetPaper(p.Orientation(), p.PaperCode(), p.PageWidth(), p.PageHeight());
}

// List entries hold the page as it is seen, so those across are turned back like a printout's
// page. An index outside the list changes nothing.
bool PrnDevInfo::SetPaperFromList(const PrnPapers& papers, int i) {
  if (i < 0 || i >= papers.Count()) return false;
  const PrnPaperEntry& e = papers.Entry(i);
  if (e.orientation == DMORIENT_LANDSCAPE) return SetPaper(e.orientation, e.paperCode, e.height, e.width);
  return SetPaper(e.orientation, e.paperCode, e.width, e.height);
}

// Each value is written only if the driver's settings mark that field as present.
bool PrnDevInfo::SetCopies(int copies, bool collate) {
  if (!IsValid()) return false;
  DEVMODEA& m = *Mode();
  if (m.dmFields & DM_COPIES) m.dmCopies = static_cast<short>(copies);
  if (m.dmFields & DM_COLLATE) m.dmCollate = collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  return Validate();
}

// Lets the user pick a printer and its settings, starting from the default one if none is set.
// False means the dialog was cancelled or failed, and the current printer is then untouched
// because the dialog worked on copies.
bool PrnDevInfo::RunSetupDialog(HWND owner) {
  EnsurePrinter();
  if (!IsValid()) return false;
  PRINTDLGA pd{};
  // The structure's own size: the packed 66-byte form is refused by 64-bit systems.
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  // The dialog may free the blocks and hand back others: the owners follow what it returns.
  ScopedGlobal mode(DuplicateGlobal(devMode_.Get()));
  ScopedGlobal names(DuplicateGlobal(devNames_.Get()));
  if (!mode || !names) throw TXOutOfMemory();
  // Ownership passes to the dialog for the call and is taken back from the structure right after
  // it, before the result is looked at, so the blocks are freed on a cancel too.
  pd.hDevMode = mode.Release();
  pd.hDevNames = names.Release();
  pd.Flags = PD_PRINTSETUP | PD_ENABLESETUPTEMPLATE | PD_NOPAGENUMS | PD_NOSELECTION;
  pd.hInstance = ::GetModuleHandleA(nullptr);
  pd.lpSetupTemplateName = MAKEINTRESOURCEA(17100);
  const BOOL chosen = ::PrintDlgA(&pd);
  mode.Reset(pd.hDevMode);
  names.Reset(pd.hDevNames);
  if (!chosen) return false;
  // The old blocks must be unlocked before the new ones move in, and the new ones are locked again
  // below.
  Clear();
  devNames_ = std::move(names);
  devMode_ = std::move(mode);
  LockBlocks();
  return true;
}

// The driver's own dialog edits the settings in place; false when it is cancelled or no printer is
// set.
bool PrnDevInfo::RunPropertiesDialog(HWND owner) {
  if (!IsValid()) return false;
  PrnPrinter printer(Names());
  return printer.DocumentProperties(Mode(), Mode(), DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER, owner) ==
         IDOK;
}

// The caller owns the new device context.
TPrintDC* PrnDevInfo::CreatePrintDC() const {
  if (!IsValid()) throw TXPrinter(IDS_PRN_PRINTER_ERROR);
  return new TPrintDC(Driver(), Device(), Port(), Mode());
}

// Works out the strips the printer cannot reach, in whole millimetres. Any failure gives default
// margins instead of an exception.
PrnMargins PrnDevInfo::GetMinMargins() const {
  PrnMargins m;
  try {
    std::unique_ptr<TPrintDC> dc(CreatePrintDC());
    if (!dc->IsValid()) return m;
    const double offX = dc->GetDeviceCaps(PHYSICALOFFSETX), offY = dc->GetDeviceCaps(PHYSICALOFFSETY);
    const double physW = dc->GetDeviceCaps(PHYSICALWIDTH), physH = dc->GetDeviceCaps(PHYSICALHEIGHT);
    const double horz = dc->GetDeviceCaps(HORZRES), vert = dc->GetDeviceCaps(VERTRES);
    const double dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    if (dpiX <= 0 || dpiY <= 0) return m;
    // Pixels to millimetres, rounded up so that the margin never falls inside the unprintable
    // strip: 100 pixels at 600 dpi are 4.23 mm and give 5.
    m.top = static_cast<int>(std::ceil(offY / dpiY * 25.4));
    // What remains of the physical sheet after the printable area and the leading offset is the
    // strip on the far side.
    m.bottom = static_cast<int>(std::ceil((physH - vert - offY) / dpiY * 25.4));
    m.left = static_cast<int>(std::ceil(offX / dpiX * 25.4));
    m.right = static_cast<int>(std::ceil((physW - horz - offX) / dpiX * 25.4));
  } catch (...) {
    return PrnMargins();
  }
  return m;
}

// A null output asks only for the number of entries; -1 stands for failure, here also when no
// printer is set.
int PrnDevInfo::DeviceCapabilities(WORD capability, char* output) const {
  if (!IsValid()) return -1;
  return ::DeviceCapabilitiesA(Device(), Port(), capability, output, Mode());
}

// ---- PrnDefaultPrinter -------------------------------------------------------------------

PrnDefaultPrinter::PrnDefaultPrinter() : stored_(ReadDefault()) {
  // Only the first instance is registered; later ones work but are not returned by Instance().
  if (!gDefaultPrinter) gDefaultPrinter = this;
}

PrnDefaultPrinter::~PrnDefaultPrinter() {
  if (gDefaultPrinter == this) gDefaultPrinter = nullptr;
}

PrnDefaultPrinter* PrnDefaultPrinter::Instance() { return gDefaultPrinter; }

// Null when the system has no default printer; otherwise a block the caller owns.
HGLOBAL PrnDefaultPrinter::ReadDefault() {
  char value[1024] = {};
  ::GetProfileStringA("windows", "device", ",,,", value, sizeof value);
  std::string device, driver, port;
  if (!SplitDeviceValue(value, device, driver, port)) return nullptr;
  return BuildDevNames(device.c_str(), driver.c_str(), port.c_str());
}

// Compares driver and device but not the port, so a printer moved to another port still counts as
// the same.
bool PrnDefaultPrinter::IsSamePrinter(HGLOBAL block) const {
  if (!stored_ || !block) return false;
  ScopedGlobalLock lockA(stored_.Get());
  ScopedGlobalLock lockB(block);
  auto* a = lockA.As<DEVNAMES>();
  auto* b = lockB.As<DEVNAMES>();
  return a && b && SameText(NameAt(a, a->wDriverOffset), NameAt(b, b->wDriverOffset)) &&
         SameText(NameAt(a, a->wDeviceOffset), NameAt(b, b->wDeviceOffset));
}

// Ignores changes to other sections; a null section is treated as possibly ours. If no default can
// be read, the last known one stays.
void PrnDefaultPrinter::OnSettingChange(const char* section) {
  if (section && !SameText(section, "windows")) return;
  ScopedGlobal fresh(ReadDefault());
  if (!fresh) return;
  // Compared before stored_ is replaced. The mark stays set until UpdateDevInfo uses it, even if
  // the default changes back in between.
  if (!IsSamePrinter(fresh.Get())) changed_ = true;
  stored_ = std::move(fresh);
}

// Replaces the given printer, with all its settings, by the new default, once for each change
// noticed.
void PrnDefaultPrinter::UpdateDevInfo(PrnDevInfo& devInfo) {
  if (!stored_ || !changed_) return;
  {
    ScopedGlobalLock names(stored_.Get());
    devInfo = PrnDevInfo(names.As<DEVNAMES>());
  }
  // Reached only when the rebuild succeeded; after an exception the change is still pending for
  // the next call.
  changed_ = false;
}

// ---- PrnPapers ---------------------------------------------------------------------------

PrnPapers::PrnPapers(const PrnDevInfo* devInfo, bool sort) : devInfo_(devInfo) {
  PrnDevInfo copy(*devInfo);
  // Names, codes and sizes come as three separate arrays paired by index, so their counts must
  // agree or no pairing could be trusted.
  const int nNames = copy.DeviceCapabilities(DC_PAPERNAMES, nullptr);
  const int nCodes = copy.DeviceCapabilities(DC_PAPERS, nullptr);
  const int nSizes = copy.DeviceCapabilities(DC_PAPERSIZE, nullptr);
  if (nNames <= 0 || nNames != nCodes || nNames != nSizes) throw TXPrinter(IDS_PRN_PRINTER_ERROR);
  const int n = nNames;
  // The driver writes each name into a fixed field of 64 bytes.
  std::vector<char> names(static_cast<size_t>(n) * 64 + 64);
  std::vector<WORD> codes(static_cast<size_t>(n) + 1);
  std::vector<POINT> sizes(static_cast<size_t>(n) + 1);
  if (copy.DeviceCapabilities(DC_PAPERNAMES, names.data()) != n ||
      copy.DeviceCapabilities(DC_PAPERS, reinterpret_cast<char*>(codes.data())) != n ||
      copy.DeviceCapabilities(DC_PAPERSIZE, reinterpret_cast<char*>(sizes.data())) != n)
    throw TXPrinter(IDS_PRN_PRINTER_ERROR);
  orientable_ = (copy.Mode()->dmFields & DM_ORIENTATION) != 0;
  for (int i = 0; i < n; ++i) {
    PrnPaperEntry e;
    // A name that fills its field has no terminator, so the last byte is not copied.
    std::memcpy(e.name, &names[static_cast<size_t>(i) * 64], 63);
    e.orientation = 1;
    e.paperCode = codes[static_cast<size_t>(i)];
    e.width = sizes[static_cast<size_t>(i)].x;
    e.height = sizes[static_cast<size_t>(i)].y;
    entries_.push_back(e);
    // A printer that can turn the page gets a second entry for each paper with the sides
    // exchanged: 2100 by 2970 is followed by 2970 by 2100.
    if (orientable_) {
      e.orientation = 2;
      std::swap(e.width, e.height);
      entries_.push_back(e);
    }
  }
  if (sort)
    std::stable_sort(entries_.begin(), entries_.end(), [](const PrnPaperEntry& a, const PrnPaperEntry& b) {
      const int byName = ::lstrcmpA(a.name, b.name);
      if (byName != 0) return byName < 0;
      return a.orientation < b.orientation;
    });
  // Asks the driver afresh, so the default entry reflects the printer's own defaults and not the
  // settings currently in devInfo.
  PrnDevInfo defaults(devInfo->Names());
  const DEVMODEA& m = *defaults.Mode();
  const int orientation = (m.dmFields & DM_ORIENTATION) ? m.dmOrientation : 1;
  const int code = (m.dmFields & DM_PAPERSIZE) ? m.dmPaperSize : 0;
  const int width = (m.dmFields & DM_PAPERWIDTH) ? m.dmPaperWidth : 0;
  const int length = (m.dmFields & DM_PAPERLENGTH) ? m.dmPaperLength : 0;
  // Falls back to the first entry when the default paper is not in the list.
  defaultIndex_ = std::max(0, Find(orientation, code, width, length, false));
}

PrnPapers::PrnPapers(const PrnDevInfo* devInfo, std::vector<PrnPaperEntry> entries, bool orientable, int defaultIndex)
    : devInfo_(devInfo), orientable_(orientable), entries_(std::move(entries)), defaultIndex_(defaultIndex) {}

// Measures on first request and remembers the result in the entry, with flag bit 0 marking it as
// done, because each measurement opens a printer context. devInfo_ is borrowed and must outlive
// the list.
PrnMargins PrnPapers::GetMinMargins(int index) {
  if (index < 0 || index >= Count()) return PrnMargins();
  PrnPaperEntry& e = entries_[static_cast<size_t>(index)];
  if (!(e.flags & 1) && devInfo_ && devInfo_->IsValid()) {
    // The paper is set on a copy, so asking for margins leaves the user's settings alone.
    PrnDevInfo copy(*devInfo_);
    copy.SetPaperFromList(*this, index);
    e.minMargins = copy.GetMinMargins();
    e.flags |= 1;
  }
  return e.minMargins;
}

// Codes 0 and DMPAPER_USER do not identify a size, so they are never matched by code.
int PrnPapers::FindByCode(int orientation, int code) const {
  if (code == 0 || code == DMPAPER_USER) return -1;
  for (int i = 0; i < Count(); ++i)
    if (entries_[i].orientation == orientation && entries_[i].paperCode == code) return i;
  return -1;
}

// Prefers an exact size, then the closest standard paper within 5 mm on each side. A request for
// 2090 by 2960 finds A4 with a difference of 20; on equal differences the earlier entry wins.
int PrnPapers::FindNearest(int orientation, int width, int height) const {
  for (int i = 0; i < Count(); ++i)
    if (entries_[i].orientation == orientation && entries_[i].width == width && entries_[i].height == height) return i;
  int best = -1, bestSum = 0;
  for (int i = 0; i < Count(); ++i) {
    const PrnPaperEntry& e = entries_[i];
    if (e.orientation != orientation || e.paperCode == 0 || e.paperCode == DMPAPER_USER) continue;
    const int dw = std::abs(e.width - width), dh = std::abs(e.height - height);
    if (dw > 50 || dh > 50) continue;
    if (best < 0 || dw + dh < bestSum) {
      best = i;
      bestSum = dw + dh;
    }
  }
  return best;
}

// The loose search tries the code first and then the nearest size. The strict one lets the code
// decide what must agree: size alone for 0, code and size for a user-defined paper, otherwise the
// code alone. Returns -1 without a match.
int PrnPapers::Find(int orientation, int code, int width, int height, bool loose) const {
  if (loose) {
    const int byCode = FindByCode(orientation, code);
    return byCode >= 0 ? byCode : FindNearest(orientation, width, height);
  }
  for (int i = 0; i < Count(); ++i) {
    const PrnPaperEntry& e = entries_[i];
    if (e.orientation != orientation) continue;
    if (code == 0) {
      if (e.width == width && e.height == height) return i;
    } else if (code == DMPAPER_USER) {
      if (e.paperCode == DMPAPER_USER && e.width == width && e.height == height) return i;
    } else if (e.paperCode == code) {
      return i;
    }
  }
  return -1;
}

// DEVMODE gives the sheet upright while the entries give the page as seen, so the sides are
// exchanged for a page across. The printer must be set, as its settings are read unchecked.
int PrnPapers::FindForDevMode(const PrnDevInfo& devInfo, bool loose) const {
  const DEVMODEA& m = *devInfo.Mode();
  if (m.dmOrientation == DMORIENT_LANDSCAPE)
    return Find(m.dmOrientation, m.dmPaperSize, m.dmPaperLength, m.dmPaperWidth, loose);
  return Find(m.dmOrientation, m.dmPaperSize, m.dmPaperWidth, m.dmPaperLength, loose);
}

// A printout already reports its page as seen, so no exchange is needed here.
int PrnPapers::FindForPrintout(const PrnPrintout& p, bool loose) const {
  return Find(p.Orientation(), p.PaperCode(), p.PageWidth(), p.PageHeight(), loose);
}
