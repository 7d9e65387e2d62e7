// PHXMOVIE.EXE, the stand-in movie converter: takes one movie path as its command line (quoted
// when it holds blanks), writes the movie's first frame as a packed device-independent bitmap
// at offset 4 of the shared block "phxmovieObject" within the size stored at its offset 0,
// and exits with 0; any other exit code is a failure.
//
// Two variables of the environment it inherits let tests play a converter that fails or
// never ends: PHXMOVIE_STANDIN_EXIT=<code> exits at once with that code,
// PHXMOVIE_STANDIN_HANG=1 waits for good. A third plays a converter that is slow to end
// after writing: with PHXMOVIE_STANDIN_LINGER=<text>, a movie whose path holds the text,
// once its frame is written, sets the event "phxmovieStandinWritten" and waits for the event
// "phxmovieStandinGo" (at most 5 s) before it exits.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QtMovie.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"

namespace {

enum Exit : int { kOk = 0, kUsage = 1, kNotAMovie = 2, kNoBlock = 3, kTooLarge = 4 };

const char kBlockName[] = "phxmovieObject";

// The one argument after the program's own name, without its quotes; false when there is
// none or more than one.
bool MoviePath(const char* line, std::string& path) {
  const char* p = line;
  // The program's name: quoted, or up to the first blank.
  if (*p == '"') {
    p = sjis::Next(p);
    while (*p && *p != '"') p = sjis::Next(p);
    if (*p) p = sjis::Next(p);
  } else {
    while (*p && *p != ' ' && *p != '\t') p = sjis::Next(p);
  }
  while (*p == ' ' || *p == '\t') ++p;
  path.clear();
  if (*p == '"') {
    p = sjis::Next(p);
    const char* start = p;
    while (*p && *p != '"') p = sjis::Next(p);
    if (*p != '"') return false;
    path.assign(start, p);
    p = sjis::Next(p);
  } else {
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') p = sjis::Next(p);
    path.assign(start, p);
  }
  while (*p == ' ' || *p == '\t') ++p;
  return !path.empty() && *p == '\0';
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(file.Get(), &size) && size.QuadPart < 256 * 1024 * 1024;
  DWORD got = 0;
  if (ok) {
    bytes.resize((size_t)size.QuadPart);
    ok = bytes.empty() || (ReadFile(file.Get(), bytes.data(), (DWORD)bytes.size(), &got, nullptr) && got == bytes.size());
  }
  return ok;
}

int WriteBlock(const std::vector<uint8_t>& dib) {
  ScopedHandle mapping(OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, kBlockName));
  if (!mapping) return kNoBlock;
  ScopedMappedView owner(MapViewOfFile(mapping.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
  void* view = owner.Get();
  int result = kNoBlock;
  if (view) {
    MEMORY_BASIC_INFORMATION region = {};
    VirtualQuery(view, &region, sizeof region);
    uint32_t size = 0;
    std::memcpy(&size, view, 4);
    if (size > region.RegionSize) size = (uint32_t)region.RegionSize;
    if (size < 4 || dib.size() > size - 4) {
      result = kTooLarge;
    } else {
      std::memcpy(static_cast<uint8_t*>(view) + 4, dib.data(), dib.size());
      result = kOk;
    }
  }
  return result;
}

}  // namespace

int main() {
  char value[16] = {};
  if (GetEnvironmentVariableA("PHXMOVIE_STANDIN_EXIT", value, sizeof value)) return std::atoi(value);
  if (GetEnvironmentVariableA("PHXMOVIE_STANDIN_HANG", value, sizeof value)) Sleep(INFINITE);

  std::string path;
  if (!MoviePath(GetCommandLineA(), path)) return kUsage;
  std::vector<uint8_t> file, dib;
  if (!ReadFileBytes(path, file)) return kNotAMovie;
  if (!qt::FirstRawFrame(file, dib) && !qt::BitmapAsFrame(file, dib)) return kNotAMovie;
  const int result = WriteBlock(dib);
  char linger[MAX_PATH] = {};
  if (GetEnvironmentVariableA("PHXMOVIE_STANDIN_LINGER", linger, sizeof linger) && *linger &&
      path.find(linger) != std::string::npos) {
    ScopedHandle written(CreateEventA(nullptr, TRUE, FALSE, "phxmovieStandinWritten"));
    ScopedHandle go(CreateEventA(nullptr, TRUE, FALSE, "phxmovieStandinGo"));
    if (written) SetEvent(written.Get());
    if (go) WaitForSingleObject(go.Get(), 5000);
  }
  return result;
}
