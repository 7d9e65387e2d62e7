// Failures of the album program's imaging, as the commands that call it see them.
//
// The routines here throw; the command that called them catches at its top and shows the
// one message. An imaging error is one of the album program's own exceptions: its text is
// the message string, loaded when it is made, so every place that shows an exception shows
// it the same way. A cancellation is thrown as ImagingCancel and shows nothing. The texts
// of the 12000 block are the album base library's; 32763 is in imaging.rc, which the album
// program links.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"

// String ids of the messages the imaging code raises: the 12000 block of the album base
// library (read, write, disk-full, memory, not-this-format) and these two.
enum ImagingMessage : int {
  kMsgConverterBase = 12000,      // + a converter's error code below 0xF000
  kMsgUnknownError = 32763,       // "未知のエラー"
};

// An error shown to the user: by string id, or by a text a plug-in gave.
class ImagingError : public PhxException {
 public:
  explicit ImagingError(int messageId) : PhxException(static_cast<unsigned>(messageId)) {}
  explicit ImagingError(std::string text) : PhxException(std::move(text)) {}
  int MessageId() const { return static_cast<int>(Id()); }  // 0 when the error carries its own text
};

// The user (or a converter on the user's behalf) cancelled: the caller stops silently.
using ImagingCancel = PhxCancel;

[[noreturn]] inline void ThrowNoMemory() { throw ImagingError(kMsgNoMemory); }
