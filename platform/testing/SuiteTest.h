// Small helpers shared by the suite's tests: fixtures in the source tree and scratch
// folders that are removed again. Tests run under Wine with the program folder as the
// working directory.
#pragma once
#include <string>
#include <vector>

struct HWND__;

namespace suitetest {

// A file of the source tree as a Windows path (the test command sets SUITE_SOURCE_DIR).
std::string SourcePath(const std::string& relative);

// The program folder (the folder of the running test program), ending without '\'.
std::string ProgramFolder();

std::vector<unsigned char> ReadAll(const std::string& path);
bool WriteAll(const std::string& path, const void* data, size_t size);
// Whether a file or folder can be opened with no sharing at all: false while any handle
// (an open file, a search in a folder) is still open on it.
bool CanOpenExclusively(const std::string& path);

// Processor time the calling thread has used so far, in seconds (user and kernel). Tests
// that bound how an operation grows measure this rather than the wall clock, which a busy
// machine stretches many times over.
double ThreadCpuSeconds();

// The first visible top-level window of the calling thread with the class (null: any) and
// the caption (null: any), or null. Tests run beside other test programs on one desktop, so
// a dialog, message box or popup menu (#32768) the test's own thread opened is found here
// rather than with FindWindow, which may answer another program's window.
HWND__* ThreadWindow(const char* cls, const char* caption = nullptr);

// Every visible message box or dialog (#32770) of the calling thread but the one captioned
// keep (null: none is kept) is answered with OK, its text (the static 0xFFFF) added to texts
// when given. A test that answers a dialog from a timer closes with it what the dialog's
// command shows over the dialog.
void CloseThreadBoxes(const char* keep, std::vector<std::string>* texts);

// A new empty folder under the system's temporary folder, removed with its contents when
// the object ends. The name may carry Shift-JIS text (e.g. "表ソ") to exercise paths.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag = "t");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

}  // namespace suitetest
