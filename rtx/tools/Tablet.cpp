/*
 * Reads pen packets through a tablet library found at run time and turns raw pressures into
 * 0..255. The module handle is shared by the whole program, while each WTablet binds its own
 * function pointers and owns one context. Packets taken by GetPacket or FlushPackets both pass
 * through Convert, which reads the axes again through ReadPressureRange whenever the cursor index
 * changes. A step that fails while opening leaves the context null, and the reading methods then
 * report no packets.
 */
#include "rtx/tools/Tablet.h"

#include <cstring>

namespace {

// Kept for the whole run: the pens may ask for it at any time.
HMODULE gWintab = nullptr;
bool gTried = false;

// The ordinal's function is cast to F unchecked, so F must match its real signature and calling
// convention.
template <typename F>
F Bind(int ordinal) {
  if (!gWintab) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(gWintab, MAKEINTRESOURCEA(ordinal))));
}

// The context's name as the tablet's control panel lists it.
const char kContextName[] = "Quor Pressuer";

}  // namespace

bool LoadWintab() {
  if (!gTried) {
    // Set before the load, so a failed load is not tried again until ForgetWintab.
    gTried = true;
    gWintab = ::LoadLibraryA("wintab32");
  }
  return gWintab != nullptr;
}

bool IsWintabLoaded() { return LoadWintab(); }

void ForgetWintab() {
  gTried = false;
  // The module is not freed, so pointers already bound by an open WTablet stay valid.
  gWintab = nullptr;
}

WTablet::WTablet(HWND window, bool cursorMessages) {
  using namespace wintab;
  if (!LoadWintab()) return;
  info_ = Bind<decltype(info_)>(kInfoA);
  open_ = Bind<decltype(open_)>(kOpenA);
  close_ = Bind<decltype(close_)>(kClose);
  packets_ = Bind<decltype(packets_)>(kPacketsGet);
  get_ = Bind<decltype(get_)>(kGetA);
  if (!info_ || !open_ || !close_ || !packets_ || !get_) return;
  WORD version = 0;
  // Any other answer size leaves version_ at 0, which turns off cursor messages and the physical
  // id.
  if (info_(kInterface, kSpecVersion, &version) == sizeof version) version_ = version;
  LogContextA c{};
  if (info_(kDefaultSystemContext, 0, &c) == 0) return;
  std::memset(c.name, 0, sizeof c.name);
  std::memcpy(c.name, kContextName, sizeof kContextName);
  if (version_ >= 0x0102 && cursorMessages) c.options |= kOptionCursorMessages;
  c.packetData = kSuitePacketData;
  c.moveMask = kSuitePacketData;
  c.packetMode = 0;  // absolute
  c.buttonUpMask = c.buttonDownMask;
  c.messageBase = kTabletPacketMessage;
  c.outOrgX = c.outOrgY = 0;
  c.outExtX = ::GetSystemMetrics(SM_CXSCREEN);
  c.outExtY = -::GetSystemMetrics(SM_CYSCREEN);  // y grows downward
  context_ = open_(window, &c, TRUE);
  if (!context_) return;
  pressureRange_ = 256;
  pressMark_ = 0;
  // No packet of cursor 1 matches this index, so the first one makes Convert read the real ranges
  // in place of the 256 above.
  cursor_ = 0;
  // A queue of 40 packets: one pointer move takes at most that many.
  CallWintabOrdinal(this, 40, kQueueSizeSet);
  physicalId_ = 0;
}

WTablet::~WTablet() {
  if (context_ && close_) close_(context_);
}

int32_t WTablet::ReadPressureRange() {
  using namespace wintab;
  if (!info_) return 1;
  const UINT cursor = kCursors + (UINT)cursor_;
  BYTE button = 255;
  pressureButton_ = info_(cursor, kCursorPressureButton, &button) ? button : 255;
  // A cursor has at most 32 buttons: a larger number from the driver names none of them
  // and must not index the 32-byte map.
  if (pressureButton_ >= 32) pressureButton_ = 255;
  BYTE map[32] = {};
  const UINT mapped = info_(cursor, kCursorButtonMap, map);
  // The map is used only where the driver filled it: with 32 bytes returned, button 3 becomes
  // map[3].
  if (pressureButton_ < 32 && (int32_t)mapped > pressureButton_) pressureButton_ = map[pressureButton_];
  LogContextA c{};
  UINT device = 0;
  if (context_ && get_ && get_(context_, &c)) device = c.device;
  Axis axis{};
  LONG maximum = 0;
  if (info_(kDevices + device, kDeviceNormalPressure, &axis)) maximum = axis.maximum;
  UINT marks[2] = {0, 0};
  pressMark_ = info_(cursor, kCursorPressureMarks, marks) ? (int32_t)marks[1] : 0;
  // An axis maximum of 1123 with a mark of 100 leaves a range of 1023.
  pressureRange_ = maximum - pressMark_;
  if (pressureRange_ < 1) pressureRange_ = 0;
  tangentRange_ = 0;
  Axis tangent{};
  if (info_(kDevices, kDeviceTangentPressure, &tangent)) {
    tangentMinimum_ = tangent.minimum;
    tangentRange_ = tangent.maximum - tangent.minimum;
    if (tangentRange_ < 0) tangentRange_ = 0;
  }
  return 1;
}

bool WTablet::Convert(const wintab::Packet& packet, TabletSample& sample) {
  if ((int32_t)packet.cursor != cursor_) {
    cursor_ = (int32_t)packet.cursor;
    ReadPressureRange();
  }
  sample.kind = packet.cursor == 1 ? 1 : 2;
  sample.x = packet.x;
  sample.y = packet.y;
  // A raw reading of 0 also gives -1, not only a missing axis.
  sample.tangent = tangentRange_ && packet.tangentPressure
                       ? ::MulDiv((int)packet.tangentPressure - tangentMinimum_, 255, tangentRange_)
                       : -1;
  const int32_t n = (int32_t)packet.normalPressure - pressMark_;
  if (n < 0) {
    sample.pressure = 1;
    return false;
  }
  // With mark 100 and range 1023, a raw 611 gives 511 * 255 / 1023, rounded to 127. A range of 0
  // makes MulDiv return -1.
  sample.pressure = ::MulDiv(n, 255, pressureRange_);
  return true;
}

bool WTablet::GetPacket(TabletSample& sample) {
  wintab::Packet packet{};
  if (!context_ || !packets_ || packets_(context_, 1, &packet) != 1) return false;
  Convert(packet, sample);
  return true;
}

bool WTablet::FlushPackets(TabletSample& sample) {
  bool any = false;
  wintab::Packet packet{};
  while (context_ && packets_ && packets_(context_, 1, &packet) == 1) {
    any = true;
    // With mark 100, queued pressures 10, 623, 1023 stop at 623 and leave 1023 in the queue.
    if (Convert(packet, sample)) return true;
  }
  return any;
}

int32_t WTablet::QueryCursorInfo() {
  DWORD id = 0;
  if (version_ >= 0x0102 && info_ && info_(wintab::kCursors + 1, wintab::kCursorPhysicalId, &id)) physicalId_ = (int32_t)id;
  else physicalId_ = 0;
  return physicalId_;
}

int32_t CallWintabOrdinal(const WTablet* tablet, int32_t value, int32_t ordinal) {
  if (!tablet || !tablet->IsOpen() || !gWintab) return 0;
  // The ordinal must name a function that takes a context and an int.
  auto* f = Bind<BOOL(WINAPI*)(wintab::Context, int)>(ordinal);
  return f ? f(tablet->Context(), value) : 0;
}
