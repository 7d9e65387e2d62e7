// One converter: the commands of the plug-in contract and their error rule.
#include "xtdhost/XTDProc.h"

#include <shlwapi.h>

#include <cstring>

#include "platform/Sjis.h"
#include "xtdhost/ConverterList.h"
#include "xtdhost/XtndExchange.h"

namespace {

// Drives one format plug-in through its single request entry: file operations send a command
// number with its arguments and turn a zero result into an exception through RaiseError. The
// constructor opens the plug-in, keeps the returned instance for every later request, then caches
// the supported commands and the extensions that file matching and the filter text rely on. The
// destructor closes an opened instance. Calls that show windows fall back to one owner window
// shared by all converters.
HWND gConverterOwner = nullptr;

// Still null when the caller gives no window and no main window has been set.
HWND OwnerOrMain(HWND owner) { return owner ? owner : ConverterOwnerWindow(); }

// Extensions compared without regard to case; CharUpperBuffA leaves double-byte
// characters whole under the ANSI code page.
std::string UpperCase(const std::string& text) {
  std::string upper = text;
  if (!upper.empty()) CharUpperBuffA(&upper[0], DWORD(upper.size()));
  return upper;
}

// The most extensions a converter is asked for: a plug-in that never says "no more"
// must not hang the host.
constexpr int kMaxExtensions = 64;

}  // namespace

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

HWND ConverterOwnerWindow() { return gConverterOwner; }
void SetConverterOwnerWindow(HWND window) { gConverterOwner = window; }

XTDProc::XTDProc(ConverterList* list, const XTNDInfo& info, uint64_t fileTime)
    : list_(list), info_(info), fileTime_(fileTime), entry_(info.entry) {
  // The plug-in's text may fill the whole array, so the last byte is forced to zero before
  // FilterText reads it as a string.
  info_.description[sizeof info_.description - 1] = 0;
  std::memcpy(formatName_, info_.formatName, 3);
  formatName_[3] = 0;
  if (info_.flags == 0) info_.flags = XTND_DEFAULT_FLAGS;
  XTNDRequest request;
  request = XTNDRequest{0, XTND_CMD_OPEN, 0};
  // A failed open leaves the constructor by exception, so the destructor does not run and no close
  // command is sent.
  if (!entry_(&request)) RaiseError(request.error);
  instance_ = request.instance;
  open_ = true;
  // Asks through Send, not Supports: open_ is already true, so Supports would answer from the
  // half-built mask.
  for (uint16_t command = 0; command <= XTND_CMD_CONCURRENT_READS; ++command) {
    XTNDRequest asked;
    if (command <= XTND_CMD_SUPPORTS || Send(XTND_CMD_SUPPORTS, asked, uint32_t(command)) != 0)
      supported_ |= 1u << command;
  }
  std::string ext;
  for (int i = 0; i < kMaxExtensions && Extension(i, ext); ++i) extensions_.push_back(ext);
}

XTDProc::~XTDProc() {
  if (open_) {
    XTNDRequest request;
    Send(XTND_CMD_CLOSE, request);
  }
}

void XTDProc::RaiseError(uint16_t code) {
  if (code >= XTND_ERR_OWN_FIRST && Supports(XTND_CMD_ERROR_TEXT)) {
    char text[256] = {};
    // The code to explain travels in the request's error field, which Send would reset to 0, so
    // the entry is called directly.
    XTNDRequest request{instance_, XTND_CMD_ERROR_TEXT, code};
    if (entry_(&request, text)) {
      // A text that fills the buffer is cut before its last whole character.
      text[sjis::WholeCharsLength(text, strnlen(text, sizeof text), sizeof text - 1)] = 0;
      list_->Raise(code, text);
    }
  }
  list_->Raise(code, nullptr);
}

// Until open_ is set the mask is empty, so the plug-in is asked directly; this happens when the
// open command fails and RaiseError looks for the text command. Commands above the cached range
// are asked on every call.
bool XTDProc::Supports(uint16_t command) {
  if (command <= XTND_CMD_SUPPORTS) return true;
  if (command <= XTND_CMD_CONCURRENT_READS && open_) return (supported_ >> command) & 1u;
  XTNDRequest request;
  return Send(XTND_CMD_SUPPORTS, request, uint32_t(command)) != 0;
}

bool XTDProc::Extension(int index, std::string& extension) {
  if (Supports(XTND_CMD_EXTENSION)) {
    char text[256] = {};
    XTNDRequest request;
    if (!Send(XTND_CMD_EXTENSION, request, int32_t(index), text)) return false;
    text[sizeof text - 1] = 0;
    extension = text;
    return true;
  }
  // Without the extension command the format name is the only extension: GIF gives .GIF at index
  // 0, and index 1 ends the constructor's loop.
  if (index != 0) return false;
  extension = std::string(".") + formatName_;
  return true;
}

std::vector<std::string> XTDProc::Extensions() { return extensions_; }

bool XTDProc::HandlesFile(const char* path) {
  const char* ext = PathFindExtensionA(path);
  // PathFindExtensionA points at the terminating zero when the path has no extension.
  if (!ext || !*ext) return false;
  for (const std::string& e : extensions_)
    if (EqualIgnoringCase(e, ext)) return true;
  return false;
}

// Description Sample with extensions .jpg and .jpeg gives Sample (*.jpg;*.jpeg)|*.jpg;*.jpeg|.
std::string XTDProc::FilterText() {
  std::string list;
  for (const std::string& e : Extensions()) {
    if (!list.empty()) list += ";";
    list += "*" + e;
  }
  return std::string(info_.description) + " (" + list + ")|" + list + "|";
}

void XTDProc::Read(const char* path, char* title, XtndExchange& image, uint32_t* options,
                   int32_t option, HWND owner, XTNDProgressProc progress) {
  SendOrRaise(XTND_CMD_READ, path, title, &image.Picture(), options, option, OwnerOrMain(owner),
              progress);
}

void XTDProc::Write(const char* path, char* title, XtndExchange& image, uint32_t* options,
                    int32_t option, HWND owner, XTNDProgressProc progress) {
  SendOrRaise(XTND_CMD_WRITE, path, title, &image.Picture(), options, option,
              OwnerOrMain(owner), progress);
}

void XTDProc::ReadInfoRaw(const char* path, char* title256) {
  // The information command has three output slots: title, picture information and preview. Unused
  // ones get typed nulls, because Send deduces its argument types and a plain 0 would travel as an
  // int.
  SendOrRaise(XTND_CMD_INFORMATION, path, title256, static_cast<XTNDPicture*>(nullptr),
              static_cast<XTNDPicture*>(nullptr));
  if (title256) title256[255] = 0;
}

void XTDProc::ReadInfo(const char* path, XTNDPicture* info, uint32_t defaultDpi) {
  SendOrRaise(XTND_CMD_INFORMATION, path, static_cast<char*>(nullptr), info,
              static_cast<XTNDPicture*>(nullptr));
  // With the default of 180, 0 becomes 180, 5 becomes 10 and 12000 becomes 9999. The default
  // itself is not range-checked.
  auto rule = [defaultDpi](uint32_t& dpi) {
    if (dpi == 0) dpi = defaultDpi;
    else if (dpi < 10) dpi = 10;
    else if (dpi > 9999) dpi = 9999;
  };
  rule(info->xResolution);
  rule(info->yResolution);
}

void XTDProc::ReadPreview(const char* path, XtndExchange& image) {
  XTNDPicture& p = image.Picture();
  // The converter may replace this pointer, so it is saved and put back on the throw, failure and
  // success paths alike; otherwise the record would go on pointing at the plug-in's memory.
  uint32_t* const palette = p.palette;
  XTNDRequest request;
  int32_t done;
  try {
    done = Send(XTND_CMD_INFORMATION, request, path, static_cast<char*>(nullptr),
                static_cast<XTNDPicture*>(nullptr), &p);
  } catch (...) {
    p.palette = palette;
    throw;
  }
  if (!done) {
    p.palette = palette;
    RaiseError(request.error);
  }
  // A converter that answered with a palette of its own: its colours are the preview's,
  // so they are taken into the host's array before the host's pointer goes back.
  if (p.palette && p.palette != palette && palette)
    std::memcpy(palette, p.palette, 256 * sizeof(uint32_t));
  p.palette = palette;
  // No pixels: the converter cancelled (error 0, silent), or its information read while
  // the preview failed, and then the error it left in the request is the user's answer
  // (a damaged GIF otherwise looked like a cancel and said nothing).
  if (!p.pixels) RaiseError(request.error);
}

HENHMETAFILE XTDProc::ReadMetafile(const char* path, char* title, uint32_t* options,
                                   int32_t option, HWND owner, XTNDProgressProc progress) {
  HENHMETAFILE metafile = nullptr;
  SendOrRaise(XTND_CMD_READ_METAFILE, path, title, &metafile, options, option,
              OwnerOrMain(owner), progress);
  return metafile;
}

uint32_t XTDProc::FileTypeFlags(const char* path) {
  if (!Supports(XTND_CMD_FILE_TYPE)) return 0;
  uint32_t flags = 0;
  SendOrRaise(XTND_CMD_FILE_TYPE, path, &flags);
  return flags;
}

bool XTDProc::OptionsDialog(uint16_t command, uint32_t* options, HWND owner) {
  if (!Supports(command)) {
    *options = 0;
    return true;
  }
  XTNDRequest request;
  // Not SendOrRaise, since a cancel must come back as false and not as an exception.
  if (Send(command, request, OwnerOrMain(owner), options)) return true;
  if (request.error == XTND_ERR_CANCELLED) return false;
  RaiseError(request.error);
}

bool XTDProc::ReadOptionsDialog(uint32_t* options, HWND owner) {
  return OptionsDialog(XTND_CMD_READ_OPTIONS_DIALOG, options, owner);
}

bool XTDProc::WriteOptionsDialog(uint32_t* options, HWND owner) {
  return OptionsDialog(XTND_CMD_WRITE_OPTIONS_DIALOG, options, owner);
}

void XTDProc::ReadWithOption(const char* path, char* title, XtndExchange& image, uint32_t option,
                             XTNDProgressProc progress) {
  // Unlike in Read, the option goes by value and no owner window is passed.
  SendOrRaise(XTND_CMD_READ_WITH_OPTION, path, title, &image.Picture(), option, progress);
}

void XTDProc::WriteWithOption(const char* path, char* title, XtndExchange& image, uint32_t option,
                              XTNDProgressProc progress) {
  SendOrRaise(XTND_CMD_WRITE_WITH_OPTION, path, title, &image.Picture(), option, progress);
}

void XTDProc::ReadExifRecord(const char* path, ExifInfoRecord& info) {
  SendOrRaise(XTND_CMD_EXIF, path, &info);
}
