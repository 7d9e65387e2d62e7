// A stand-in pressure tablet library for the tests: one tablet with a normal-pressure and a
// tangent-pressure axis and two cursors (the pen tip at index 1, the eraser at index 2),
// one context at a time, and packets the test scripts. Each scripted packet is queued and
// announced to the context's window by its packet message (the context's message base),
// a change of cursor first by the cursor-change message (base + 7). The test reads how
// often each function was called.
#include <windows.h>

#include <cstring>
#include <deque>
#include <map>

#include "platform/Wintab.h"

namespace {

using namespace wintab;

struct Tablet {
  int version = 0x0104;
  LONG pressureMax = 1023;
  UINT pressMark = 0;
  LONG tangentMax = 1023;
  BYTE pressureButton = 0;
  HWND window = nullptr;
  LogContextA context{};
  bool open = false;
  int queueSize = 8;  // asked for; the stand-in holds up to kQueueRoom whatever was asked
  std::deque<Packet> queue;
  UINT lastCursor = 0;
  WPARAM serial = 0;
  std::map<int, int> calls;
};

Tablet& State() {
  static Tablet tablet;
  return tablet;
}

// Room for more packets than one pointer move may take, so that the tests see the limit.
constexpr int kQueueRoom = 64;

const Context kContext = reinterpret_cast<Context>(static_cast<INT_PTR>(0x7A01));

UINT Put(void* out, const void* value, UINT size) {
  if (out) std::memcpy(out, value, size);
  return size;
}

}  // namespace

extern "C" {

UINT WINAPI WTInfoA(UINT category, UINT index, LPVOID out) {
  Tablet& t = State();
  ++t.calls[kInfoA];
  if (category == 0) return 1;
  if (category == kInterface && index == kSpecVersion) {
    const WORD version = (WORD)t.version;
    return Put(out, &version, sizeof version);
  }
  if (category == kDefaultSystemContext) {
    LogContextA c{};
    std::strcpy(c.name, "Default");
    c.options = kOptionSystem;
    c.messageBase = 0x7FF0;
    c.packetData = kSuitePacketData;
    c.buttonDownMask = 0xFFFFFFFF;
    c.inExtX = c.inExtY = 10000;
    c.outExtX = ::GetSystemMetrics(SM_CXSCREEN);
    c.outExtY = ::GetSystemMetrics(SM_CYSCREEN);
    c.systemMode = TRUE;
    return Put(out, &c, sizeof c);
  }
  if (category >= kDevices && category < kDevices + 1) {
    if (index == kDeviceNormalPressure) {
      const Axis a = {0, t.pressureMax, 0, 0};
      return Put(out, &a, sizeof a);
    }
    if (index == kDeviceTangentPressure && t.tangentMax > 0) {
      const Axis a = {0, t.tangentMax, 0, 0};
      return Put(out, &a, sizeof a);
    }
    return 0;
  }
  if (category >= kCursors && category <= kCursors + 2) {
    const UINT cursor = category - kCursors;
    switch (index) {
      case kCursorButtonMap: {
        // Reversed, so that a mapped button differs from the physical one.
        BYTE map[32];
        for (int i = 0; i < 32; ++i) map[i] = (BYTE)(31 - i);
        return Put(out, map, sizeof map);
      }
      case kCursorPressureButton: {
        return Put(out, &t.pressureButton, sizeof t.pressureButton);
      }
      case kCursorPressureMarks: {
        const UINT marks[2] = {0, t.pressMark};
        return Put(out, marks, sizeof marks);
      }
      case kCursorPhysicalId: {
        const DWORD id = 0x4A00 + cursor;
        return Put(out, &id, sizeof id);
      }
      default:
        return 0;
    }
  }
  return 0;
}

Context WINAPI WTOpenA(HWND window, LogContextA* context, BOOL) {
  Tablet& t = State();
  ++t.calls[kOpenA];
  if (!context || t.open) return nullptr;
  t.context = *context;
  t.window = window;
  t.open = true;
  t.queue.clear();
  return kContext;
}

BOOL WINAPI WTClose(Context context) {
  Tablet& t = State();
  ++t.calls[kClose];
  if (context != kContext || !t.open) return FALSE;
  t.open = false;
  t.window = nullptr;
  t.queue.clear();
  return TRUE;
}

int WINAPI WTPacketsGet(Context context, int most, LPVOID packets) {
  Tablet& t = State();
  ++t.calls[kPacketsGet];
  if (context != kContext || !t.open) return 0;
  int n = 0;
  auto* out = static_cast<Packet*>(packets);
  while (n < most && !t.queue.empty()) {
    if (out) out[n] = t.queue.front();
    t.queue.pop_front();
    ++n;
  }
  return n;
}

BOOL WINAPI WTEnable(Context context, BOOL) {
  ++State().calls[kEnable];
  return context == kContext;
}

BOOL WINAPI WTOverlap(Context context, BOOL) {
  ++State().calls[kOverlap];
  return context == kContext;
}

BOOL WINAPI WTGetA(Context context, LogContextA* out) {
  Tablet& t = State();
  ++t.calls[kGetA];
  if (context != kContext || !t.open || !out) return FALSE;
  *out = t.context;
  return TRUE;
}

BOOL WINAPI WTQueueSizeSet(Context context, int size) {
  Tablet& t = State();
  ++t.calls[kQueueSizeSet];
  if (context != kContext || size < 1) return FALSE;
  t.queueSize = size;
  return TRUE;
}

// The tablet's interface version, its normal-pressure maximum, the press mark of every
// cursor and its tangent-pressure maximum (0: the tablet has no such axis).
void WINAPI WintabStandInConfigure(int version, int pressureMax, int pressMark, int tangentMax) {
  Tablet& t = State();
  t.version = version;
  t.pressureMax = pressureMax;
  t.pressMark = (UINT)pressMark;
  t.tangentMax = tangentMax;
}

// The physical button the normal pressure acts on, as the driver reports it (any byte).
void WINAPI WintabStandInSetPressureButton(int button) { State().pressureButton = (BYTE)button; }

// Queues count packets of six values (cursor, buttons, x, y, normal and tangent pressure)
// on the open context, up to 64 waiting, and posts their messages; answers how many were
// queued.
int WINAPI WintabStandInQueue(const int* values, int count) {
  Tablet& t = State();
  if (!t.open) return 0;
  int queued = 0;
  for (int i = 0; i < count; ++i, values += 6) {
    if ((int)t.queue.size() >= kQueueRoom) break;
    const Packet p = {(UINT)values[0], (DWORD)values[1], values[2], values[3], (UINT)values[4], (UINT)values[5]};
    if (p.cursor != t.lastCursor) {
      t.lastCursor = p.cursor;
      if (t.window && (t.context.options & kOptionCursorMessages))
        ::PostMessageA(t.window, t.context.messageBase + kCursorChangeOffset, ++t.serial, (LPARAM)kContext);
    }
    t.queue.push_back(p);
    if (t.window) ::PostMessageA(t.window, t.context.messageBase + kPacketMessageOffset, ++t.serial, (LPARAM)kContext);
    ++queued;
  }
  return queued;
}

int WINAPI WintabStandInCalls(int ordinal) { return State().calls[ordinal]; }

int WINAPI WintabStandInQueueSize() { return State().queueSize; }

int WINAPI WintabStandInPending() { return (int)State().queue.size(); }

void WINAPI WintabStandInReset() {
  Tablet& t = State();
  const bool open = t.open;
  const HWND window = t.window;
  const LogContextA context = t.context;
  t = Tablet{};
  t.open = open;
  t.window = window;
  t.context = context;
}

}  // extern "C"
