#include "phx/printing/PrnPim.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "phx/controls/Progress.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/DisplayPicture.h"
#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxPicture.h"
#include "platform/Scoped.h"

namespace {

// What the reader gives: 24 bits a pixel in the reverse byte order, the bottom row first.
struct PimRecord {
  int32_t width, height, rowBytes;
  const uint8_t* rows;
};
using ReadPimDataFn = PimRecord*(__cdecl*)(const char* path, int forPrinter);
using DisposePimDataFn = void(__cdecl*)(PimRecord* record);

class PimLibrary {
 public:
  PimLibrary() {
    const std::string path = FindProgramLibrary("PhxPIM.DLL");
    if (path.empty()) return;
    module_.Reset(::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module_) return;
    read = reinterpret_cast<ReadPimDataFn>(::GetProcAddress(module_.Get(), "ReadPimData"));
    dispose = reinterpret_cast<DisposePimDataFn>(::GetProcAddress(module_.Get(), "DisposePimData"));
  }
  bool Ok() const { return read && dispose; }
  ReadPimDataFn read = nullptr;
  DisposePimDataFn dispose = nullptr;

 private:
  ScopedModule module_;
};

}  // namespace

bool PimLibraryPresent() { return PimLibrary().Ok(); }

std::unique_ptr<PhxPicture> ReadPimPicture(const PhxItemInfo& entry, bool forPrinter) {
  PimLibrary library;
  if (!library.Ok()) return nullptr;
  std::unique_ptr<StoreCursor> wait;
  if (!forPrinter) wait = std::make_unique<StoreCursor>(IDC_WAIT, nullptr);
  const std::string path = entry.FullPath();
  PimRecord* record = library.read(path.c_str(), forPrinter ? 1 : 0);
  if (!record) return nullptr;
  ImageRecord copy;
  ClearImage(copy);
  // The reader's record is trusted only as far as its rows can hold the pixels it claims.
  const bool sane = record->rows && record->width > 0 && record->height > 0 && record->width <= 65535 &&
                    record->height <= 65535 && record->rowBytes >= record->width * 3;
  if (sane) {
    copy.width = record->width;
    copy.height = record->height;
    copy.bits = 24;
    try {
      AllocImage(copy);
      for (int i = 0; i < copy.height; ++i) {
        const uint8_t* from = record->rows + static_cast<size_t>(copy.height - 1 - i) * record->rowBytes;
        uint8_t* to = copy.pixels + static_cast<size_t>(i) * copy.rowBytes;
        for (int x = 0; x < copy.width; ++x) {
          to[x * 3] = from[x * 3 + 2];
          to[x * 3 + 1] = from[x * 3 + 1];
          to[x * 3 + 2] = from[x * 3];
        }
      }
    } catch (...) {
      FreeImage(copy);
      ClearImage(copy);
    }
  }
  library.dispose(record);
  if (!copy.pixels) return nullptr;
  std::unique_ptr<PhxPicture> picture;
  try {
    RotateImageByCode(copy, entry.Record().flags & kItemRotationMask);
    picture = std::make_unique<PhxPicture>(copy, 180, 180);
  } catch (...) {
    FreeImage(copy);
    throw;
  }
  FreeImage(copy);
  return picture;
}

PimCache::PimCache() = default;
PimCache::~PimCache() = default;

void PimCache::Release() {
  held_.reset();
  entry_ = nullptr;
}

std::unique_ptr<PhxPicture> PimCache::Get(PhxItemInfo& entry, bool forPrinter) {
  if (!held_ || entry_ != &entry || forPrinter_ != forPrinter) {
    Release();
    held_ = ReadPimPicture(entry, forPrinter);
    if (!held_) return nullptr;
    if (!forPrinter) {
      entry.EnsureThumbnail();
      ResizeImage(held_->Record(), entry.Thumbnail().width, entry.Thumbnail().height);
    }
    entry_ = &entry;
    forPrinter_ = forPrinter;
  }
  return std::unique_ptr<PhxPicture>(
      PhxPicture::PhxPictureScaled(*held_, SIZE{held_->Record().width, held_->Record().height}));
}
