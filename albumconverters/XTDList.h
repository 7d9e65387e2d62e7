// XTDList: the album program's one list of format converters.
//
// The list itself is the suite's shared host (xtdhost/ConverterList.h); the album program
// makes it at start-up and destroys it at exit. Its failures are the album program's:
// ImagingError with message 12000 + code, the plug-in's own text, 32763 for an own code
// without a text, and ImagingCancel for code 0.
#pragma once

#include "xtdhost/ConverterList.h"
#include "xtdhost/XTDProc.h"

class ExifInfo;
class XTDImage;

class XTDList : public ConverterList {
 public:
  // The album program also looks for its movie and video libraries by name.
  explicit XTDList(const XTDListSetup& setup);

  void ReadExifInfo(const char* path, ExifInfo& info);

 protected:
  // A program with failures of its own: only the "*.XTD" files, through its raiser.
  XTDList(const XTDListSetup& setup, ConverterErrorRaiser raiser);
};

// Message id of a converter error code below 0xF000 (0 for a silent cancellation).
int ConverterErrorMessageId(uint16_t code);
// Throws the album program's exception for a converter's error code.
[[noreturn]] void RaiseImagingError(uint16_t code, const char* ownText);
