/*
 * Reaches the EPSON driver's EPSET32.DLL to read and change paper and print image matching
 * settings that the driver keeps in its DEVMODE. Create loads the library and resolves its
 * functions, and the other methods rely on that. Each operation opens a handle on the device's
 * current settings and changes them there; the device itself changes only when TakeDevMode copies
 * the DEVMODE back. A print DC takes over its handle and keeps a plain pointer to the
 * PrnEpsonInfo, which must therefore outlive it.
 */
#include "phx/printing/PrnEpson.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "phx/printing/PrnDevice.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "platform/classlib/TXOwl.h"

namespace {

enum : DWORD {
  kItemMode = 20,
  kItemPaperSize = 30,
  kItemPaper = 40,
  kItemPimSupport = 70,
  kItemPim = 201,
};

// The rows share paper id 257, so only sizeCode tells them apart.
struct RollPaper {
  int paperId, sizeCode;
  const char* name;
  const char* printSize;
  const char* sheetText;
};
constexpr RollPaper kRollPapers[] = {
    {257, 281, "ﾛｰﾙ紙(L版)", "L版", "89mm幅のﾛｰﾙ紙"},
    {257, 282, "ﾛｰﾙ紙(名刺)", "名刺", "89mm幅のﾛｰﾙ紙"},
    {257, 280, "ﾛｰﾙ紙(4x6版)", "4x6版", "100mm幅のﾛｰﾙ紙"},
    {257, 263, "ﾛｰﾙ紙(はがき)", "はがき", "100mm幅のﾛｰﾙ紙"},
};

// The layout getData_ fills for kItemPaperSize: sixteen 16-bit values, 32 bytes. Writing the same
// item uses another layout of four values, with the size code third instead of seventh.
struct PaperRecord {
  int16_t sheetWidth, sheetHeight, printableWidth, printableHeight, left, top, sizeCode;
  int16_t spare[9];
};

struct RangeRecord {
  int16_t count, elementSize;
  void* buffer;
};

// The library's handle for one operation, closed when it ends.
class Session {
 public:
  Session(PrnEpsonInfo& info, HANDLE handle) : info_(info), handle_(handle) {}
  ~Session() {
    if (handle_) info_.close(handle_);
  }
  HANDLE Get() const { return handle_; }
  // Hands the handle to a new owner; the destructor then finds null and closes nothing.
  HANDLE Release() {
    HANDLE h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  PrnEpsonInfo& info_;
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<PrnEpsonInfo> PrnEpsonInfo::Create(const PrnDevInfo& device) {
  if (!device.IsValid()) return nullptr;
  std::string folder;
  try {
    // PrnPrinter raises an error when the printer cannot be opened; the catch below turns that
    // into a null result.
    PrnPrinter printer(device.Names());
    DRIVER_INFO_2A* driver = printer.GetDriverInfo();
    if (!driver) return nullptr;
    if (driver->pDriverPath) folder = driver->pDriverPath;
    std::free(driver);
  } catch (...) {
    return nullptr;
  }
  // The search knows double-byte text because the second byte of a Shift-JIS character can equal a
  // backslash; a plain search could cut the folder inside a character.
  const size_t slash = sjis::LastIndexOfAny(folder.c_str(), "\\/");
  if (slash == std::string::npos) return nullptr;
  // Only from the driver's own folder, by full path: no search order reaches elsewhere.
  const std::string path = folder.substr(0, slash + 1) + "EPSET32.DLL";
  ScopedModule loaded(::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!loaded) return nullptr;
  HMODULE library = loaded.Get();
  std::unique_ptr<PrnEpsonInfo> info(new PrnEpsonInfo());
  // The module moves into info before the lookups, so an early return unloads it together with
  // info.
  info->library_ = std::move(loaded);
  auto find = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::GetProcAddress(library, name));
    return fn != nullptr;
  };
  // A single missing function rejects the library, which is why later calls use the pointers
  // without checking them.
  if (!find(info->open_, "EPDM_Open") || !find(info->close, "EPDM_Close") || !find(info->getData_, "EPDM_GetData") ||
      !find(info->setData_, "EPDM_SetData") || !find(info->getRange_, "EPDM_GetRange") ||
      !find(info->getDevMode_, "EPDM_GetDevMode") || !find(info->createDC_, "EPDM_CreateDC") ||
      !find(info->deleteDC, "EPDM_DeleteDC"))
    return nullptr;
  return info;
}

PrnEpsonInfo::~PrnEpsonInfo() = default;

HANDLE PrnEpsonInfo::Open(const PrnDevInfo& device) {
  if (!device.IsValid()) return nullptr;
  HANDLE handle = nullptr;
  if (open_(device.Device(), device.Port(), 2, device.Mode(), &handle) != 0) return nullptr;
  return handle;
}

bool PrnEpsonInfo::SetPaper(HANDLE handle, const EpsonPaperSettings& s) {
  const int16_t mode = static_cast<int16_t>(s.mode), paper = static_cast<int16_t>(s.paperId);
  // Width and height count only for the user size 256: with code 256, 1000 by 1500 goes out as
  // {1000, 1500, 256, 0}, while code 281 goes out as {0, 0, 281, 0}.
  const bool user = s.sizeCode == 256;
  const int16_t size[4] = {static_cast<int16_t>(user ? s.width : 0), static_cast<int16_t>(user ? s.height : 0),
                           static_cast<int16_t>(s.sizeCode), 0};
  return setData_(handle, kItemMode, &mode) == 0 && setData_(handle, kItemPaper, &paper) == 0 &&
         setData_(handle, kItemPaperSize, size) == 0;
}

bool PrnEpsonInfo::TakeDevMode(HANDLE handle, PrnDevInfo& device) {
  // A null buffer asks only for the size in bytes.
  const DWORD needed = getDevMode_(handle, nullptr);
  // The lower bound leaves out the last eight DWORDs of DEVMODEA, so 156 - 32 = 124 bytes is the
  // least accepted, which admits shorter, older layouts; the upper bound is 1 MiB.
  if (needed < sizeof(DEVMODEA) - sizeof(DWORD) * 8 || needed > (1u << 20)) return false;
  ScopedGlobal block(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, needed));
  if (!block) return false;
  DWORD written = 0;
  // The lock lives only within this if statement, so the block is unlocked again before the device
  // adopts it.
  if (ScopedGlobalLock lock(block.Get()); lock) written = getDevMode_(handle, lock.Get());
  if (written == 0) return false;
  try {
    // The device record keeps the block from here on.
    device.ReplaceDevMode(block.Get(), true);
    // Must follow the adoption: without it, the block would be freed here while the device still
    // holds it.
    block.Release();
  } catch (...) {
    return false;
  }
  return true;
}

bool PrnEpsonInfo::GetPaperSettings(const PrnDevInfo& device, EpsonPaperSettings& out) {
  Session s(*this, Open(device));
  if (!s.Get()) return false;
  int16_t mode = 0;
  // Unsigned, so an id above 32767 comes back positive although SetPaper writes it through
  // int16_t.
  uint16_t paper = 0;
  PaperRecord record{};
  if (getData_(s.Get(), kItemMode, &mode) != 0 || getData_(s.Get(), kItemPaper, &paper) != 0 ||
      getData_(s.Get(), kItemPaperSize, &record) != 0)
    return false;
  out = EpsonPaperSettings{mode, paper, record.sizeCode, record.sheetWidth, record.sheetHeight};
  return true;
}

bool PrnEpsonInfo::SetPaperSettings(PrnDevInfo& device, const EpsonPaperSettings& settings) {
  Session s(*this, Open(device));
  return s.Get() && SetPaper(s.Get(), settings) && TakeDevMode(s.Get(), device);
}

TPrintDC* PrnEpsonInfo::CreatePrintDC(const PrnDevInfo& device, const EpsonPaperSettings& settings) {
  Session s(*this, Open(device));
  HDC dc = s.Get() && SetPaper(s.Get(), settings) ? createDC_(s.Get()) : nullptr;
  if (!dc) throw TXOwl(IDS_EPSON_NO_ROLL_PAPER);
  // The DC now closes the handle, so the session must give it up or it would be closed on return.
  return new PrnEpsonPrintDC(dc, this, s.Release());
}

bool PrnEpsonInfo::CheckPrintImageMatching(const PrnDevInfo& device, UINT& message) {
  Session s(*this, Open(device));
  if (!s.Get()) {
    message = IDS_EPSON_NO_PIM;
    return false;
  }
  // Set ahead of the checks and left in place on success, so message means something only when the
  // result is false.
  message = IDS_EPSON_PIM_UNUSABLE;
  int16_t support[4] = {};
  if (getData_(s.Get(), kItemPimSupport, support) != 0 || support[0] != 1 || support[3] != 2) return false;
  // The first call, with a null buffer, yields count and element size; the second fills the buffer
  // sized from them.
  RangeRecord range{};
  if (getRange_(s.Get(), kItemPim, &range) != 0 || range.count < 1 || range.elementSize < 1) return false;
  std::vector<uint8_t> buffer(static_cast<size_t>(range.count) * static_cast<size_t>(range.elementSize));
  range.buffer = buffer.data();
  const int16_t count = range.count, size = range.elementSize;
  if (getRange_(s.Get(), kItemPim, &range) != 0) return false;
  // The library may not grow what it was given room for.
  const int n = std::min<int>(count, range.count);
  // Compares the first byte of each element: with size 2, element 3 is looked up at byte 6.
  for (int i = 0; i < n; ++i)
    if (buffer[static_cast<size_t>(i) * static_cast<size_t>(size)] == 6) return true;
  return false;
}

bool PrnEpsonInfo::SetPrintImageMatching(PrnDevInfo& device, int setting) {
  Session s(*this, Open(device));
  const int16_t value = static_cast<int16_t>(setting);
  return s.Get() && setData_(s.Get(), kItemPim, &value) == 0 && TakeDevMode(s.Get(), device);
}

std::vector<std::string> PrnEpsonInfo::RollPaperDefinitions(const PrnDevInfo& device) {
  std::vector<std::string> definitions;
  Session s(*this, Open(device));
  if (!s.Get()) return definitions;
  const int16_t mode = 1;
  if (setData_(s.Get(), kItemMode, &mode) != 0) return definitions;
  // The size is read back after each selection, so the figures come from the driver. A paper it
  // refuses is skipped, and the list may be short or empty.
  for (const RollPaper& p : kRollPapers) {
    const int16_t paper = static_cast<int16_t>(p.paperId);
    const int16_t size[4] = {0, 0, static_cast<int16_t>(p.sizeCode), 0};
    PaperRecord r{};
    if (setData_(s.Get(), kItemPaper, &paper) != 0 || setData_(s.Get(), kItemPaperSize, size) != 0 ||
        getData_(s.Get(), kItemPaperSize, &r) != 0)
      continue;
    char text[512];
    // Sheet width and height go in as read, while the offsets and printable size are multiplied by
    // ten: a left of 30 is written as 300.
    std::snprintf(text, sizeof text, "エプソン,%s,0,%d,%d,%d,%d,%s,1,1,%d,%d,0,0,3,%s,%d,%d", p.name, r.sheetWidth,
                  r.sheetHeight, r.left * 10, r.top * 10, p.printSize, r.printableWidth * 10, r.printableHeight * 10,
                  p.sheetText, p.paperId, p.sizeCode);
    definitions.push_back(text);
  }
  return definitions;
}

PrnEpsonPrintDC::PrnEpsonPrintDC(HDC dc, PrnEpsonInfo* info, HANDLE handle)
    : TPrintDC(dc, false), info_(info), handle_(handle) {}

PrnEpsonPrintDC::~PrnEpsonPrintDC() {
  // The library needs the open handle to delete its DC, so the handle is closed last.
  info_->deleteDC(handle_, GetHDC());
  info_->close(handle_);
}
