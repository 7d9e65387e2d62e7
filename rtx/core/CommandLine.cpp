/*
 * Sorts arguments by their text alone into command words, switches and paths, keeping no state
 * between calls. ParseActionArgs strips the action groups off a path; CountFileArguments and
 * CommandLineHasPrint pass arguments through it and accept a path only when it is not empty and
 * ResolveFileName succeeds on it.
 */
#include "rtx/core/CommandLine.h"

#include <windows.h>

#include <cstring>

#include "rtx/core/base/TextRoutines.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsSwitch(const char* argument) { return argument && (*argument == '-' || *argument == '/'); }

}  // namespace

const char* ParseActionArgs(const char* argument, ActionArgs& out) {
  out.Clear();
  if (!argument) return nullptr;
  if (!IsSwitch(argument)) return argument;
  const char* p = argument + 1;
  int groups = 0;
  while (groups < 4 && *p != '/') {
    if (*p < 'A' || *p > 'Z') {
      out.Clear();
      return nullptr;
    }
    const char letter = *p++;
    uint32_t value = 0;
    // A group without digits has the number 0, so "-R/x" is accepted. The digits 2328 build up
    // through 2, 35 and 562 to 9000. Beyond eight digits only the low 32 bits remain, and FFFFFFFF
    // is stored as -1.
    while (*p != ':' && *p != '/') {
      const int digit = HexDigit(*p);
      if (digit < 0) {  // also the end of the text
        out.Clear();
        return nullptr;
      }
      value = value * 16 + (uint32_t)digit;
      ++p;
    }
    out.letters[groups] = letter;
    out.parameters[groups] = (int32_t)value;
    ++groups;
    if (*p == ':') ++p;
  }
  // Rejects "//x", which has no group, and a fifth group, whose letter stands where the '/' has to
  // be.
  if (groups > 0 && *p == '/') return p + 1;
  out.Clear();
  return nullptr;
}

bool IsSwitchWord(const char* argument, const char* word) {
  return IsSwitch(argument) && _stricmp(argument + 1, word) == 0;
}

int ParseCommandWords(int argc, char** argv) {
  static const struct {
    const char* word;
    int flag;
  } kWords[] = {{"nologo", kCmdNoLogo}, {"reg", kCmdReg}, {"unreg", kCmdUnreg},
                {"projname", kCmdProjName}, {"goodname", kCmdGoodName}};
  int flags = 0;
  for (int i = 1; i < argc; ++i)
    for (const auto& w : kWords)
      if (IsSwitchWord(argv[i], w.word)) flags |= w.flag;
  return flags;
}

int CountFileArguments(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    ActionArgs args;
    char full[MAX_PATH];
    const char* path = ParseActionArgs(argv[i], args);
    if (path && *path && ResolveFileName(path, full)) ++count;
  }
  return count;
}

bool CommandLineHasPrint(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    // The file must come right after the switch: "/p /nologo a.jpg" does not count as printing.
    if (!IsSwitchWord(argv[i], "p")) continue;
    ActionArgs args;
    char full[MAX_PATH];
    const char* path = ParseActionArgs(argv[i + 1], args);
    if (path && *path && ResolveFileName(path, full)) return true;
  }
  return false;
}
