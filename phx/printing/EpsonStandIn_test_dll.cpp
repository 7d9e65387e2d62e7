// A driver paper library for the tests, with the eight functions the program calls: it
// reports one roll-paper record for every paper it is set to (but none for the business
// card size), PRINT Image Matching support with the range 4, 6, 7, and makes its device
// contexts on the printer it was opened for; it refuses the printer a test names. Built a
// second time without its DeleteDC.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct State {
  std::string device;
  std::vector<char> mode;
  int16_t modeItem = 0, paper = 0, sizeCode = 0, pim = 0;
};
State gState;
LONG gOpen = 0, gDeleted = 0;

}  // namespace

extern "C" {

__declspec(dllexport) DWORD WINAPI EPDM_Open(const char* device, const char*, DWORD version, DEVMODEA* mode,
                                             HANDLE* out) {
  if (version != 2 || !device || !mode || !out) return 1;
  // A printer named in EPSON_STANDIN_REFUSE is not one of the library's.
  char refused[256] = {};
  if (::GetEnvironmentVariableA("EPSON_STANDIN_REFUSE", refused, sizeof refused) && std::strcmp(refused, device) == 0)
    return 1;
  gState.device = device;
  gState.mode.assign(reinterpret_cast<char*>(mode),
                     reinterpret_cast<char*>(mode) + mode->dmSize + mode->dmDriverExtra);
  ++gOpen;
  *out = reinterpret_cast<HANDLE>(&gState);
  return 0;
}

__declspec(dllexport) void WINAPI EPDM_Close(HANDLE) { --gOpen; }

__declspec(dllexport) DWORD WINAPI EPDM_GetData(HANDLE, DWORD item, void* out) {
  auto* v = static_cast<int16_t*>(out);
  switch (item) {
    case 20: v[0] = gState.modeItem; return 0;
    case 40: v[0] = gState.paper; return 0;
    case 30: {
      if (gState.sizeCode == 282) return 5;
      const int16_t record[7] = {890, 1270, 850, 1230, 20, 20, gState.sizeCode};
      std::memcpy(v, record, sizeof record);
      return 0;
    }
    case 70: {
      const int16_t record[4] = {1, 0, 0, 2};
      std::memcpy(v, record, sizeof record);
      return 0;
    }
    default: return 1;
  }
}

__declspec(dllexport) DWORD WINAPI EPDM_SetData(HANDLE, DWORD item, const void* value) {
  const auto* v = static_cast<const int16_t*>(value);
  switch (item) {
    case 20: gState.modeItem = v[0]; return 0;
    case 40: gState.paper = v[0]; return 0;
    case 30: gState.sizeCode = v[2]; return 0;
    case 201: gState.pim = v[0]; return 0;
    default: return 1;
  }
}

struct Range {
  int16_t count, size;
  void* buffer;
};

__declspec(dllexport) DWORD WINAPI EPDM_GetRange(HANDLE, DWORD item, void* out) {
  if (item != 201) return 1;
  auto* r = static_cast<Range*>(out);
  r->count = 3;
  r->size = 2;
  if (r->buffer) {
    const int16_t values[3] = {4, 6, 7};
    std::memcpy(r->buffer, values, sizeof values);
  }
  return 0;
}

__declspec(dllexport) DWORD WINAPI EPDM_GetDevMode(HANDLE, void* buffer) {
  if (gState.mode.empty()) return 0;
  if (buffer) {
    std::memcpy(buffer, gState.mode.data(), gState.mode.size());
    auto* mode = static_cast<DEVMODEA*>(buffer);
    // The roll paper's size code and the matching mode, where a test can see them.
    mode->dmFields |= DM_PAPERSIZE;
    mode->dmPaperSize = gState.sizeCode;
    mode->dmICMIntent = static_cast<DWORD>(gState.pim);
  }
  return static_cast<DWORD>(gState.mode.size());
}

__declspec(dllexport) HDC WINAPI EPDM_CreateDC(HANDLE) {
  return ::CreateDCA(nullptr, gState.device.c_str(), nullptr, reinterpret_cast<DEVMODEA*>(gState.mode.data()));
}

#ifndef STANDIN_WITHOUT_DELETE_DC
__declspec(dllexport) void WINAPI EPDM_DeleteDC(HANDLE, HDC dc) {
  ::DeleteDC(dc);  // the caller's DC: deleting it is what this export is for
  ++gDeleted;
}
#endif

// What a test reads back: handles still open, device contexts given back.
__declspec(dllexport) void StandInCounts(LONG* open, LONG* deleted) {
  *open = gOpen;
  *deleted = gDeleted;
}

}  // extern "C"
