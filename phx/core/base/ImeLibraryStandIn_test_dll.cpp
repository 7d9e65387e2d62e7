// A stand-in for the outside input-method library, for the album program's tests: its two
// ordinals record each call in the environment variable PHX_IME_CALLS of the process.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
void Record(const char* call) {
  char buf[512] = {};
  GetEnvironmentVariableA("PHX_IME_CALLS", buf, sizeof buf);
  std::string calls = std::string(buf) + call + ";";
  SetEnvironmentVariableA("PHX_IME_CALLS", calls.c_str());
}
}  // namespace

extern "C" int WINAPI ImeModeIsOn(HIMC) {
  Record("238");
  return 1;
}

extern "C" int WINAPI ImeSetMode(HIMC, int on) {
  Record(on ? "237:1" : "237:0");
  return 1;
}
