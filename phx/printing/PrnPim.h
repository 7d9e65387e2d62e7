// Photos read through the PRINT Image Matching reader "PhxPIM.DLL" (an optional library
// of the program folder, else the system folder; never the current folder): for a printer
// or for the preview, as the reader prepares them with the photo's matching data.
#pragma once
#include <memory>

class PhxItemInfo;
class PhxPicture;

// The reader is there with both of its functions.
bool PimLibraryPresent();
// The photo as the reader gives it, turned by the entry's rotation, at 180 dpi; none when
// the reader is missing or gives nothing.
std::unique_ptr<PhxPicture> ReadPimPicture(const PhxItemInfo& entry, bool forPrinter);

// The one picture last read, per entry and kind of device, so that repainting a page does
// not read the file again.
class PimCache {
 public:
  PimCache();
  ~PimCache();
  std::unique_ptr<PhxPicture> Get(PhxItemInfo& entry, bool forPrinter);
  void Release();

 private:
  const PhxItemInfo* entry_ = nullptr;
  bool forPrinter_ = false;
  std::unique_ptr<PhxPicture> held_;
};
