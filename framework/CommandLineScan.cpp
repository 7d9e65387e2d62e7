#include "framework/CommandLineScan.h"

#include <cstring>

namespace {

bool IsSwitch(const char* arg) { return arg && (arg[0] == '/' || arg[0] == '-'); }

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Letters whose action only makes sense as a single run on one picture.
bool IsOneShotLetter(char c) { return c != 0 && std::strchr("CHASLTVW", c) != nullptr; }

struct LetterScan {
  bool allowed = true;    // cleared for good by a malformed parameter
  bool candidate = false;
};

// One action argument: up to four groups of an upper-case letter and a hexadecimal
// parameter, joined by ':' and ended by '/' (the file follows). A parameter that holds
// anything else spoils the one-shot candidate and stops letter scanning of every later
// argument; the current argument is still read on from that character.
void ScanActionArgument(const char* arg, LetterScan& scan) {
  const char* p = arg + 1;
  for (int groups = 0; groups < 4; ++groups) {
    char letter = *p;
    if (letter < 'A' || letter > 'Z') return;
    ++p;
    while (*p != ':' && *p != '/') {
      if (!IsHexDigit(*p)) {  // the end of the argument counts as such a character
        scan.candidate = false;
        scan.allowed = false;
        break;
      }
      ++p;
    }
    if (IsOneShotLetter(letter)) scan.candidate = true;
    if (*p == '/') return;
    if (*p == ':') ++p;
  }
}

}  // namespace

CommandLineScan ScanCommandLine(int argc, char** argv) {
  CommandLineScan result;
  LetterScan letters;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!IsSwitch(arg)) continue;
    if (std::strcmp(arg + 1, "Embedding") == 0) {
      result.embedding = true;
      if (i + 1 < argc && argv[i + 1] && !IsSwitch(argv[i + 1])) result.embeddingFile = argv[i + 1];
      break;
    }
    if (letters.allowed) ScanActionArgument(arg, letters);
  }
  result.oneShot = letters.candidate;
  return result;
}

bool HasCommandSwitch(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i) {
    if (IsSwitch(argv[i]) && std::strcmp(argv[i] + 1, name) == 0) return true;
  }
  return false;
}
