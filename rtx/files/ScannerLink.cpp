/*
 * Runs the external acquisition program and turns each bitmap it leaves in shared memory into a
 * picture for the registered opener. TwainAcquire and TwainSelectSource both go through
 * RunTwainHelper, which blocks until the wait ends, then reads the numbered mappings and passes
 * each one with its remaining byte count to ImportScannedDib. That function checks the header
 * against the count before touching rows, then builds a top-down image with a palette. The opener
 * must be set beforehand, or pictures are decoded and dropped.
 */
#include "rtx/files/ScannerLink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TWindow.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/Memory.h"
#include "rtxtwio/RtxTwioProtocol.h"
#include "rtxtwio/TwioCaller.h"

namespace {

// Set before CallerRun is constructed and cleared before pictures are imported, so an opener that
// asks sees no scan in progress.
bool gScanning = false;
int gTwainPresent = -1;  // not yet known
ScannedPictureOpener gOpener = nullptr;

int32_t Int(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Rounds to the nearest whole value and holds it in 10..9999. 11811 per metre gives (2999994 +
// 5000) / 10000 = 300, while 5 gives 0 and becomes 10. The 64-bit product keeps large inputs from
// overflowing.
int32_t DotsPerInch(int32_t perMetre) {
  return std::min<int64_t>(9999, std::max<int64_t>(10, ((int64_t)perMetre * 254 + 5000) / 10000));
}

// Null when there is no application or no main window; RunTwainHelper then still runs but skips
// disabling and reactivating windows.
HWND MainWindow() {
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  return main ? main->HWindow : nullptr;
}

// The enumeration's extra parameter carries the new state, so one callback both disables and
// enables. Returning TRUE keeps the enumeration going.
BOOL CALLBACK EnableChild(HWND window, LPARAM enable) {
  ::EnableWindow(window, (BOOL)enable);
  return TRUE;
}

std::string ProgramTitle(HWND main) {
  char title[256] = {};
  if (main) ::GetWindowTextA(main, title, sizeof title);
  return title;
}

}  // namespace

bool IsScanInProgress() { return gScanning; }

bool TwainAvailable() {
  if (gTwainPresent < 0) {
    char folder[MAX_PATH] = {};
    // A result of MAX_PATH or more means the buffer was too small and holds no usable path, so
    // only a shorter, non-zero length is accepted.
    const UINT n = ::GetWindowsDirectoryA(folder, MAX_PATH);
    std::string path = n && n < MAX_PATH ? folder : "";
    if (!sjis::EndsWith(path.c_str(), '\\')) path += '\\';
    path += "TWAIN_32.DLL";
    OFSTRUCT info{};
    // OF_EXIST opens and closes the file again, so no handle is left to release. A negative answer
    // is cached too.
    gTwainPresent = ::OpenFile(path.c_str(), &info, OF_EXIST) != HFILE_ERROR ? 1 : 0;
  }
  return gTwainPresent == 1;
}

void SetScannedPictureOpener(ScannedPictureOpener opener) { gOpener = opener; }

int TwainAcquire() { return RunTwainHelper(rtxtwio::kAcquireSwitch); }
int TwainSelectSource() { return RunTwainHelper(rtxtwio::kSelectSwitch); }

void BringTwainHelperToFront() {
  if (gScanning)
    if (HWND w = rtxtwio::CallerRun::ProgramWindow()) ::SetForegroundWindow(w);
}

int RunTwainHelper(const char* switchText) {
  HWND main = MainWindow();
  int result = 0;
  gScanning = true;
  rtxtwio::CallerRun run(ProgramFolderPath(), switchText, main, ProgramTitle(main).c_str());
  if (!run.Started()) {
    gScanning = false;
    ::SetLastError(run.StartError());
    return 0;
  }
  if (main) ::EnumChildWindows(main, EnableChild, FALSE);
  const bool ready = run.Wait();
  gScanning = false;
  if (ready) {
    // One pass is assumed until mapping 0 supplies the real count. If mapping 0 cannot be opened,
    // the loop ends after that pass.
    int32_t count = 1;
    for (int32_t i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, rtxtwio::kPictureMappingFormat, rtxtwio::kPictureMappingPrefix, (int)i);
      const ScopedHandle mapping(::OpenFileMappingA(FILE_MAP_READ, FALSE, name));
      // A missing mapping skips only that picture; later numbers are still tried.
      if (!mapping) continue;
      const ScopedMappedView mapped(::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
      const uint8_t* view = static_cast<const uint8_t*>(mapped.Get());
      if (view) {
        const size_t available = rtxtwio::BytesToViewEnd(view);
        if (i == 0) {
          count = available >= rtxtwio::kCountSize ? Int(view) : 0;
          // A count out of range is dropped to 0, not cut to the limit, so such a hand-over opens
          // nothing.
          if (count < 0 || count > rtxtwio::kMaxPictures) count = 0;
          if (count > 0) ImportScannedDib(view + rtxtwio::kCountSize, available - rtxtwio::kCountSize);
        } else {
          ImportScannedDib(view, available);
        }
        // Reports that a mapping was read, even if its count was 0 or its picture was refused.
        result = 1;
      }
    }
  }
  if (main) {
    ::EnumChildWindows(main, EnableChild, TRUE);
    ::SetForegroundWindow(main);
  }
  return result;
}

bool ImportScannedDib(const uint8_t* dib, size_t available) {
  // The fixed header fields read below all lie in the first 40 bytes.
  if (!dib || available < 40) return false;
  const uint32_t sizeField = (uint32_t)Int(dib);
  // The grey mark shares the size field, so it is masked off before the value is used as a length.
  const uint32_t headerSize = sizeField & ~rtxtwio::kGreyMark;
  const int32_t width = Int(dib + 4), height = Int(dib + 8);
  uint16_t bits = 0;
  std::memcpy(&bits, dib + 14, 2);
  if (bits == 16 || bits == 32) return false;
  if (headerSize < 40 || headerSize > available || width <= 0 || height <= 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  const uint32_t used = (uint32_t)Int(dib + 32);
  if (used > 256 || (bits <= 8 && used > (1u << bits))) return false;
  // A zero field means a full table up to 8 bits (256 entries for 8) and no table at 24 bits.
  const uint64_t colours = used ? used : (bits <= 8 ? (1u << bits) : 0);
  const uint64_t sourceRow = ((uint64_t)width * bits + 31) / 32 * 4;
  // The sum is done in 64 bits, where even the largest width and height at 24 bits fit, so a huge
  // header cannot wrap round to a small size.
  if (headerSize + colours * 4 + sourceRow * (uint64_t)height > available) return false;

  const int32_t perMetre = Int(dib + 24);
  const int32_t xDpi = perMetre ? DotsPerInch(perMetre) : 100;
  const int32_t yDpi = perMetre ? DotsPerInch(Int(dib + 28)) : 100;
  const bool grey = bits == 8 && (sizeField & rtxtwio::kGreyMark);
  const uint16_t outBits = bits == 4 ? 8 : bits;
  uint32_t parameter = bits == 1 ? 2 : bits == 4 ? 16 : 256;
  if (grey) parameter |= 0x80000000u;

  Colorpctldef image{};
  image.bits = outBits;
  image.width = (uint32_t)width;
  image.height = (uint32_t)height;
  // Rows are padded to 4 bytes at the output depth. Ten pixels at 4 bits take 8 bytes in the
  // source but 12 here once widened to 8 bits.
  image.rowBytes = (int32_t)(((uint64_t)width * outBits + 31) / 32 * 4);
  image.planeSize = (uint32_t)((uint64_t)image.rowBytes * height);
  image.pixels = static_cast<unsigned char*>(AllocZeroed(image.planeSize));
  if (!image.pixels) return false;
  const uint8_t* table = dib + headerSize;
  const uint8_t* rows = table + colours * 4;
  for (int32_t i = 0; i < height; ++i) {
    // Source rows run bottom up, so output row 0 comes from stored row height - 1.
    const uint8_t* from = rows + (size_t)(height - 1 - i) * sourceRow;
    unsigned char* to = image.pixels + (size_t)i * image.rowBytes;
    if (bits == 4) {
      for (int32_t x = 0; x < width; ++x) to[x] = (x & 1) ? (from[x / 2] & 0x0F) : (from[x / 2] >> 4);
    } else {
      std::memcpy(to, from, (size_t)std::min<uint64_t>(sourceRow, (uint64_t)image.rowBytes));
    }
  }
  // The program's 1-bit pictures have 1 for white: a table that starts with white is turned.
  if (bits == 1 && colours > 0 && table[2] != 0)
    for (uint32_t k = 0; k < image.planeSize; ++k) image.pixels[k] = (unsigned char)~image.pixels[k];
  std::vector<PalletDef> palette(PALLET_ENTRIES);
  for (int i = 0; i < PALLET_ENTRIES; ++i) {
    palette[i].index = (uint8_t)i;
    // Table entries are stored blue, green, red, with a fourth byte that is ignored. Slots past
    // the table get only their index.
    if ((uint64_t)i < colours) {
      palette[i].red = table[4 * i + 2];
      palette[i].green = table[4 * i + 1];
      palette[i].blue = table[4 * i];
    }
  }
  const bool opened = gOpener && gOpener(image, xDpi, yDpi, parameter, outBits == 24 ? nullptr : palette.data());
  // The pixels and palette live only for the opener's call, so an opener has to copy what it wants
  // to keep.
  FreeBlock(image.pixels);
  return opened;
}
