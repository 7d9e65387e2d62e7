// The retouch program's command line: command words ("nologo", "reg", "unreg",
// "projname", "goodname"), the switches that act on the next argument ("p", "OvImageEdit")
// or by themselves ("OpenClipI"), and action arguments: '-' or '/', one to four groups of an
// upper-case letter and a hexadecimal number separated by ':', then '/' and a file path
// (-R2328/C:\photo.jpg rotates the picture by 90.00 degrees once it has opened).
#pragma once
#include <cstdint>
#include <string>

constexpr int kCmdNoLogo = 0x01;
constexpr int kCmdReg = 0x02;
constexpr int kCmdUnreg = 0x04;
constexpr int kCmdProjName = 0x10;
constexpr int kCmdGoodName = 0x20;

struct ActionArgs {
  char letters[4] = {};
  int32_t parameters[4] = {};
  void Clear() { *this = ActionArgs{}; }
  bool Any() const { return letters[0] != 0; }
};

// The path of an argument: the argument itself when it is no switch, the text after the
// action groups for an action argument (letters and parameters filled), else null (a
// switch; letters and parameters cleared).
const char* ParseActionArgs(const char* argument, ActionArgs& out);
int ParseCommandWords(int argc, char** argv);
// Whether the text after a switch's first character equals word, ignoring case.
bool IsSwitchWord(const char* argument, const char* word);
// File arguments after the program name whose full path can be formed.
int CountFileArguments(int argc, char** argv);
// Whether some file argument directly follows the switch "p".
bool CommandLineHasPrint(int argc, char** argv);
