// A stand-in for the scanner acquisition program. It writes its command line to
// "<own path>.cmdline" and then does what the variable RTXTWIO_STANDIN asks:
//   "name:<text>"   writes <text> into the mapping "TWdriverName" and ends;
//   "quit"          ends without signalling;
//   "wait:<ms>"     waits, then makes the pictures below as "pictures:1,24";
//   "hold:<event>"  waits until the test sets the named event, then does as "wait:";
//   "pictures:<list>" makes one picture per item of the comma-separated list (1, 4, 8, g
//                   for an 8-bit grey, 24, 16, bad for a header claiming more rows than
//                   the mapping holds), "count:<n>" before the list overrides the count in
//                   mapping 0; sets "ScanEvReadyData1" and waits to be ended.
// It never outlives a test by more than 30 seconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Scoped.h"
#include "rtxtwio/RtxTwioProtocol.h"

namespace {

std::vector<unsigned char> Bitmap(const std::string& kind, int index) {
  int bits = 24;
  bool grey = false, bad = false;
  if (kind == "1") bits = 1;
  else if (kind == "4") bits = 4;
  else if (kind == "8") bits = 8;
  else if (kind == "g") bits = 8, grey = true;
  else if (kind == "16") bits = 16;
  else if (kind == "bad") bad = true;
  const int width = 5, height = 3;
  const int colours = bits <= 8 ? (1 << bits) : 0;
  const int rowBytes = (width * bits + 31) / 32 * 4;
  std::vector<unsigned char> out(40 + colours * 4 + rowBytes * height, 0);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = bad ? 100000 : height;
  h.biPlanes = 1;
  h.biBitCount = (WORD)bits;
  h.biXPelsPerMeter = 3937;
  h.biYPelsPerMeter = 3937;
  std::memcpy(out.data(), &h, sizeof h);
  if (grey) out[3] |= 0x80;
  for (int i = 0; i < colours; ++i) {
    out[40 + 4 * i] = (unsigned char)(i * 255 / (colours - 1));
    out[40 + 4 * i + 1] = (unsigned char)(i * 255 / (colours - 1));
    out[40 + 4 * i + 2] = (unsigned char)(i * 255 / (colours - 1));
  }
  // Each row starts with its own number (bottom row first), and the picture's index.
  unsigned char* pixels = out.data() + 40 + colours * 4;
  for (int y = 0; y < height; ++y) {
    pixels[y * rowBytes] = (unsigned char)(y + 1);
    pixels[y * rowBytes + 1] = (unsigned char)index;
  }
  return out;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

HANDLE MakeMapping(int number, const std::vector<unsigned char>& bytes, bool withCount, int count) {
  char name[32];
  std::snprintf(name, sizeof name, rtxtwio::kPictureMappingFormat, rtxtwio::kPictureMappingPrefix, number);
  const DWORD size = (DWORD)bytes.size() + (withCount ? 4 : 0);
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
  if (!map) return nullptr;
  ScopedMappedView owner(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (unsigned char* view = static_cast<unsigned char*>(owner.Get())) {
    if (withCount) std::memcpy(view, &count, 4);
    std::memcpy(view + (withCount ? 4 : 0), bytes.data(), bytes.size());
  }
  return map;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::strcat(self, ".cmdline");
  const char* line = GetCommandLineA();
  if (FILE* f = std::fopen(self, "wb")) {
    std::fwrite(line, 1, std::strlen(line), f);
    std::fclose(f);
  }
  char mode[4096] = {};
  GetEnvironmentVariableA("RTXTWIO_STANDIN", mode, sizeof mode);
  std::string what = mode;
  if (what.rfind("name:", 0) == 0) {
    ScopedHandle map(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, rtxtwio::kDriverNameMapping));
    if (map) {
      ScopedMappedView view(MapViewOfFile(map.Get(), FILE_MAP_ALL_ACCESS, 0, 0, rtxtwio::kDriverNameSize));
      if (view) std::strncpy(static_cast<char*>(view.Get()), what.c_str() + 5, rtxtwio::kDriverNameSize - 1);
    }
    return 0;
  }
  if (what == "quit") return 0;
  if (what.rfind("wait:", 0) == 0) {
    Sleep((DWORD)std::atoi(what.c_str() + 5));
    what = "pictures:1,24";
  } else if (what.rfind("hold:", 0) == 0) {
    ScopedHandle release(OpenEventA(SYNCHRONIZE, FALSE, what.c_str() + 5));
    if (release) WaitForSingleObject(release.Get(), 30000);
    what = "pictures:1,24";
  }
  if (what.rfind("pictures:", 0) != 0) return 0;
  what = what.substr(9);
  int count = -1;
  if (what.rfind("count:", 0) == 0) {
    const size_t comma = what.find(',');
    count = std::atoi(what.c_str() + 6);
    what = comma == std::string::npos ? std::string() : what.substr(comma + 1);
  }
  const std::vector<std::string> kinds = Split(what);
  if (count < 0) count = (int)kinds.size();
  std::vector<HANDLE> maps;
  for (size_t i = 0; i < kinds.size(); ++i) maps.push_back(MakeMapping((int)i, Bitmap(kinds[i], (int)i), i == 0, count));
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, rtxtwio::kReadyEvent);
  if (ready) SetEvent(ready);
  Sleep(30000);  // the album program ends it once it has the pictures
  return 0;
}
