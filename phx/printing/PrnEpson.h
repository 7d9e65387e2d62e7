// The paper library some printer drivers carry in their own folder ("EPSET32.DLL"):
// through it the album program offers the driver's roll papers as photo papers, puts such
// a paper into the printer's settings, prints on it through a device context the library
// makes, and asks or sets the driver's PRINT Image Matching mode. PrnEpsonInfo holds the
// loaded library of one printer; a printer without the library has none, and all of this
// is skipped. Each operation opens the library's handle for itself and closes it again,
// except the device context of one print, which keeps it until it ends.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "phx/printing/PrnPhotoPaper.h"
#include "platform/Scoped.h"
#include "platform/classlib/TPrinter.h"

class PrnDevInfo;

enum : UINT {
  IDS_EPSON_NO_ROLL_PAPER = 12231,
  IDS_EPSON_NO_PIM = 12232,
  IDS_EPSON_PIM_UNUSABLE = 12233,
};

class PrnEpsonInfo {
 public:
  using OpenFn = DWORD(WINAPI*)(const char* device, const char* port, DWORD version, DEVMODEA* mode, HANDLE* out);
  using CloseFn = void(WINAPI*)(HANDLE);
  using GetDataFn = DWORD(WINAPI*)(HANDLE, DWORD item, void* out);
  using SetDataFn = DWORD(WINAPI*)(HANDLE, DWORD item, const void* value);
  using GetRangeFn = DWORD(WINAPI*)(HANDLE, DWORD item, void* range);
  using GetDevModeFn = DWORD(WINAPI*)(HANDLE, void* buffer);
  using CreateDCFn = HDC(WINAPI*)(HANDLE);
  using DeleteDCFn = void(WINAPI*)(HANDLE, HDC);

  // The printer's library with all eight of its functions, or none.
  static std::unique_ptr<PrnEpsonInfo> Create(const PrnDevInfo& device);
  ~PrnEpsonInfo();
  PrnEpsonInfo(const PrnEpsonInfo&) = delete;
  PrnEpsonInfo& operator=(const PrnEpsonInfo&) = delete;

  bool GetPaperSettings(const PrnDevInfo& device, EpsonPaperSettings& out);
  bool SetPaperSettings(PrnDevInfo& device, const EpsonPaperSettings& settings);
  // Throws the text of 12231 when the driver refuses.
  TPrintDC* CreatePrintDC(const PrnDevInfo& device, const EpsonPaperSettings& settings);
  bool CheckPrintImageMatching(const PrnDevInfo& device, UINT& message);
  bool SetPrintImageMatching(PrnDevInfo& device, int setting);
  // The driver's roll papers as photo paper definitions, in the built-in order.
  std::vector<std::string> RollPaperDefinitions(const PrnDevInfo& device);

  CloseFn close = nullptr;
  DeleteDCFn deleteDC = nullptr;

 private:
  PrnEpsonInfo() = default;
  HANDLE Open(const PrnDevInfo& device);
  bool SetPaper(HANDLE handle, const EpsonPaperSettings& settings);
  bool TakeDevMode(HANDLE handle, PrnDevInfo& device);

  ScopedModule library_;
  OpenFn open_ = nullptr;
  GetDataFn getData_ = nullptr;
  SetDataFn setData_ = nullptr;
  GetRangeFn getRange_ = nullptr;
  GetDevModeFn getDevMode_ = nullptr;
  CreateDCFn createDC_ = nullptr;
};

// A print on a roll paper: the device context the library made, given back to it (and its
// handle closed) when the print ends.
class PrnEpsonPrintDC : public TPrintDC {
 public:
  PrnEpsonPrintDC(HDC dc, PrnEpsonInfo* info, HANDLE handle);
  ~PrnEpsonPrintDC() override;

 private:
  PrnEpsonInfo* info_;
  HANDLE handle_;
};
