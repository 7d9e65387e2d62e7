// ConverterList: the one list of format converters a program keeps, shared by the album
// and the retouch program.
//
// It loads the format plug-in libraries of the given folders, keeps one converter per
// format name (the newest version wins), matches files to converters by extension and
// offers one operation per plug-in command. Converters and libraries live as long as the
// list. Failures go through the program's error raiser (given when the list is made),
// which throws the program's own exception for a converter's error code: 0 is a silent
// cancellation, 1 .. 0xEFFF the program's message for that code (6 when no converter
// handles a file), and an own text of the converter from 0xF000 (null when it gave none).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Scoped.h"
#include "xtdhost/XTDProc.h"

class XtndExchange;

// Throws; never returns. ownText is the converter's text for codes from 0xF000, or null.
using ConverterErrorRaiser = void (*)(uint16_t code, const char* ownText);

// The error code the list raises when no converter handles a file.
constexpr uint16_t kNoConverterForFile = 6;

// What the list needs to know of the program it serves.
struct XTDListSetup {
  bool setupRun = false;            // the command line asks for a set-up run (no plug-ins)
  std::string programFolder;        // folder of the program file, empty when unknown
  std::string moduleFolder;         // folder of the application module
  const XTNDInfo* builtIn = nullptr;  // the built-in converter's record, registered first
  // Libraries looked for by name in the module folder besides the "*.XTD" files.
  std::vector<std::string> namedLibraries;
};

// One loaded plug-in library; unloaded when destroyed.
class XTDFile {
 public:
  XTDFile(ScopedModule module, std::string path, uint64_t fileTime);
  XTDFile(const XTDFile&) = delete;
  XTDFile& operator=(const XTDFile&) = delete;
  HMODULE Module() const { return module_.Get(); }
  const std::string& Path() const { return path_; }
  uint64_t FileTime() const { return fileTime_; }
  XTNDCountProc count = nullptr;
  XTNDGetInfoProc getInfo = nullptr;

 private:
  ScopedModule module_;
  std::string path_;
  uint64_t fileTime_;
};

class ConverterList {
 public:
  ConverterList(const XTDListSetup& setup, ConverterErrorRaiser raiser);
  virtual ~ConverterList();
  ConverterList(const ConverterList&) = delete;
  ConverterList& operator=(const ConverterList&) = delete;

  int Count() const { return int(procs_.size()); }
  XTDProc* At(int i) const;
  XTDProc* FindByName(const char* formatName) const;
  // The first converter that lists the path's extension and answers command (or, when
  // orCommand is not 0, that one).
  XTDProc* FindForFile(const char* path, uint16_t command, uint16_t orCommand = 0) const;
  int IndexOfFile(const char* path) const;
  const char* Description(int i) const;
  std::string FormatTextOfFile(const char* path) const;
  uint32_t FileTypeFlags(const char* path) const;
  std::string FilterEntry(int i) const;
  std::string AllFormatsFilter() const;
  bool CanRead(const char* path) const;
  bool CanWrite(const char* path) const;
  bool CanReadMetafile(const char* path) const;
  // The file's converter may read it on several threads at once (see XTDProc).
  bool ReadsConcurrently(const char* path) const;
  const std::string& OpenFilter() const { return openFilter_; }
  const std::string& SaveFilter() const { return saveFilter_; }
  int LibraryCount() const { return int(files_.size()); }

  void Read(const char* path, char* title, XtndExchange& image, int32_t option,
            XTNDProgressProc progress, HWND owner);
  void ReadEx(const char* path, char* title, XtndExchange& image, uint32_t* options,
              int32_t option, XTNDProgressProc progress, HWND owner);
  void Write(const char* path, char* title, XtndExchange& image, int32_t option,
             XTNDProgressProc progress, HWND owner);
  void WriteImage(const char* path, char* title, XtndExchange& image, uint32_t* options,
                  int32_t option, XTNDProgressProc progress, HWND owner);
  void ReadInfoRaw(const char* path, char* title256);
  void ReadInfo(const char* path, XTNDPicture* info);
  void ReadPreview(const char* path, XtndExchange& image);
  HENHMETAFILE ReadMetafile(const char* path, char* title, uint32_t* options, int32_t option,
                            XTNDProgressProc progress, HWND owner);
  void ReadWithOption(const char* path, char* title, XtndExchange& image, uint32_t option,
                      XTNDProgressProc progress);
  void WriteWithOption(const char* path, char* title, XtndExchange& image, uint32_t option,
                       XTNDProgressProc progress);
  void ReadExifRecord(const char* path, ExifInfoRecord& info);
  bool ReadOptionsDialog(int i, uint32_t* options, HWND owner);
  bool WriteOptionsDialog(int i, uint32_t* options, HWND owner);

  // Loads one library and registers its formats; dropped silently when it is no plug-in.
  void AddFile(const std::string& path, uint64_t fileTime);

  // Throws through the program's raiser.
  [[noreturn]] void Raise(uint16_t code, const char* ownText) const;

 private:
  void AddFolder(const std::string& folder, const char* pattern);
  void RegisterConverters(XTDFile& file, bool& taken);
  bool TakeFormat(const XTNDInfo& info, uint64_t fileTime);
  void BuildFilters();
  XTDProc* Require(const char* path, uint16_t command) const;
  void Clear();

  ConverterErrorRaiser raiser_;
  std::vector<std::unique_ptr<XTDFile>> files_;
  std::vector<std::unique_ptr<XTDProc>> procs_;
  std::string openFilter_;
  std::string saveFilter_;
};

// -1 when the existing converter is older than the new record, +1 when newer, 0 equal.
int CompareConverterVersion(const XTDProc& existing, const XTNDInfo& info, uint64_t fileTime);

