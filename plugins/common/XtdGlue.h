// What both plug-ins' request entries share: the picture exchange record of the plug-in
// contract seen as the codecs' XtdImage, the host's allocation callback as a sink, and
// the request entry's argument lists.
#pragma once
#include <windows.h>

#include <cstdarg>
#include <cstdint>

#include "XtdImage.h"
#include "plugins/contract/XtndInterface.h"

namespace xtd {

// The host's allocation and free callbacks behind the codecs' sink interface.
class HostPictureSink : public XtdImageSink {
 public:
  explicit HostPictureSink(XTNDPicture* record) : record_(record) {}
  bool Allocate(XtdImage& image) override;
  void Release(XtdImage& image) override;

 private:
  XTNDPicture* record_;
};

// A picture record as the codecs see it (for reading: the palette only; for writing:
// every field and plane).
XtdImage ImageFromRecord(const XTNDPicture& record);
// Writes the header fields of `image` into the record (the first 44 bytes).
void InfoToRecord(const XtdImage& image, XTNDPicture* record);

// The arguments of the read and write commands (3, 4) and of the "with options" ones
// (12, 13), taken from the request entry's variable list.
struct PictureArgs {
  uint16_t command = 0;
  const char* path = nullptr;
  char* name = nullptr;
  XTNDPicture* picture = nullptr;
  uint32_t* options = nullptr;  // commands 3 and 4
  uint32_t optionValue = 0;     // commands 12 and 13
  int32_t dialog = 0;
  HWND owner = nullptr;
  XTNDProgressProc progress = nullptr;
};
PictureArgs TakePictureArgs(uint16_t command, va_list args);

// What a format plug-in does for each command it implements; the request entry itself is
// the same for every plug-in (RunRequest). Each returns the entry's result and leaves its
// error code in the request block as its plug-in does. The last two are optional (null
// when the plug-in answers neither command 8 nor command 14).
struct FormatCommands {
  int32_t (*read)(XTNDRequest* request, const PictureArgs& args);
  int32_t (*write)(XTNDRequest* request, const PictureArgs& args);
  int32_t (*information)(XTNDRequest* request, const char* path, char* name, XTNDPicture* info,
                         XTNDPicture* preview);
  bool (*fileType)(const char* path, uint32_t& flags, XtdError& error);
  int32_t (*optionsDialog)(XTNDRequest* request, HWND owner, uint32_t* options);
  // Command 8: extension `index` with its dot into `buffer`; false past the last one.
  bool (*extension)(int32_t index, char* buffer) = nullptr;
  int32_t (*exif)(XTNDRequest* request, const char* path, ExifInfoRecord* info) = nullptr;
  // The movie plug-ins read only and answer their own command set. When `supports` is set it
  // is command 2's answer; a null handler above means the command does nothing, and
  // `readWithOption` sends command 12 to `read`.
  bool (*supports)(uint32_t command) = nullptr;
  bool readWithOption = false;
  // Command 15 (asked through command 2): information, file type and Exif keep no state
  // outside the call, so a host may run them on several threads at once.
  bool concurrentReads = false;
  // Commands 0, 1 and 6 when the plug-in keeps per-open state (null: 0 and 1 return 1, and
  // 6 does nothing).
  int32_t (*open)(XTNDRequest* request) = nullptr;
  int32_t (*close)(XTNDRequest* request) = nullptr;
  int32_t (*errorText)(XTNDRequest* request, char* buffer) = nullptr;
  // `_CountXTND`: null answers 1.
  int32_t (*count)() = nullptr;
  // Called once when the library is attached to a process.
  void (*attach)() = nullptr;
};

// Commands 0 to 5, 9, 11 and 13 are implemented, and 8 and 14 when the plug-in has them;
// command 2 answers for them (or `supports` does); every other command returns 1 without
// doing anything.
// Nothing thrown inside a command leaves the entry: running out of memory fails the
// command with error 4, anything else with error 1.
int32_t RunRequest(const FormatCommands& commands, XTNDRequest* request, va_list args);

// Writes `text` into a name buffer that holds at least 61 bytes, when there is one.
void SetName(char* buffer, const char* text);

}  // namespace xtd
