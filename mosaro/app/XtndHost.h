// The composition program's format host: the converters beside the program (the retouch
// program's files built in), its own failure texts and the file-dialog filters it builds
// from each format's extensions.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "albumconverters/XTDList.h"
#include "albumpicture/ImageRecord.h"
#include "albumpicture/ImagingError.h"

namespace mosaro {

// A failure shown with one text of the program: a string of its table, or a text given
// (a plug-in's own, cut to 255 bytes between characters). An id without a string, and an
// empty text, read "エラーが発生しました。".
class CStringException : public ImagingError {
 public:
  explicit CStringException(int messageId);
  explicit CStringException(const std::string& text);
};

[[noreturn]] void RaiseStringException(const std::string& text);
[[noreturn]] void RaiseStringExceptionById(int messageId);

// The program's converter list. Its failures are CStringExceptions (a cancel stays
// ImagingCancel); its filters list every extension of every format.
class CXtndList : public XTDList {
 public:
  explicit CXtndList(const XTDListSetup& setup);
  // "全種類|*.a;*.b|description (*.A)|*.a|...": the formats that read.
  const std::string& OpenFilter() const { return openFilter_; }
  // One entry per extension of each format that writes, extensions upper-cased.
  const std::string& SaveFilter() const { return saveFilter_; }

 private:
  std::string openFilter_;
  std::string saveFilter_;
  void BuildOpenFilter();
  void BuildSaveFilter();
};

// The list of the running program (made at first use).
CXtndList& ProgramFormats();
std::string XtndGetOpenFilter();
std::string XtndGetSaveFilter();
// The first format whose extensions match the file (no command asked); -1 for none.
int XtndFindFormatIndex(const std::string& path);
// The format's flags (0 read as 0x103001f); 0 for no such format.
uint32_t XtndGetFormatFlags(int index);
// Writes the picture through the format of the path's extension. The writer may copy the
// whole 64 bytes of a title: it gets a zeroed buffer of that size, or none for an empty
// title (the host then gives one of its own). With option 1 a format with options asks
// for them first. Failures pass on (a cancel in the options as ImagingCancel).
void XtndWriteImage(XTDList& formats, const std::string& path, const std::string& title, const ImageRecord& picture,
                    int option, XTNDProgressProc progress, HWND owner);
void XtndWriteImage(const std::string& path, const std::string& title, const ImageRecord& picture, int option,
                    XTNDProgressProc progress, HWND owner);

}  // namespace mosaro
