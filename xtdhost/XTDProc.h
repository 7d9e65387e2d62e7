// XTDProc: one format converter of a program's list, reached through the request entry of
// a format plug-in (or the built-in converter of the retouch image file).
//
// Every operation sends one command of the plug-in contract. A failing command becomes an
// exception through the list's error raiser (RaiseError): the code as it is, with the
// plug-in's own text for codes from 0xF000 when it gives one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/contract/XtndInterface.h"

class ConverterList;
class XtndExchange;

class XTDProc {
 public:
  // Sends command 0; throws as RaiseError when it fails.
  XTDProc(ConverterList* list, const XTNDInfo& info, uint64_t fileTime);
  virtual ~XTDProc();  // sends command 1
  XTDProc(const XTDProc&) = delete;
  XTDProc& operator=(const XTDProc&) = delete;

  const XTNDInfo& Info() const { return info_; }
  const char* FormatName() const { return formatName_; }
  const char* Description() const { return info_.description; }
  uint64_t FileTime() const { return fileTime_; }
  uint32_t Instance() const { return instance_; }

  // Commands up to 15 and the extensions are asked once, when the converter is opened:
  // the answers are the plug-in's fixed description, and a host that reads on several
  // threads must not send them to a converter that does not read concurrently.
  bool Supports(uint16_t command);
  // Commands 5, 9 and 14 may run on several threads at once (command 15 answered).
  bool ReadsConcurrently() { return Supports(XTND_CMD_CONCURRENT_READS); }
  // i-th extension with its dot; false when there is none.
  bool Extension(int index, std::string& extension);
  std::vector<std::string> Extensions();
  bool HandlesFile(const char* path);
  std::string FilterText();

  void Read(const char* path, char* title, XtndExchange& image, uint32_t* options, int32_t option,
            HWND owner, XTNDProgressProc progress);
  void Write(const char* path, char* title, XtndExchange& image, uint32_t* options, int32_t option,
             HWND owner, XTNDProgressProc progress);
  void ReadInfoRaw(const char* path, char* title256);
  // Picture information with the resolution rule applied: 0 becomes defaultDpi, and
  // values are held to 10 .. 9999.
  void ReadInfo(const char* path, XTNDPicture* info, uint32_t defaultDpi = 180);
  void ReadPreview(const char* path, XtndExchange& image);
  HENHMETAFILE ReadMetafile(const char* path, char* title, uint32_t* options, int32_t option,
                            HWND owner, XTNDProgressProc progress);
  uint32_t FileTypeFlags(const char* path);
  // true with the options set; true with options 0 when the converter lacks the dialog;
  // false when the user cancelled.
  bool ReadOptionsDialog(uint32_t* options, HWND owner);
  bool WriteOptionsDialog(uint32_t* options, HWND owner);
  void ReadWithOption(const char* path, char* title, XtndExchange& image, uint32_t option,
                      XTNDProgressProc progress);
  void WriteWithOption(const char* path, char* title, XtndExchange& image, uint32_t option,
                       XTNDProgressProc progress);
  void ReadExifRecord(const char* path, ExifInfoRecord& info);

  [[noreturn]] void RaiseError(uint16_t code);

 private:
  template <typename... Args>
  int32_t Send(uint16_t command, XTNDRequest& request, Args... args) {
    request = XTNDRequest{instance_, command, 0};
    return entry_(&request, args...);
  }
  template <typename... Args>
  void SendOrRaise(uint16_t command, Args... args) {
    XTNDRequest request;
    if (!Send(command, request, args...)) RaiseError(request.error);
  }
  bool OptionsDialog(uint16_t command, uint32_t* options, HWND owner);

  ConverterList* list_;
  XTNDInfo info_;
  char formatName_[4];
  uint64_t fileTime_;
  XTNDEntry entry_;
  uint32_t instance_ = 0;
  bool open_ = false;
  uint32_t supported_ = 0;  // bit n: command n (0 .. 15) is answered
  std::vector<std::string> extensions_;
};

// Texts equal without regard to case (double-byte characters compared whole).
bool EqualIgnoringCase(const std::string& a, const std::string& b);

// The window that owns converter dialogs when a caller gives none (the main window).
HWND ConverterOwnerWindow();
void SetConverterOwnerWindow(HWND window);
