/*
 * Builds the program's one list of file formats and passes image writing and format queries
 * through it. The list's base calls back with a code when a converter fails, and that code is
 * turned here into an exception carrying a text to show, or into a cancel. The filter strings are
 * put together once, while the list is constructed, and the free functions without a list argument
 * all use that same list.
 */
#include "mosaro/app/XtndHost.h"

#include <cstring>

#include "albumbase/PhxException.h"
#include "albumconverters/ImageFileOps.h"
#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroRules.h"
#include "albumconverters/QrpConverter.h"
#include "platform/Sjis.h"

namespace mosaro {

namespace {

const char kAnError[] = "エラーが発生しました。";

std::string TextOrDefault(const std::string& text) {
  if (text.empty()) return kAnError;
  return text.substr(0, sjis::WholeCharsLength(text.c_str(), text.size(), 255));
}

// A cancel is sorted out first so that it never becomes an error text. Codes below
// XTND_ERR_OWN_FIRST select a string of the program, 5 giving id 12005; from there up the
// converter's own text is used, or the unknown-error string when it is null.
void RaiseConverterError(uint16_t code, const char* ownText) {
  if (code == XTND_ERR_CANCELLED) throw ImagingCancel();
  if (code >= XTND_ERR_OWN_FIRST && ownText) RaiseStringException(ownText);
  RaiseStringExceptionById(code >= XTND_ERR_OWN_FIRST ? IDS_UNKNOWN_ERROR : 12000 + code);
}

// The extension with its single-byte letters upper-cased.
std::string Upper(std::string s) {
  // Stepping by whole characters matters because the second byte of a Shift-JIS pair can lie in
  // a..z and must stay as it is. An empty string stops at once on its terminator.
  for (char* p = &s[0]; *p; p = const_cast<char*>(sjis::Next(p)))
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return s;
}

std::string ProgramFolderOfModule() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = FolderOf(path);
  // pop_back on an empty string is undefined, hence the test.
  if (!folder.empty()) folder.pop_back();
  return folder;
}

}  // namespace

CStringException::CStringException(int messageId)
    : ImagingError(TextOrDefault(LoadMessageText(static_cast<unsigned>(messageId)))) {}

CStringException::CStringException(const std::string& text) : ImagingError(TextOrDefault(text)) {}

void RaiseStringException(const std::string& text) { throw CStringException(text); }
void RaiseStringExceptionById(int messageId) { throw CStringException(messageId); }

// The base is complete before the body runs, so the builders can already walk the formats.
CXtndList::CXtndList(const XTDListSetup& setup) : XTDList(setup, &RaiseConverterError) {
  BuildOpenFilter();
  BuildSaveFilter();
}

void CXtndList::BuildOpenFilter() {
  openFilter_.clear();
  if (Count() == 0) return;
  std::string all, entries;
  for (int i = 0; i < Count(); ++i) {
    XTDProc* format = At(i);
    if (!format->Supports(XTND_CMD_READ)) continue;
    std::string shown, patterns;
    // One pass feeds three strings: a reader with .bmp and .dib adds both to the common pattern
    // and yields the single entry "description (*.BMP;*.DIB)|*.bmp;*.dib|".
    for (const std::string& e : format->Extensions()) {
      all += (all.empty() ? "*" : ";*") + e;
      shown += (shown.empty() ? "*" : ";*") + Upper(e);
      patterns += (patterns.empty() ? "*" : ";*") + e;
    }
    entries += std::string(format->Description()) + " (" + shown + ")|" + patterns + "|";
  }
  openFilter_ = "全種類|" + all + "|" + entries;
}

void CXtndList::BuildSaveFilter() {
  saveFilter_.clear();
  for (int i = 0; i < Count(); ++i) {
    XTDProc* format = At(i);
    if (!format->Supports(XTND_CMD_WRITE)) continue;
    // Here two extensions make two entries, and the pattern itself is upper-cased as well as the
    // shown text.
    for (const std::string& e : format->Extensions()) {
      const std::string upper = Upper(e);
      saveFilter_ += std::string(format->Description()) + " (*" + upper + ")|*" + upper + "|";
    }
  }
}

CXtndList& ProgramFormats() {
  // A function-local static is constructed once even with concurrent first calls; if the
  // construction throws, the next call tries again.
  static CXtndList list([] {
    XTDListSetup s;
    s.programFolder = ProgramFolderOfModule();
    // The retouch program's own files are read and written without a plug-in, by the same
    // converter the album program uses; a plug-in for "QRP" beside the program replaces it.
    s.builtIn = PhxQrpInfo();
    return s;
  }());
  return list;
}

std::string XtndGetOpenFilter() { return ProgramFormats().OpenFilter(); }
std::string XtndGetSaveFilter() { return ProgramFormats().SaveFilter(); }

int XtndFindFormatIndex(const std::string& path) { return ProgramFormats().IndexOfFile(path.c_str()); }

uint32_t XtndGetFormatFlags(int index) {
  XTDProc* format = ProgramFormats().At(index);
  if (!format) return 0;
  return format->Info().flags ? format->Info().flags : 0x103001f;
}

void XtndWriteImage(XTDList& formats, const std::string& path, const std::string& title, const ImageRecord& picture,
                    int option, XTNDProgressProc progress, HWND owner) {
  char titleBuffer[64] = {};
  // At most 63 bytes are copied, so a terminating zero remains. A title of 40 double-byte
  // characters is cut to 31 of them, 62 bytes, not in the middle of the 32nd.
  std::memcpy(titleBuffer, title.data(), sjis::WholeCharsLength(title.data(), title.size(), sizeof titleBuffer - 1));
  // Starts at 0 for each write and is dropped on return, so nothing placed in it carries over to
  // the next picture.
  uint32_t options = 0;
  WriteImageFileEx(formats, path.c_str(), title.empty() ? nullptr : titleBuffer, picture, &options, option, progress,
                   owner);
}

void XtndWriteImage(const std::string& path, const std::string& title, const ImageRecord& picture, int option,
                    XTNDProgressProc progress, HWND owner) {
  XtndWriteImage(ProgramFormats(), path, title, picture, option, progress, owner);
}

}  // namespace mosaro
