// The album program's converter list: the shared host with the album program's errors.
#include "albumconverters/XTDList.h"

#include "albumconverters/ExifInfo.h"
#include "albumpicture/ImagingError.h"

namespace {

// Taking the setup by value leaves the caller's own unchanged; the names go after any already in
// it.
XTDListSetup WithAlbumLibraries(XTDListSetup setup) {
  for (const char* name : {"Riffconv.DLL", "PHXMOVIE.DLL", "PHXVIDEO.DLL"})
    setup.namedLibraries.push_back(name);
  return setup;
}

}  // namespace

int ConverterErrorMessageId(uint16_t code) {
  if (code == XTND_ERR_CANCELLED) return 0;
  if (code >= XTND_ERR_OWN_FIRST) return kMsgUnknownError;
  return kMsgConverterBase + code;
}

void RaiseImagingError(uint16_t code, const char* ownText) {
  // Must come first: ConverterErrorMessageId gives 0 for a cancellation, which would otherwise be
  // thrown as an ImagingError with id 0.
  if (code == XTND_ERR_CANCELLED) throw ImagingCancel();
  if (code >= XTND_ERR_OWN_FIRST && ownText) throw ImagingError(std::string(ownText));
  throw ImagingError(ConverterErrorMessageId(code));
}

XTDList::XTDList(const XTDListSetup& setup)
    : ConverterList(WithAlbumLibraries(setup), &RaiseImagingError) {}

XTDList::XTDList(const XTDListSetup& setup, ConverterErrorRaiser raiser) : ConverterList(setup, raiser) {}

void XTDList::ReadExifInfo(const char* path, ExifInfo& info) {
  try {
    ReadExifRecord(path, info);
  } catch (...) {
    // Sealed on failure too, since a converter may change textLength after allocating: the test
    // plug-in allocates 6, then claims 1000, and the caller must see 6.
    info.SealText();
    throw;
  }
  info.SealText();
}
