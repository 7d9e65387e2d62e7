// The pen tablet: the tablet library ("wintab32") is loaded at run time and its functions
// are bound by ordinal. Without the library the pens draw without pressure.
//
// WTablet opens a system context of the library for a window (the image view) whose
// packets arrive as message 0x41E (cursor changes as 0x425), reads packets of cursor,
// position and normal and tangent pressure, and scales the pressures to 0..255 by the
// tablet's own axes and the pen's press mark.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Wintab.h"

// Loads the library once; true when it is loaded.
bool LoadWintab();
// True when the library was loaded (loaded at the first question when nobody asked before).
bool IsWintabLoaded();
// The next question loads the library again (the tests put a stand-in in its place).
void ForgetWintab();

// The message base of the tablet contexts: packets arrive as kTabletPacketMessage, cursor
// changes as kTabletCursorMessage.
constexpr UINT kTabletPacketMessage = WM_USER + 30;
constexpr UINT kTabletCursorMessage = WM_USER + 37;

// A packet as the pens take it.
struct TabletSample {
  int32_t kind;      // 1 the pen tip (cursor index 1), 2 any other cursor (the eraser)
  int32_t pressure;  // 0..255; 1 below the press mark
  int32_t tangent;   // 0..255, -1 when the tablet has no such axis
  int32_t x, y;      // screen points
};

class WTablet {
 public:
  // Opens the context on the window, with cursor-change messages when asked and the
  // library's version allows them (1.2 or later). A context that could not be opened
  // leaves IsOpen false.
  WTablet(HWND window, bool cursorMessages);
  ~WTablet();
  WTablet(const WTablet&) = delete;
  WTablet& operator=(const WTablet&) = delete;

  bool IsOpen() const { return context_ != nullptr; }
  wintab::Context Context() const { return context_; }
  // The pressure button, the pressure range and press mark of the current cursor, and the
  // tangent range of the tablet; 1.
  int32_t ReadPressureRange();
  // One packet from the queue into the sample; false when the queue is empty.
  bool GetPacket(TabletSample& sample);
  // Takes packets up to the first one whose pressure reaches the press mark (true, the
  // sample filled); lighter ones are consumed; with the queue empty, true when any packet
  // was taken (the sample holds the last one).
  bool FlushPackets(TabletSample& sample);
  // The physical id of cursor 1 with a library of version 1.2 or later, else 0.
  int32_t QueryCursorInfo();
  int32_t CurrentCursor() const { return cursor_; }
  int32_t PressureButton() const { return pressureButton_; }
  int32_t PressureRange() const { return pressureRange_; }
  int32_t PressMark() const { return pressMark_; }
  uint16_t Version() const { return version_; }

 private:
  // Converts a packet; false when its pressure lies below the press mark.
  bool Convert(const wintab::Packet& packet, TabletSample& sample);

  wintab::Context context_ = nullptr;
  int32_t pressureButton_ = 255;
  int32_t pressureRange_ = 256;
  int32_t pressMark_ = 0;
  int32_t tangentRange_ = 0;
  int32_t tangentMinimum_ = 0;
  int32_t cursor_ = 0;
  int32_t physicalId_ = 0;
  uint16_t version_ = 0;
  UINT(WINAPI* info_)(UINT, UINT, void*) = nullptr;
  wintab::Context(WINAPI* open_)(HWND, wintab::LogContextA*, BOOL) = nullptr;
  BOOL(WINAPI* close_)(wintab::Context) = nullptr;
  int(WINAPI* packets_)(wintab::Context, int, void*) = nullptr;
  BOOL(WINAPI* get_)(wintab::Context, wintab::LogContextA*) = nullptr;
};

// Calls the library's function of the ordinal with the tablet's context and the value;
// 0 without the library, the context or the function.
int32_t CallWintabOrdinal(const WTablet* tablet, int32_t value, int32_t ordinal);
