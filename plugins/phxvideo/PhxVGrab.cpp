// PHXVGRAB.EXE, the video plug-in's grabber: takes one movie path as its command line
// (quoted when it holds blanks), grabs the frame through the media framework on its own
// thread and writes the reply (GrabberRun.h) to its standard output. The plug-in ends it
// when it does not answer in time, so nothing here needs a time limit of its own.
#include <windows.h>

#include <string>
#include <vector>

#include "GrabberRun.h"

namespace {

// The one argument after the program's own name, without its quotes.
bool MoviePath(const char* line, std::string& path) {
  const char* p = line;
  if (*p == '"') {
    p = std::strchr(p + 1, '"');
    if (!p) return false;
    ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '"') return false;
  const char* end = std::strchr(p + 1, '"');
  if (!end || end[1] != '\0') return false;
  path.assign(p + 1, end);
  return !path.empty();
}

bool WriteAll(HANDLE out, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    DWORD wrote = 0;
    const DWORD chunk = size > (1u << 20) ? (1u << 20) : (DWORD)size;
    if (!WriteFile(out, p, chunk, &wrote, nullptr) || wrote == 0) return false;
    p += wrote;
    size -= wrote;
  }
  return true;
}

}  // namespace

int main() {
  using namespace phxvideo;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  std::string path;
  if (!MoviePath(GetCommandLineA(), path)) return 1;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return 1;

  GrabReply reply = {kReplyMagic, kNoImage, S_OK, 0};
  std::vector<uint8_t> image;
  if (SUCCEEDED(CoInitialize(nullptr))) {
    HRESULT failure = S_OK;
    if (GrabImage(path.c_str(), image, failure)) {
      reply.kind = kImage;
      reply.bytes = (uint32_t)image.size();
    } else if (FAILED(failure)) {
      reply.kind = kMediaFailure;
      reply.failure = failure;
    }
    CoUninitialize();
  }
  if (!WriteAll(out, &reply, sizeof reply)) return 1;
  if (reply.kind == kImage && !WriteAll(out, image.data(), image.size())) return 1;
  return 0;
}
