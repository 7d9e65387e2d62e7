// RTXTWIO2.EXE: talks to TWAIN sources on behalf of the album and retouch programs, so that
// neither loads the source manager itself. One run does one operation named on its command
// line (acquire, choose the source, report the source's name) from a window nobody sees,
// hands each picture back in a named mapping and sets the caller's event when it is done.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "rtxtwio/RtxTwioPicture.h"
#include "rtxtwio/RtxTwioProtocol.h"
#include "rtxtwio/TwainProtocol.h"

using namespace twain;

namespace {

constexpr UINT kAcquire = 40002, kSelect = 40003, kReport = 40004, kQuit = 40010;
constexpr UINT_PTR kCallerTimer = 99;
constexpr const char* kTooLarge = "読みとりサイズが大きすぎます。最大９９９９ﾄﾞｯﾄまでです。";
constexpr const char* kUnsupported = "サポートしていないデータ形式です。";
constexpr const char* kNoSource = "取り込み機器が選択できていません。";

// The open flags form a ladder: manager, then source, then enabled source. Each step needs the one
// before it, and closing goes the other way round. acquireRequested is separate: it lets
// FilterMessage start a transfer. WindowProc, the message loop and the transfer code share this
// one record.
struct State {
  int mode = 0;
  HWND caller = nullptr;
  std::string caption = "Corvinaフォトレタッチ";
  TW_IDENTITY app{};
  TW_IDENTITY source{};
  bool managerOpen = false, sourceOpen = false, sourceEnabled = false, acquireRequested = false;
  HWND window = nullptr;
  ScopedModule library;
  // Points into library, so it is set to null before the library is released.
  DSMENTRYPROC entry = nullptr;
  // The picture mappings stay open until the program ends.
  std::vector<ScopedHandle> mappings;
} g;

// Wakes the caller, which waits on a named event. The event is only opened here, not created; if
// it does not exist, a debug line is all that happens.
void SignalReady() {
  ScopedHandle event(::OpenEventA(EVENT_MODIFY_STATE, FALSE, rtxtwio::kReadyEvent));
  if (!event) {
    char text[64];
    std::snprintf(text, sizeof text, "%s Error Code:%d", "Ready Event Open", (int)::GetLastError());
    ::OutputDebugStringA(text);
    return;
  }
  ::SetEvent(event.Get());
}

void Warn(const char* text) {
  ::MessageBoxA(nullptr, text, g.caption.c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

// This identity goes along with each call to the source manager, so it has to be filled before the
// first command is sent to the window.
void FillIdentity() {
  g.app = TW_IDENTITY{};
  g.app.Version.MajorNum = 1;
  g.app.Version.MinorNum = 5;
  g.app.Version.Language = TWLG_ENGLISH_USA;
  g.app.Version.Country = TWCY_USA;
  std::strcpy(g.app.Version.Info, "TWAIN32 Inferfacer");
  g.app.ProtocolMajor = 1;
  g.app.ProtocolMinor = 6;
  g.app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(g.app.Manufacturer, "Orvanta");
  std::strcpy(g.app.ProductFamily, "QuorTools");
  std::strcpy(g.app.ProductName, "RTX TWAIN");
}

// A missing entry point answers like a refused call, so callers need no separate test for a
// manager that is not loaded.
TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF pointer) {
  if (!g.entry) return TWRC_FAILURE;
  return g.entry(&g.app, dest, group, data, message, pointer);
}
TW_UINT16 SourceCall(TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF pointer) {
  return Call(&g.source, group, data, message, pointer);
}

bool OpenDsm() {
  if (g.managerOpen) return true;
  char windows[MAX_PATH];
  const UINT n = ::GetWindowsDirectoryA(windows, sizeof windows);
  if (!n || n >= sizeof windows - 16) return false;
  std::string path = windows;
  // The second byte of a Shift-JIS character can have the value of a backslash, so looking at the
  // last byte alone is not enough.
  if (!sjis::EndsWith(path.c_str(), '\\')) path += '\\';
  path += "TWAIN_32.DLL";
  if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  HMODULE library = ::LoadLibraryA("TWAIN_32.DLL");
  // Values up to 31 were error codes of 16-bit Windows; null falls under the same test.
  if ((UINT_PTR)library <= 31) return false;
  g.library.Reset(library);
  // The manager's single entry point, DSM_Entry, is exported as ordinal 1.
  g.entry = reinterpret_cast<DSMENTRYPROC>(::GetProcAddress(library, MAKEINTRESOURCEA(1)));
  HWND parent = g.window;
  if (g.entry && Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) == TWRC_SUCCESS) {
    g.managerOpen = true;
    return true;
  }
  // A manager that loads but will not open is let go completely, so a later OpenDsm starts from
  // the beginning.
  g.entry = nullptr;
  g.library.Reset();
  return false;
}

bool CloseDsm() {
  // Refused while a source is open: unloading the library would take away the entry point still
  // needed to close that source.
  if (!g.managerOpen || g.sourceOpen) return false;
  HWND parent = g.window;
  if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent) != TWRC_SUCCESS) return false;
  g.managerOpen = false;
  g.entry = nullptr;
  g.library.Reset();
  return true;
}

// Opens whatever g.source names. With an empty product name the manager picks the default source,
// which is what Acquire relies on.
bool OpenSource() {
  if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &g.source) != TWRC_SUCCESS) return false;
  g.sourceOpen = true;
  return true;
}

bool CloseSource() {
  if (!g.sourceOpen || g.sourceEnabled) return false;
  if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g.source) != TWRC_SUCCESS) return false;
  g.sourceOpen = false;
  // With the Id and name cleared, the next OpenSource asks for the default source again instead of
  // reusing a closed identity.
  g.source.Id = 0;
  g.source.ProductName[0] = 0;
  return true;
}

// Shows the source's own dialog over the hidden window. From here on the source reports through
// messages, so the message loop has to pass them to FilterMessage.
bool EnableSource() {
  if (!g.sourceOpen || g.sourceEnabled) return false;
  TW_USERINTERFACE ui{};
  ui.ShowUI = 1;
  ui.ModalUI = 1;
  ui.hParent = g.window;
  if (SourceCall(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return false;
  g.sourceEnabled = true;
  return true;
}

bool DisableSource() {
  if (!g.sourceEnabled) return false;
  TW_USERINTERFACE ui{};
  ui.hParent = g.window;
  if (SourceCall(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) != TWRC_SUCCESS) return false;
  g.sourceEnabled = false;
  return true;
}

// The caller provides the mapping; without it the name is dropped silently. A longer name is cut
// to kDriverNameSize - 1 bytes so that the ending 0 fits.
void WriteDriverName(const char* name) {
  HANDLE mapping = ::OpenFileMappingA(FILE_MAP_WRITE, FALSE, rtxtwio::kDriverNameMapping);
  if (!mapping) return;
  // Declared before the view, so the view is unmapped before the handle is closed.
  ScopedHandle owner(mapping);
  ScopedMappedView view(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, rtxtwio::kDriverNameSize));
  if (!view) return;
  char* text = static_cast<char*>(view.Get());
  const size_t n = strnlen(name, rtxtwio::kDriverNameSize - 1);
  std::memcpy(text, name, n);
  text[n] = 0;
}

// Needs an open manager. The default source is fetched first so that the dialog can start from it;
// if that fails, chosen just stays empty. When the user cancels, neither g.source nor the caller's
// mapping changes.
void SelectSource() {
  if (g.sourceOpen) return;
  TW_IDENTITY chosen{};
  Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen);
  if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen) != TWRC_SUCCESS) return;
  g.source = chosen;
  WriteDriverName(g.source.ProductName);
}

// Opens and closes the manager itself, unlike SelectSource, whose caller does both.
void ReportSource() {
  if (!OpenDsm()) return;
  TW_IDENTITY current{};
  if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &current) == TWRC_SUCCESS)
    WriteDriverName(current.ProductName);
  CloseDsm();
}

// Climbs down the ladder from whatever step was reached. A refused step ends the descent, because
// the levels below it are still in use. It can be called again when nothing is open; it then only
// brings the caller's window to the front.
void EndConnection() {
  if (g.caller && ::IsWindow(g.caller)) ::SetForegroundWindow(g.caller);
  if (g.sourceEnabled && !DisableSource()) return;
  if (g.sourceOpen && !CloseSource()) return;
  if (g.managerOpen) CloseDsm();
  g.acquireRequested = false;
}

// A one-value answer of a capability, the container freed.
bool GetOneValue(TW_UINT16 cap, TW_UINT32* value) {
  TW_CAPABILITY capability{};
  capability.Cap = cap;
  // The source may choose the container, so its type is checked before the memory is read as a
  // single value.
  capability.ConType = TWON_DONTCARE16;
  if (SourceCall(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability) != TWRC_SUCCESS) return false;
  bool got = false;
  const ScopedGlobal container(capability.hContainer);  // the source's answer is ours to free
  if (container) {
    // The lock lives in the inner block and the container outside it, so the memory is unlocked
    // before it is freed.
    const ScopedGlobalLock lock(container.Get());
    auto one = lock.As<TW_ONEVALUE>();
    if (one && capability.ConType == TWON_ONEVALUE) {
      *value = one->Item;
      got = true;
    }
  }
  return got;
}

bool SetMemoryTransfer() {
  TW_CAPABILITY capability{};
  capability.Cap = ICAP_XFERMECH;
  capability.ConType = TWON_ONEVALUE;
  const ScopedGlobal container(::GlobalAlloc(GHND, sizeof(TW_ONEVALUE)));
  if (!container) return false;
  capability.hContainer = container.Get();
  {
    const ScopedGlobalLock lock(container.Get());
    auto one = lock.As<TW_ONEVALUE>();
    if (!one) return false;
    one->ItemType = TWTY_UINT16;
    one->Item = TWSX_MEMORY;
  }
  return SourceCall(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability) == TWRC_SUCCESS;
}

// Success returns with the source's dialog up and no signal; the pictures come later, through
// FilterMessage and Transfer. Each failure signals at once, because the caller would otherwise go
// on waiting.
void Acquire() {
  // Every 3 seconds WM_TIMER checks that the caller's window still exists.
  if (g.caller) ::SetTimer(g.window, kCallerTimer, 3000, nullptr);
  if (!g.sourceOpen) {
    g.source.Id = 0;
    g.source.ProductName[0] = 0;
    g.app.Id = 0;
    g.acquireRequested = false;
  }
  if (!OpenDsm()) {
    SignalReady();
    return;
  }
  if (!g.sourceOpen && !OpenSource()) {
    Warn(kNoSource);
    CloseDsm();
    SignalReady();
    return;
  }
  if (!SetMemoryTransfer()) {
    SignalReady();
    return;
  }
  if (!g.sourceEnabled) {
    if (!EnableSource()) {
      SignalReady();
      return;
    }
    // Until this is set, FilterMessage does not act on MSG_XFERREADY.
    g.acquireRequested = true;
  }
}

// One picture's transfer into mapping i; answers whether it was transferred, and what
// stops the loop.
enum class Outcome { kTransferred, kSkipped, kStop };

// Move-only through its scoped members, so a finished picture can go into a vector without its
// mapping being closed or its view address changing.
struct Picture {
  ScopedHandle mapping;
  ScopedMappedView view;  // after the mapping: unmapped first
  uint8_t* Bytes() const { return static_cast<uint8_t*>(view.Get()); }
};

void Release(Picture& p) {
  p.view.Reset();
  p.mapping.Reset();
}

// A refused query still yields a size, worked out from zeros; ok tells the caller which case it
// was.
uint32_t PreferredBuffer(bool* ok) {
  TW_SETUPMEMXFER setup{};
  *ok = SourceCall(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) == TWRC_SUCCESS;
  return rtxtwio::BufferSize(setup.Preferred, setup.MinBufSize);
}

// Builds one picture as a device-independent bitmap in its own mapping: header, colour table, then
// pixel rows. kSkipped means the source did not deliver, kStop that going on is pointless. message
// is set only where the user should be told why.
Outcome TransferOne(int index, Picture& picture, const char** message) {
  TW_IMAGEINFO info{};
  if (SourceCall(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) return Outcome::kSkipped;
  // 9999 is still accepted, 10000 is not.
  if (info.ImageWidth > 9999 || info.ImageLength > 9999) {
    *message = kTooLarge;
    return Outcome::kStop;
  }
  // Sources may report -1 for a size they do not know. Zero and negative values must stop here,
  // before the sizes become unsigned.
  if (info.ImageWidth < 1 || info.ImageLength < 1 || info.BitsPerPixel < 1) {
    *message = kUnsupported;
    return Outcome::kStop;
  }
  const int bits = info.BitsPerPixel;
  const int64_t width = info.ImageWidth, height = info.ImageLength;
  const uint64_t stride = rtxtwio::Stride(width, bits);
  const uint64_t imageBytes = stride * static_cast<uint64_t>(height);
  bool setupOk = false;
  const uint32_t buffer = PreferredBuffer(&setupOk);
  const bool first = index == 0;
  const uint64_t size = rtxtwio::MappingSize(imageBytes, buffer, first);

  char name[40];
  std::snprintf(name, sizeof name, rtxtwio::kPictureMappingFormat, rtxtwio::kPictureMappingPrefix, index);
  // A size of 0 makes no mapping, so the missing view below ends the loop.
  if (size) {
    // INVALID_HANDLE_VALUE asks for memory backed by the paging file; the 64-bit size is passed as
    // two halves.
    picture.mapping.Reset(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, (DWORD)(size >> 32),
                                               (DWORD)size, name));
    // A name someone already holds may be of any size: it counts as not made.
    if (picture.mapping && ::GetLastError() == ERROR_ALREADY_EXISTS) picture.mapping.Reset();
    if (picture.mapping)
      picture.view.Reset(::MapViewOfFile(picture.mapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, (SIZE_T)size));
  }
  if (!picture.view) {
    Release(picture);
    return Outcome::kStop;
  }

  // Only the first picture has room for the count in front of its header. Transfer fills it in
  // once the total is known.
  uint8_t* base = picture.Bytes() + (first ? rtxtwio::kCountSize : 0);
  auto header = reinterpret_cast<BITMAPINFOHEADER*>(base);
  std::memset(header, 0, sizeof *header);
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = (LONG)width;
  header->biHeight = (LONG)height;
  header->biPlanes = 1;
  header->biBitCount = (WORD)bits;
  header->biCompression = BI_RGB;
  header->biSizeImage = (DWORD)imageBytes;

  TW_UINT32 units = 0;
  // Without the unit the resolution cannot be converted, so the picture is given up.
  if (!GetOneValue(ICAP_UNITS, &units)) return Outcome::kSkipped;
  header->biXPelsPerMeter = rtxtwio::PixelsPerMetre(info.XResolution.Whole, info.XResolution.Frac, (uint16_t)units);
  header->biYPelsPerMeter = rtxtwio::PixelsPerMetre(info.YResolution.Whole, info.YResolution.Frac, (uint16_t)units);

  auto table = reinterpret_cast<RGBQUAD*>(base + sizeof *header);
  auto grey = [&](int count) {
    for (int k = 0; k < count; ++k) table[k] = RGBQUAD{(BYTE)k, (BYTE)k, (BYTE)k, 0};
  };
  // 1 bit gives 2 colours, 4 bits give 16; from 8 bits on it stays at 256, which also limits the
  // shift.
  const int maxColours = bits >= 8 ? 256 : (1 << bits);
  switch (info.PixelType) {
    case TWPT_BW: {
      header->biClrUsed = 2;
      TW_UINT32 flavour = 0;
      if (!GetOneValue(ICAP_PIXELFLAVOR, &flavour)) flavour = 0;
      const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0};
      // With the vanilla flavour a 0 bit is the lightest shade, so white comes first. A source
      // that does not answer is taken to mean black first.
      table[0] = flavour == TWPF_VANILLA ? white : black;
      table[1] = flavour == TWPF_VANILLA ? black : white;
      break;
    }
    case TWPT_GRAY:
      if (bits != 8) {
        *message = kUnsupported;
        return Outcome::kStop;
      }
      // The mark shares the field with the header size, so a reader has to remove it before using
      // biSize as a length.
      header->biSize |= rtxtwio::kGreyMark;
      header->biClrUsed = 256;
      grey(256);
      break;
    case TWPT_RGB:
      // biClrUsed stays 0 here, so the pixels follow the header directly.
      if (bits != 24) {
        *message = kUnsupported;
        return Outcome::kStop;
      }
      break;
    default: {
      TW_PALETTE8 palette{};
      if (SourceCall(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette) == TWRC_SUCCESS) {
        int count = palette.NumColors;
        // The table is limited to what the pixel depth can address, whatever number the source
        // reports.
        if (count > maxColours) count = maxColours;
        header->biClrUsed = count;
        for (int k = 0; k < count; ++k)
          table[k] = RGBQUAD{palette.Colors[k].Channel3, palette.Colors[k].Channel2, palette.Colors[k].Channel1, 0};
      } else {
        header->biClrUsed = maxColours;
        for (int k = 0; k < maxColours; ++k) {
          // Spreads the greys from 0 to 255: with 16 colours, entry 5 becomes 5 * 255 / 15 = 85
          // and entry 15 becomes 255.
          const BYTE v = (BYTE)(maxColours == 256 ? k : k * 255 / (maxColours - 1));
          table[k] = RGBQUAD{v, v, v, 0};
        }
      }
    }
  }

  // The pixels start after the entries in use, at 4 bytes each: 40 + 2 * 4 = 48 bytes from the
  // header for black and white, 40 + 1024 = 1064 for 256 greys.
  uint8_t* pixels = reinterpret_cast<uint8_t*>(table + header->biClrUsed);
  // What the mapping still holds from the first pixel on; area is the smaller of this and the
  // image, and limits the strips below.
  const uint64_t room = size - (uint64_t)(pixels - picture.Bytes());
  const uint64_t area = imageBytes < room ? imageBytes : room;
  bool transferred = false;
  const uint32_t strip = PreferredBuffer(&setupOk);
  if (setupOk) {
    // The source writes into this private buffer, and only checked lengths are copied into the
    // mapping.
    std::vector<uint8_t> own(strip);
    uint64_t at = 0;
    uint32_t bytesPerRow = 0;
    bool firstStrip = true, broken = false;
    // A source that keeps answering success without bytes (or once the picture is full)
    // would hold the loop for ever: so many empty strips in a row end the picture as one
    // that did not come.
    constexpr int kEmptyStripsAllowed = 64;
    int emptyStrips = 0;
    TW_UINT16 rc;
    for (;;) {
      TW_IMAGEMEMXFER transfer{};
      const uint64_t left = area - at;
      transfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      // The last strips shrink to what is left: an area of 1000 with strips of 400 offers 400,
      // 400, 200 and then 0.
      transfer.Memory.Length = (uint32_t)(left < strip ? left : strip);
      transfer.Memory.TheMem = own.data();
      rc = SourceCall(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &transfer);
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
      // Must come before the copy: more bytes than were offered would run past the buffer and
      // possibly the area. A row longer than the stride would not fit its place in the bitmap
      // either.
      if (transfer.BytesWritten > transfer.Memory.Length ||
          (transfer.BytesPerRow && transfer.BytesPerRow > stride)) {
        broken = true;
        break;
      }
      std::memcpy(pixels + at, own.data(), transfer.BytesWritten);
      at += transfer.BytesWritten;
      // The first strip's row length is taken for the whole picture.
      if (firstStrip) bytesPerRow = transfer.BytesPerRow;
      firstStrip = false;
      // Tested after the copy, because the strip that reports the end carries pixels too.
      if (rc == TWRC_XFERDONE) break;
      // Any strip with bytes starts the count again; the 65th empty one in a row ends the picture.
      emptyStrips = transfer.BytesWritten == 0 ? emptyStrips + 1 : 0;
      if (emptyStrips > kEmptyStripsAllowed) {
        broken = true;
        break;
      }
    }
    if (!broken && rc == TWRC_XFERDONE) {
      // The strips were packed one after another at the source's row length, so the rows are
      // finished only when all of them are there.
      rtxtwio::FinishRows(pixels, stride, height, bytesPerRow, bits, width);
      transferred = true;
    }
  }
  return transferred ? Outcome::kTransferred : Outcome::kSkipped;
}

// Fetches pictures until the source has no more, then closes the connection, publishes the count
// and wakes the caller, in that order. A skipped picture also ends the loop, but those already
// transferred are still handed over.
void Transfer() {
  HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  const char* message = nullptr;
  std::vector<Picture> pictures;
  int transferred = 0;
  TW_PENDINGXFERS pending{};
  do {
    Picture picture;
    // The number of pictures kept so far serves as the index, so the mapping names run on without
    // gaps from 0.
    const Outcome outcome = TransferOne(transferred, picture, &message);
    if (outcome == Outcome::kStop) {
      Release(picture);
      if (transferred == 0) SourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
      else if (message) SourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
      break;
    }
    // Cleared first, so that a call that fails without filling it leaves a Count of 0 and the loop
    // ends.
    pending = TW_PENDINGXFERS{};
    SourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    if (outcome == Outcome::kTransferred) {
      pictures.push_back(std::move(picture));
      ++transferred;
      if (transferred >= rtxtwio::kMaxPictures && pending.Count) {
        // The callers take at most this many: the rest are given up.
        TW_PENDINGXFERS reset{};
        SourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset);
        pending.Count = 0;
      }
    } else {
      Release(picture);
      pending.Count = 0;
    }
  } while (pending.Count);

  EndConnection();
  if (transferred) {
    int32_t count = transferred;
    // Written before the signal, so the caller finds the total at the start of the first mapping
    // when it wakes.
    std::memcpy(pictures[0].Bytes(), &count, sizeof count);
    for (Picture& p : pictures) {
      // The views can go, but the handles must stay: a named mapping disappears with its last
      // handle, and the caller may not have opened it yet.
      p.view.Reset();
      g.mappings.push_back(std::move(p.mapping));
    }
    // The WM_USER message sent below signals as well, which is how a run without pictures still
    // wakes the caller.
    SignalReady();
  }
  ::SetCursor(old ? old : ::LoadCursor(nullptr, IDC_ARROW));
  if (message) Warn(message);
  ::SendMessageA(g.window, WM_USER, 0, 0);
  g.acquireRequested = false;
}

// Offers a message to the open source. True means the source has taken it, and the main loop must
// not dispatch it again.
bool FilterMessage(MSG* msg) {
  TW_EVENT event{};
  event.pEvent = msg;
  event.TWMessage = MSG_NULL;
  if (SourceCall(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) != TWRC_DSEVENT) return false;
  if (event.TWMessage == MSG_XFERREADY && g.acquireRequested) {
    Transfer();
  } else if (event.TWMessage == MSG_CLOSEDSREQ) {
    // The source's dialog was closed: the connection ends first, then WM_USER + 1 leads to Quit
    // and its signal.
    EndConnection();
    ::SendMessageA(g.window, WM_USER + 1, 0, 0);
  }
  return true;
}

// Signals but does not leave the message loop, so the picture mappings stay open for the caller.
void Quit() {
  EndConnection();
  SignalReady();
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAcquire: Acquire(); return 0;
        case kSelect:
          // The signal follows whether or not the manager opened or a source was chosen, so a
          // cancelled dialog does not keep the caller waiting.
          if (OpenDsm()) {
            SelectSource();
            if (g.caller && ::IsWindow(g.caller)) ::SetForegroundWindow(g.caller);
            CloseDsm();
          }
          SignalReady();
          return 0;
        case kReport: ReportSource(); SignalReady(); return 0;
        case kQuit: Quit(); return 0;
      }
      break;
    case WM_CLOSE:
    case WM_ENDSESSION:
      Quit();
      return 0;
    case WM_USER + 1:
      if (g.mode) Quit();
      return 0;
    case WM_USER:
      if (g.mode) SignalReady();
      return 0;
    case WM_TIMER:
      // This is the one place that posts the quit message; WM_CLOSE and WM_DESTROY do not end the
      // loop.
      if (wParam == kCallerTimer && g.caller && !::IsWindow(g.caller)) {
        // The caller is gone and nobody will end this run: end it here.
        ::KillTimer(window, kCallerTimer);
        ::SendMessageA(window, WM_COMMAND, kQuit, 0);
        ::DestroyWindow(window);
        ::PostQuitMessage(0);
      }
      return 0;
    case WM_PALETTECHANGED:
      ::InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_DESTROY:
      return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const rtxtwio::Command command = rtxtwio::ParseCommandLine(::GetCommandLineA());
  // Without an operation the program ends before it makes a window, and nothing is signalled.
  if (!command.mode) return 0;
  g.mode = command.mode;
  g.caller = reinterpret_cast<HWND>(command.window);
  if (!command.title.empty()) g.caption = command.title;

  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconA(instance, "TW_APP_ICO");
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = rtxtwio::kWindowClass;
  ::RegisterClassA(&wc);
  // The window counts as visible but is disabled, one pixel in size and placed off the screen. It
  // owns the source's dialog and receives the commands.
  g.window = ::CreateWindowA(rtxtwio::kWindowClass, rtxtwio::kWindowTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_DISABLED,
                             -100, -100, 1, 1, nullptr, ::LoadMenuA(instance, MAKEINTRESOURCEA(101)), instance, nullptr);
  if (!g.window) return 1;
  FillIdentity();
  // Indexed by mode: 1 acquires, 2 selects, 3 reports, so the mode must not exceed 3. The command
  // is sent, not posted, and has run before the loop starts.
  const UINT commands[] = {0, kAcquire, kSelect, kReport};
  ::SendMessageA(g.window, WM_COMMAND, commands[g.mode], 0);

  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // While a source is open it sees each message first; what it takes is not translated or
    // dispatched.
    if (g.sourceOpen && FilterMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  // Closes the handles kept by Transfer; a picture that nobody else has open is gone after this.
  g.mappings.clear();
  return 0;
}
