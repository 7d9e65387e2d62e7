// Extension tools: outside programs an installer registers under HKEY_LOCAL_MACHINE to
// receive the marked photos of an album. Up to ten tools are read once per run; tools 1 to
// 9 are offered in the submenu "拡張機能" at the end of the Tools menu (16501 upward, the
// valid ones in order), tool 0 on a bar button (16510). Running a tool hands it each marked
// photo as the file itself, a copy or a converted picture in its image folder, on its
// command line or in a list file. Window thread only.
#pragma once
#include <windows.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "phx/core/base/BackupFile.h"

class PhxItemInfo;
class PhxPane;
class XTDList;

// A list of texts, each once (compared ignoring case).
class str_list {
 public:
  void AddUnique(const std::string& text);
  bool Contains(const char* text) const;
  void Clear() { items_.clear(); }
  std::string At(size_t i) const { return i < items_.size() ? items_[i] : std::string(); }
  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }

 private:
  std::vector<std::string> items_;
};

// One marked photo on its way to a tool.
struct PictArg {
  PhxItemInfo* entry = nullptr;
  bool convert = false;  // the picture is converted into path
  bool copy = false;     // the picture file is copied to path
  std::string path;      // what the tool receives
  int32_t width = 0, height = 0;  // after fitting
  std::unique_ptr<BackupFile> backup;  // made when the run writes at path
};

// One registered tool.
struct FuncInfo {
  str_list extensions;  // "AcceptExts", each with its period
  std::string menu, exePath, exeName, defArg, imageFolder, convertExt, listName, listNameEx, listFolder;
  int32_t originalFile = 1, copySupportedFiles = 1;
  int32_t minWidth = 1, minHeight = 1, maxWidth = INT_MAX, maxHeight = INT_MAX;
  int32_t equalSize = 0, minFiles = 1, maxFiles = 1, autoDelete = 0;

  void Clear() { *this = FuncInfo(); }
  // Reads the tool key of the name ("11530" .. "11539"); the tool stays empty when it is
  // missing or invalid. `formatExtensions`: what the format plug-ins offer, for a tool that
  // names none.
  void Read(const char* name, const std::vector<std::string>& formatExtensions);
  bool Normalise(const std::vector<std::string>& formatExtensions);
  bool IsValid() const;
  bool AcceptsCount(int count) const;
  std::string ProgramPath() const;
  std::string ListFilePath() const;
  // Whether the image folder is written to (copies, conversions or a list file).
  bool UsesImageFolder() const { return originalFile == 0 || !listName.empty() || !listNameEx.empty(); }

  // The size fitted into the tool's limits; false when it cannot be (a recorded size of 0
  // included). Products are taken in 64 bits.
  bool FitSize(int32_t& width, int32_t& height) const;
  bool PrepareArg(PictArg& arg, PhxItemInfo& photo, XTDList* formats) const;
  void MakeFiles(std::vector<PictArg>& args, XTDList* formats) const;
  bool WriteListFile(const std::vector<PictArg>& args) const;
  std::string BuildArguments(const std::vector<PictArg>& args) const;
  bool Launch(const std::string& arguments) const;
  // Hands the photos over; throws the failure's message (or a cancellation), having deleted
  // what it made at the photos' paths and put back the files they replaced.
  void Run(const std::vector<PhxItemInfo*>& photos, XTDList* formats) const;
};

// A list line's rotation after the path: " 0", " 90", " 270", " 180" for the entry's rotation
// bits 0x18 (nothing for other values).
std::string RotationSuffix(uint32_t entryFlags);

// The ten tools of the run.
class ExFuncManager {
 public:
  static constexpr int kTools = 10;
  void Load();  // first call of the run only
  const FuncInfo* Find(UINT command);
  bool AppendMenu(HMENU menu);
  int CommandOf(int tool) const { return ids_[tool]; }
  const FuncInfo& Tool(int tool) const { return tools_[tool]; }
  // For tests: read again at the next use.
  void Reset() { loaded_ = false; }

 private:
  FuncInfo tools_[kTools];
  bool loaded_ = false;
  int ids_[kTools] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
ExFuncManager& GetExFuncManager();

// The program's format list (conversions, the default extensions); none in a bare test.
void SetExtensionToolFormats(XTDList* formats);

void ExtensionMenuBuild(HMENU menu);
int ExtensionFirstCommand();  // 16501 when a tool of 1 to 9 is valid, else -1
bool IsExtensionFunctionEnabled(UINT command, const PhxPane* pane);
// The album window's handler (the built-in viewers pass the active album window's pane).
bool RunExtensionFunction(UINT command, PhxPane* pane);
bool RunExtensionTool(UINT command, const std::vector<PhxItemInfo*>& photos);

// Work files of tools with "AutoDelete" 1, removed at a later exit when older than an hour;
// only files inside the program's "TMP" folder are ever registered.
void RegisterExtensionWorkFiles(const FuncInfo& tool);
std::vector<std::string> ExtensionWorkFilePatterns();
void RemoveOldExtensionWorkFiles();
