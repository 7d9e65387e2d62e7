/*
 * Turns a host's request with its variable arguments into typed calls to a plug-in's functions,
 * and converts between the host's picture record and XtdImage. RunRequest hands the request to
 * Dispatch, which unpacks the arguments for the command and calls the matching entry of
 * FormatCommands. The arguments carry no types, so the order and types of the va_arg calls are the
 * contract with the host. A codec gets its pixel memory from the host through HostPictureSink. A
 * failure caught here returns 0 with the reason in the request's error word.
 */
#include "XtdGlue.h"

#include <cstring>
#include <new>

namespace xtd {

// The image arrives with its size and smallest row length, which go into the record before the
// host's callback runs. The callback may choose longer rows, and the image then takes over the
// host's row lengths and pointers.
bool HostPictureSink::Allocate(XtdImage& image) {
  if (!record_ || !record_->allocate) return false;
  const int32_t unpadded = image.rowBytes;
  InfoToRecord(image, record_);
  record_->background = image.key;
  if (!record_->allocate(record_)) return false;
  // Trust the host's rows only as far as they hold what will be written.
  const bool rowsOk = record_->pixels && (int64_t)record_->rowBytes >= unpadded;
  // The mask has one bit per pixel rounded up to whole bytes, so a width of 10 needs (10 + 7) / 8
  // = 2 bytes. Without a mask kind neither the pointer nor the length matters.
  const bool maskOk = image.maskKind == 0 ||
                      (record_->mask && (int64_t)record_->maskRowBytes >= (image.width + 7) / 8);
  if (!rowsOk || !maskOk) {
    // The host has already allocated at this point and the caller gets only false, so the memory
    // is given back here.
    if (record_->release) record_->release(record_);
    return false;
  }
  // From here on the codec must step from row to row by the host's length, not by the one it asked
  // for.
  image.rowBytes = (int32_t)record_->rowBytes;
  image.pixels = static_cast<uint8_t*>(record_->pixels);
  image.maskRowBytes = (int32_t)record_->maskRowBytes;
  image.mask = static_cast<uint8_t*>(record_->mask);
  return true;
}

void HostPictureSink::Release(XtdImage& image) {
  if (record_ && record_->release) record_->release(record_);
  // The pointers led into the host's memory and must not be used after the release.
  image.pixels = nullptr;
  image.mask = nullptr;
}

// Copies the numbers but shares the pixel, palette and mask memory, so the image is usable only as
// long as the record's buffers exist.
XtdImage ImageFromRecord(const XTNDPicture& r) {
  XtdImage image;
  image.width = (int32_t)r.width;
  image.height = (int32_t)r.height;
  image.xDpi = (int32_t)r.xResolution;
  image.yDpi = (int32_t)r.yResolution;
  image.colourType = (int32_t)r.colorType;
  image.bits = (int32_t)r.bitsPerPixel;
  image.colours = (int32_t)r.paletteEntries;
  image.rowBytes = (int32_t)r.rowBytes;
  image.maskKind = (int32_t)r.maskKind;
  image.maskBits = (int32_t)r.maskBits;
  image.maskRowBytes = (int32_t)r.maskRowBytes;
  image.pixels = static_cast<uint8_t*>(r.pixels);
  // An entry such as 0x00FF0000 is read bytewise as red 0, green 0, blue 255 and a zero, the low
  // byte coming first.
  image.palette = reinterpret_cast<uint8_t*>(r.palette);
  image.mask = static_cast<uint8_t*>(r.mask);
  image.key = r.background;
  return image;
}

// Pointers and the background are left alone: the buffers are the host's to set, and Allocate
// writes the background itself.
void InfoToRecord(const XtdImage& image, XTNDPicture* r) {
  if (!r) return;
  r->width = (uint32_t)image.width;
  r->height = (uint32_t)image.height;
  r->xResolution = (uint32_t)image.xDpi;
  r->yResolution = (uint32_t)image.yDpi;
  r->colorType = (uint32_t)image.colourType;
  r->bitsPerPixel = (uint32_t)image.bits;
  r->paletteEntries = (uint32_t)image.colours;
  r->rowBytes = (uint32_t)image.rowBytes;
  r->maskKind = (uint32_t)image.maskKind;
  r->maskBits = (uint32_t)image.maskBits;
  r->maskRowBytes = (uint32_t)image.maskRowBytes;
}

// The list is passed by value, so after this call the caller must not take further arguments from
// its own copy.
PictureArgs TakePictureArgs(uint16_t command, va_list args) {
  PictureArgs a;
  a.command = command;
  a.path = va_arg(args, const char*);
  a.name = va_arg(args, char*);
  a.picture = va_arg(args, XTNDPicture*);
  // The two commands with an option pass the value itself, where the others pass a pointer, a
  // dialog flag and an owner window. Taking the wrong set would misread the progress callback that
  // follows.
  if (command == XTND_CMD_READ_WITH_OPTION || command == XTND_CMD_WRITE_WITH_OPTION) {
    a.optionValue = va_arg(args, uint32_t);
  } else {
    a.options = va_arg(args, uint32_t*);
    a.dialog = va_arg(args, int32_t);
    a.owner = va_arg(args, HWND);
  }
  a.progress = va_arg(args, XTNDProgressProc);
  return a;
}

namespace {

// Answers for plug-ins without a supports function of their own. The optional commands count as
// supported only when the plug-in filled in the matching entry.
bool DefaultSupports(const FormatCommands& commands, uint32_t command) {
  switch (command) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 9: case 11: case 13: return true;
    case XTND_CMD_EXTENSION: return commands.extension != nullptr;
    case XTND_CMD_EXIF: return commands.exif != nullptr;
    case XTND_CMD_CONCURRENT_READS: return commands.concurrentReads;
  }
  return false;
}

int32_t Dispatch(const FormatCommands& commands, XTNDRequest* request, va_list args) {
  switch (request->command) {
    case XTND_CMD_OPEN:
      return commands.open ? commands.open(request) : 1;
    case XTND_CMD_CLOSE:
      return commands.close ? commands.close(request) : 1;
    case XTND_CMD_SUPPORTS: {
      // Only the low 16 bits name the command, so anything above them is dropped before the
      // comparison.
      const uint32_t command = va_arg(args, uint32_t) & 0xFFFF;
      if (commands.supports) return commands.supports(command) ? 1 : 0;
      return DefaultSupports(commands, command) ? 1 : 0;
    }
    case XTND_CMD_READ:
      if (!commands.read) break;
      return commands.read(request, TakePictureArgs(request->command, args));
    case XTND_CMD_READ_WITH_OPTION:
      // readWithOption is only tested here; the same read function serves both commands and can
      // tell them apart by the command stored in its arguments.
      if (!commands.read || !commands.readWithOption) break;
      return commands.read(request, TakePictureArgs(request->command, args));
    case XTND_CMD_WRITE:
    case XTND_CMD_WRITE_WITH_OPTION:
      if (!commands.write) break;
      return commands.write(request, TakePictureArgs(request->command, args));
    case XTND_CMD_INFORMATION: {
      if (!commands.information) break;
      const char* path = va_arg(args, const char*);
      char* name = va_arg(args, char*);
      XTNDPicture* info = va_arg(args, XTNDPicture*);
      XTNDPicture* preview = va_arg(args, XTNDPicture*);
      return commands.information(request, path, name, info, preview);
    }
    case XTND_CMD_FILE_TYPE: {
      if (!commands.fileType) break;
      const char* path = va_arg(args, const char*);
      uint32_t* flags = va_arg(args, uint32_t*);
      uint32_t value = 0;
      // Starts as a read error, so a function that fails without setting a reason still reports
      // one.
      XtdError error = kErrRead;
      if (!commands.fileType(path, value, error)) {
        request->error = (uint16_t)error;
        return 0;
      }
      if (flags) *flags = value;
      if (commands.supports) request->error = 0;  // the movie plug-ins clear the word
      return 1;
    }
    case XTND_CMD_ERROR_TEXT:
      if (commands.errorText) return commands.errorText(request, va_arg(args, char*));
      break;
    case XTND_CMD_WRITE_OPTIONS_DIALOG: {
      if (!commands.optionsDialog) break;
      HWND owner = va_arg(args, HWND);
      uint32_t* options = va_arg(args, uint32_t*);
      return commands.optionsDialog(request, owner, options);
    }
    case XTND_CMD_EXTENSION:
      if (commands.extension) {
        const int32_t index = va_arg(args, int32_t);
        char* buffer = va_arg(args, char*);
        return commands.extension(index, buffer) ? 1 : 0;
      }
      break;
    case XTND_CMD_EXIF:
      if (commands.exif) {
        const char* path = va_arg(args, const char*);
        ExifInfoRecord* info = va_arg(args, ExifInfoRecord*);
        return commands.exif(request, path, info);
      }
      break;
  }
  return 1;  // commands the plug-ins do not implement do nothing
}

}  // namespace

int32_t RunRequest(const FormatCommands& commands, XTNDRequest* request, va_list args) {
  // Without a request there is no place for an error code, so the result alone reports the
  // failure.
  if (!request) return 0;
  // Nothing may leave the library as an exception: the hosts are C callers. Row buffers
  // and tables come from the standard containers (out of memory), and a host's allocation
  // callback written in C++ may throw through the codec. Every file and palette builder
  // is released by its owner on the way out.
  try {
    return Dispatch(commands, request, args);
  } catch (const std::bad_alloc&) {
    request->error = kErrMemory;
  } catch (...) {
    request->error = kErrRead;
  }
  return 0;
}

// The buffer must hold at least 61 bytes, because strncpy fills all 60 places with zeros after a
// short text.
void SetName(char* buffer, const char* text) {
  if (!buffer) return;
  std::strncpy(buffer, text, 60);
  // A text of 60 characters or more is copied without a terminator: one of 80 is cut to 60 and
  // ended here.
  buffer[60] = '\0';
}

}  // namespace xtd
