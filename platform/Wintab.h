// The binary interface of a pressure tablet's driver library ("wintab32"), as far as the
// suite uses it: the categories and indices asked of its information function, the logical
// context record, an axis record and the packet the suite's contexts ask for. The library's
// functions are bound by ordinal (WintabOrdinal).
#pragma once

#include <windows.h>

#include <cstdint>

namespace wintab {

// Ordinals of the library's functions.
enum Ordinal : int {
  kInfoA = 20,       // UINT (UINT category, UINT index, void* out)
  kOpenA = 21,       // HCTX (HWND, LogContextA*, BOOL enable)
  kClose = 22,       // BOOL (HCTX)
  kPacketsGet = 23,  // int (HCTX, int max, void* packets)
  kEnable = 40,      // BOOL (HCTX, BOOL)
  kOverlap = 41,     // BOOL (HCTX, BOOL to top)
  kGetA = 61,        // BOOL (HCTX, LogContextA*)
  kQueueSizeSet = 85,  // BOOL (HCTX, int)
};

// Information categories and indices.
constexpr UINT kInterface = 1, kSpecVersion = 2;
constexpr UINT kDefaultSystemContext = 4;
constexpr UINT kDevices = 100, kDeviceNormalPressure = 15, kDeviceTangentPressure = 16;
constexpr UINT kCursors = 200, kCursorButtonMap = 7, kCursorPressureButton = 9, kCursorPressureMarks = 10,
               kCursorPhysicalId = 15;

// Context options and packet data bits.
constexpr UINT kOptionSystem = 0x1, kOptionMessages = 0x4, kOptionCursorMessages = 0x8;
constexpr DWORD kPacketCursor = 0x20, kPacketButtons = 0x40, kPacketX = 0x80, kPacketY = 0x100,
                kPacketNormalPressure = 0x400, kPacketTangentPressure = 0x800;
// Packet messages: the packet at the base, the cursor change at the base + 7.
constexpr UINT kPacketMessageOffset = 0, kCursorChangeOffset = 7;

using Context = HANDLE;

#pragma pack(push, 4)
struct LogContextA {
  char name[40];
  UINT options;
  UINT status;
  UINT locks;
  UINT messageBase;
  UINT device;
  UINT packetRate;
  DWORD packetData;
  DWORD packetMode;
  DWORD moveMask;
  DWORD buttonDownMask;
  DWORD buttonUpMask;
  LONG inOrgX, inOrgY, inOrgZ, inExtX, inExtY, inExtZ;
  LONG outOrgX, outOrgY, outOrgZ, outExtX, outExtY, outExtZ;
  DWORD sensX, sensY, sensZ;
  BOOL systemMode;
  int sysOrgX, sysOrgY, sysExtX, sysExtY;
  DWORD sysSensX, sysSensY;
};

struct Axis {
  LONG minimum;
  LONG maximum;
  UINT units;
  DWORD resolution;
};

// The packet of packet data kPacketCursor | kPacketButtons | kPacketX | kPacketY |
// kPacketNormalPressure | kPacketTangentPressure, in that order.
struct Packet {
  UINT cursor;
  DWORD buttons;
  LONG x;
  LONG y;
  UINT normalPressure;
  UINT tangentPressure;
};
#pragma pack(pop)
static_assert(sizeof(Packet) == 24, "six 32-bit values");
static_assert(sizeof(LogContextA) == 40 + 6 * 4 + 5 * 4 + 12 * 4 + 3 * 4 + 4 + 4 * 4 + 2 * 4, "the context record");

constexpr DWORD kSuitePacketData =
    kPacketCursor | kPacketButtons | kPacketX | kPacketY | kPacketNormalPressure | kPacketTangentPressure;
static_assert(kSuitePacketData == 0xDE0, "the packet data mask");

}  // namespace wintab
