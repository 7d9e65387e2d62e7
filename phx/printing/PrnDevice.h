// The printer and paper layer every printout prints through: which printer (a DEVNAMES
// block: driver, device, port) and how it is set (its DEVMODE, private part included).
//
// PrnDevInfo holds one such pair and owns both movable blocks (deep copies). PrnPrinter is
// an open printer handle for one driver call. PrnDefaultPrinter watches the system default
// printer for the whole run: a change reaches the next print, not the one under way.
// PrnPapers lists the papers a printer offers, one entry per paper and orientation.
//
// Units: paper sizes in 0.1 mm, margins in whole millimetres, orientation 1 portrait and
// 2 landscape, paper codes as DEVMODE's (256 a user size, 0 no code).
#pragma once
#include <windows.h>
#include <winspool.h>

#include "platform/Scoped.h"

#include <cstdint>
#include <string>
#include <vector>

class TPrintDC;
class PrnPrintout;

// Message ids of the printing layer.
enum : UINT {
  IDS_PRN_NO_DEFAULT_PRINTER = 32589,
  IDS_PRN_PRINTER_ERROR = 32742,
};

struct PrnMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class PrnPrinter {
 public:
  // Opens the printer the block names; a printer that cannot be opened raises 32742.
  explicit PrnPrinter(const DEVNAMES* names);
  ~PrnPrinter();
  PrnPrinter(const PrnPrinter&) = delete;
  PrnPrinter& operator=(const PrnPrinter&) = delete;
  LONG DocumentProperties(DEVMODEA* out, DEVMODEA* in, DWORD mode, HWND owner = nullptr);
  // Level 2 of the printer's driver (freed by the caller with std::free), or none.
  DRIVER_INFO_2A* GetDriverInfo();

 private:
  const char* device_;
  HANDLE handle_ = nullptr;
};

class PrnDevInfo {
 public:
  PrnDevInfo() = default;
  PrnDevInfo(const PrnDevInfo& other);
  // That printer with its driver's default settings.
  explicit PrnDevInfo(const DEVNAMES* names);
  PrnDevInfo& operator=(const PrnDevInfo& other);
  ~PrnDevInfo() { Clear(); }

  bool IsValid() const { return namesLock_ && modeLock_; }
  void Clear();
  // Fills an empty object from the profile's default printer; raises 32589 without one.
  void EnsurePrinter();
  void MakeDevNames(const char* device, const char* driver, const char* port);
  void MakeDevMode();
  void ReplaceDevMode(HGLOBAL block, bool adopt);

  bool SetPaper(int orientation, int paperCode, int paperWidth, int paperLength);
  bool SetPaperFromPrintout(const PrnPrintout& printout);
  bool SetPaperFromList(const class PrnPapers& papers, int index);
  bool SetCopies(int copies, bool collate);
  bool RunSetupDialog(HWND owner);
  bool RunPropertiesDialog(HWND owner);
  TPrintDC* CreatePrintDC() const;
  PrnMargins GetMinMargins() const;
  int DeviceCapabilities(WORD capability, char* output) const;

  const DEVNAMES* Names() const { return namesLock_.As<DEVNAMES>(); }
  DEVMODEA* Mode() const { return modeLock_.As<DEVMODEA>(); }
  const char* Driver() const;
  const char* Device() const;
  const char* Port() const;

 private:
  bool Validate();

  // Both blocks stay locked while held (the locks end before the blocks are freed).
  void LockBlocks();

  ScopedGlobal devNames_;
  ScopedGlobal devMode_;
  ScopedGlobalLock namesLock_;
  ScopedGlobalLock modeLock_;
};

// A DEVNAMES block of the standard layout in a new movable zero-filled block (unlocked);
// none when the allocation fails.
HGLOBAL BuildDevNames(const char* device, const char* driver, const char* port);
// Splits a profile "device" value into device, driver and port; false when a part is
// missing (empty fields are skipped, as the double-byte-aware tokenizer does).
bool SplitDeviceValue(const char* value, std::string& device, std::string& driver, std::string& port);

class PrnDefaultPrinter {
 public:
  PrnDefaultPrinter();
  ~PrnDefaultPrinter();
  PrnDefaultPrinter(const PrnDefaultPrinter&) = delete;
  PrnDefaultPrinter& operator=(const PrnDefaultPrinter&) = delete;
  static PrnDefaultPrinter* Instance();

  void OnSettingChange(const char* section);
  void UpdateDevInfo(PrnDevInfo& devInfo);
  static HGLOBAL ReadDefault();
  bool IsSamePrinter(HGLOBAL block) const;
  bool Changed() const { return changed_; }

 private:
  bool changed_ = false;
  ScopedGlobal stored_;
};

struct PrnPaperEntry {
  uint32_t flags = 0;  // bit 0: minMargins measured
  char name[64] = {};
  int orientation = 1;
  int paperCode = 0;
  int width = 0, height = 0;  // as placed in this orientation, 0.1 mm
  PrnMargins minMargins;
};

class PrnPapers {
 public:
  PrnPapers(const PrnDevInfo* devInfo, bool sort);
  // A list of given entries (tests, and drivers answered through a seam).
  PrnPapers(const PrnDevInfo* devInfo, std::vector<PrnPaperEntry> entries, bool orientable, int defaultIndex);

  int Count() const { return static_cast<int>(entries_.size()); }
  const PrnPaperEntry& Entry(int i) const { return entries_[static_cast<size_t>(i)]; }
  bool OrientationSettable() const { return orientable_; }
  int DefaultIndex() const { return defaultIndex_; }
  PrnMargins GetMinMargins(int index);

  int FindByCode(int orientation, int code) const;
  int FindNearest(int orientation, int width, int height) const;
  int Find(int orientation, int code, int width, int height, bool loose) const;
  int FindForDevMode(const PrnDevInfo& devInfo, bool loose) const;
  int FindForPrintout(const PrnPrintout& printout, bool loose) const;

 private:
  const PrnDevInfo* devInfo_;
  bool orientable_ = false;
  std::vector<PrnPaperEntry> entries_;
  int defaultIndex_ = 0;
};
