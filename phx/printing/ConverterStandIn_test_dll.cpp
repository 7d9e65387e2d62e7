// A paper converter for the tests: answers the number in PHX_CONVERTER_ANSWER (0 unset),
// as a converter reports whether it changed the paper files.
#include <windows.h>

#include <cstdlib>

extern "C" __declspec(dllexport) int __cdecl ConvertStart(int) {
  char value[32] = {};
  if (!::GetEnvironmentVariableA("PHX_CONVERTER_ANSWER", value, sizeof value)) return 0;
  return std::atoi(value);
}
