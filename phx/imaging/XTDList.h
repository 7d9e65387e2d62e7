// XTDList: the album program's one list of format converters.
//
// It loads the format plug-in libraries of the program folder, keeps one converter per
// format name (the newest version wins), matches files to converters by extension, builds
// the file-dialog filters and offers one operation per plug-in command. The application
// object makes it at start-up and destroys it at exit; converters and libraries live as
// long as the list. Failures are thrown as ImagingError / ImagingCancel.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "phx/imaging/XTDProc.h"
#include "platform/Scoped.h"

class XTDImage;
class ExifInfo;

// What the list needs to know of the program it serves.
struct XTDListSetup {
  bool setupRun = false;            // the command line asks for a set-up run (no plug-ins)
  std::string programFolder;        // folder of the program file, empty when unknown
  std::string moduleFolder;         // folder of the application module
  const XTNDInfo* builtIn = nullptr;  // the built-in converter's record, registered first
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

class XTDList {
 public:
  explicit XTDList(const XTDListSetup& setup);
  virtual ~XTDList();
  XTDList(const XTDList&) = delete;
  XTDList& operator=(const XTDList&) = delete;

  int Count() const { return int(procs_.size()); }
  XTDProc* At(int i) const;
  XTDProc* FindByName(const char* formatName) const;
  XTDProc* FindForFile(const char* path, uint16_t command) const;
  int IndexOfFile(const char* path) const;
  const char* Description(int i) const;
  std::string FormatTextOfFile(const char* path) const;
  uint32_t FileTypeFlags(const char* path) const;
  std::string FilterEntry(int i) const;
  std::string AllFormatsFilter() const;
  bool CanRead(const char* path) const;
  bool CanWrite(const char* path) const;
  bool CanReadMetafile(const char* path) const;
  const std::string& OpenFilter() const { return openFilter_; }
  const std::string& SaveFilter() const { return saveFilter_; }
  int LibraryCount() const { return int(files_.size()); }

  void Read(const char* path, char* title, XTDImage& image, int32_t option,
            XTNDProgressProc progress, HWND owner);
  void ReadEx(const char* path, char* title, XTDImage& image, uint32_t* options, int32_t option,
              XTNDProgressProc progress, HWND owner);
  void Write(const char* path, char* title, XTDImage& image, int32_t option,
             XTNDProgressProc progress, HWND owner);
  void WriteImage(const char* path, char* title, XTDImage& image, uint32_t* options,
                  int32_t option, XTNDProgressProc progress, HWND owner);
  void ReadInfoRaw(const char* path, char* title256);
  void ReadInfo(const char* path, XTNDPicture* info);
  void ReadPreview(const char* path, XTDImage& image);
  HENHMETAFILE ReadMetafile(const char* path, char* title, uint32_t* options, int32_t option,
                            XTNDProgressProc progress, HWND owner);
  void ReadWithOption(const char* path, char* title, XTDImage& image, uint32_t option,
                      XTNDProgressProc progress);
  void WriteWithOption(const char* path, char* title, XTDImage& image, uint32_t option,
                       XTNDProgressProc progress);
  void ReadExifInfo(const char* path, ExifInfo& info);
  bool ReadOptionsDialog(int i, uint32_t* options, HWND owner);
  bool WriteOptionsDialog(int i, uint32_t* options, HWND owner);

  // Loads one library and registers its formats; dropped silently when it is no plug-in.
  void AddFile(const std::string& path, uint64_t fileTime);

 private:
  void AddFolder(const std::string& folder, const char* pattern);
  void RegisterConverters(XTDFile& file, bool& taken);
  bool TakeFormat(const XTNDInfo& info, uint64_t fileTime);
  void BuildFilters();
  XTDProc* Require(const char* path, uint16_t command) const;
  void Clear();

  std::vector<std::unique_ptr<XTDFile>> files_;
  std::vector<std::unique_ptr<XTDProc>> procs_;
  std::string openFilter_;
  std::string saveFilter_;
};

// -1 when the existing converter is older than the new record, +1 when newer, 0 equal.
int CompareConverterVersion(const XTDProc& existing, const XTNDInfo& info, uint64_t fileTime);
