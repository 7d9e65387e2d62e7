// The CD-writing programs the album program can hand a data CD to: each tool finds out
// whether its program is installed, names itself, says which file names the program takes,
// and writes the list of files, starts the program and waits for its end.
#pragma once
#include <windows.h>

namespace cdr {

// Result codes of CreateDataCD and CheckFileName.
enum Result {
  kDone = 0,
  kCancelled = 1,
  kNoListFile = 2,
  kDiskFull = 3,
  kFailed = 5,
  kNameRefused = 7,
};

using IdleFn = void (*)();

}  // namespace cdr

class CDRTool {
 public:
  virtual bool Detect() = 0;
  virtual const char* GetKey() const = 0;
  virtual const char* GetName() const = 0;
  virtual int CheckFileName(const char* path) const = 0;
  virtual int CreateDataCD(int count, const char* const* paths, cdr::IdleFn idle) = 0;

 protected:
  ~CDRTool() = default;
};

class BsGOLD : public CDRTool {
 public:
  bool Detect() override;
  const char* GetKey() const override { return "bsgold"; }
  const char* GetName() const override { return "B's Recorder GOLD"; }
  int CheckFileName(const char* path) const override;
  int CreateDataCD(int count, const char* const* paths, cdr::IdleFn idle) override;

 private:
  char exe_[MAX_PATH] = {};
};

class WinCDR : public CDRTool {
 public:
  bool Detect() override;
  const char* GetKey() const override { return "wincdr"; }
  const char* GetName() const override { return "WinCDR"; }
  int CheckFileName(const char*) const override { return cdr::kDone; }
  int CreateDataCD(int count, const char* const* paths, cdr::IdleFn idle) override;

 private:
  char exe_[MAX_PATH] = {};
  char workFolder_[MAX_PATH] = {};
};

namespace cdr {

// A work folder as the list goes into it: a drive root ("D:" or "D:\") ends in '\', any
// other folder without one. A trail byte 5C of a double-byte character is no separator.
void NormalizeWorkFolder(char* folder);

// The program's product version as 16 hexadecimal digits ("%08lx%08lx"), "" without a
// version resource.
void ProductVersion(const char* exe, char (&text)[17]);

}  // namespace cdr

// The exported entry points (PHXCDR.DLL exports them by these names).
extern "C" {
int _CDR_LibInit();
int _CDR_NumToolKeys();
char* _CDR_EnumToolKey(int index, char* buffer);
int _CDR_FindToolKey(const char* key);
char* _CDR_GetToolName(const char* key, char* buffer);
int _CDR_CheckFileName(const char* key, const char* path);
int _CDR_CreateDataCD(const char* key, int count, const char* const* paths, HWND owner, cdr::IdleFn idle);
}
