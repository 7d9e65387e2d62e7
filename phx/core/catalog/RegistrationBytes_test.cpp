// What registering a folder of camera photos stores: the album's index file and the catalog
// file, every byte after their 128-byte heads (which carry the moment of writing), held to
// digests of what this code writes for the same photos. Any change to the entries, their
// thumbnails, the index file or the album's record fails here, whichever road made them and
// however many threads did.
//
// The photos are made here and are the same on every machine: written by the JPEG plug-in,
// a few large enough that their thumbnail comes from a decode at an eighth of their size,
// one carrying a camera's Exif segment; their file times are fixed. What differs between
// machines is put out of the comparison: the photo folder's path (given a fixed length, so
// that nothing after it moves, and blanked) and the drive's label and serial (answered by
// the test drives).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "albumbase/testing/DriveQueriesFake.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/EntryWorkers.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"

namespace registrationbytes {

// The photo folder's path, padded to this length on every machine.
constexpr size_t kFolderPathLength = 150;

uint64_t Fnv1a64(const std::vector<unsigned char>& bytes, size_t from) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = from; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}

std::string Hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// A folder of the temporary folder whose path has kFolderPathLength bytes: a unique tag,
// then padding.
class FixedLengthFolder {
 public:
  FixedLengthFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string root = temp;
    if (!root.empty() && root.back() == '\\') root.pop_back();
    for (unsigned n = GetCurrentProcessId() * 1000 + GetTickCount() % 1000;; ++n) {
      char tag[16];
      std::snprintf(tag, sizeof tag, "%08X", n);
      tag_ = tag;
      std::string path = root + "\\pin" + tag_ + "_";
      if (path.size() >= kFolderPathLength) return;  // no room: Path() stays empty
      path.append(kFolderPathLength - path.size(), 'p');
      if (CreateDirectoryA(path.c_str(), nullptr)) {
        path_ = path;
        return;
      }
      if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
  }
  ~FixedLengthFolder() {
    if (path_.empty()) return;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::string file = path_ + "\\" + found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
          SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(file.c_str());
        }
      } while (FindNextFileA(h, &found));
      FindClose(h);
    }
    RemoveDirectoryA(path_.c_str());
  }
  const std::string& Path() const { return path_; }
  const std::string& Tag() const { return tag_; }

 private:
  std::string path_, tag_;
};

// The segment of the first marker `marker` after the start of image, whole (marker, length
// and body), or nothing.
std::vector<unsigned char> Segment(const std::vector<unsigned char>& jpeg, unsigned char marker) {
  size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
    const size_t length = static_cast<size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (at + 2 + length > jpeg.size()) break;
    if (jpeg[at + 1] == marker) return std::vector<unsigned char>(jpeg.begin() + at, jpeg.begin() + at + 2 + length);
    at += 2 + length;
  }
  return {};
}

// A photo of w x h written by the JPEG plug-in: soft gradients with a fine texture, so that
// the scaled decode, the fitting and the colour reduction all have work to do; `exif`, when
// given, goes right after the start of image, where a camera puts it.
void WritePhoto(XTDList& formats, const std::string& path, int w, int h, int seed,
                const std::vector<unsigned char>& exif = {}) {
  ImageRecord picture;
  catalogtest::MakePicture24(picture, w, h, [w, h, seed](int x, int y) {
    const uint32_t r = static_cast<uint32_t>(x * 255 / w);
    const uint32_t g = static_cast<uint32_t>(y * 255 / h);
    const uint32_t b = static_cast<uint32_t>(((x / 7) ^ (y / 5)) * 3 + seed) & 255;
    return r << 16 | g << 8 | b;
  });
  WriteImageFile(formats, path.c_str(), nullptr, picture, 0, nullptr, nullptr);
  FreeImage(picture);
  if (exif.empty()) return;
  std::vector<unsigned char> bytes = catalogtest::Bytes(path);
  ASSERT_GT(bytes.size(), 2u);
  bytes.insert(bytes.begin() + 2, exif.begin(), exif.end());
  catalogtest::Save(path, bytes);
}

// Every photo of the folder last written at one local moment, 2004-05-06 07:08:10.
void FixFileTimes(const std::string& folder) {
  // Year, month, day of the week (not read), day, hour, minute, second, milliseconds.
  const SYSTEMTIME moment{2004, 5, 0, 6, 7, 8, 10, 0};
  FILETIME local, utc;
  SystemTimeToFileTime(&moment, &local);
  LocalFileTimeToFileTime(&local, &utc);
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\*.JPG").c_str(), &found);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do {
    HANDLE f = CreateFileA((folder + "\\" + found.cFileName).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    SetFileTime(f, &utc, &utc, &utc);
    CloseHandle(f);
  } while (FindNextFileA(h, &found));
  FindClose(h);
}

// Every place `text` occurs in `bytes`, blanked with '#' (the length kept).
void Blank(std::vector<unsigned char>& bytes, const std::string& text) {
  if (text.empty() || bytes.size() < text.size()) return;
  for (size_t at = 0; at + text.size() <= bytes.size(); ++at)
    if (std::equal(text.begin(), text.end(), bytes.begin() + at, [](char a, unsigned char b) {
          return static_cast<unsigned char>(a) == b;
        }))
      std::fill(bytes.begin() + at, bytes.begin() + at + text.size(), '#');
}

// Whether `text` (letters and digits) occurs in `bytes` in any case of its letters.
bool HoldsNoCase(const std::vector<unsigned char>& bytes, const std::string& text) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end(), [&](unsigned char a, char b) {
           return lower(a) == lower(static_cast<unsigned char>(b));
         }) != bytes.end();
}

struct Stored {
  std::vector<unsigned char> index, catalog;  // whole files, the photo folder's path blanked
  int entries = 0;
};

class RegistrationBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearCatalogReport();
    formats = catalogtest::ProgramFormats();
    ASSERT_FALSE(folder.Path().empty()) << "no folder of " << kFolderPathLength << " bytes in the temporary folder";
    FakeDrives::Drive fixed;
    fixed.label = "PHOTOS";
    fixed.serial = 0x1A2B3C4Du;
    drives.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(folder.Path()[0])))] = fixed;

    const std::vector<unsigned char> camera = suitetest::ReadAll(suitetest::SourcePath("phx\\imaging\\testdata\\camera6.jpg"));
    const std::vector<unsigned char> exif = Segment(camera, 0xE1);
    ASSERT_GT(exif.size(), 10u);
    ASSERT_EQ(std::string(exif.begin() + 4, exif.begin() + 8), "Exif");
    struct Photo {
      const char* name;
      int w, h;
      bool exif;
    };
    // The first three and the fifth take the eighth-size decode; the camera's Exif segment
    // turns the first.
    const Photo photos[] = {{"P0000.JPG", 4000, 3000, true}, {"P0001.JPG", 1600, 1200, false},
                            {"P0002.JPG", 1200, 1600, false}, {"P0003.JPG", 640, 480, false},
                            {"P0004.JPG", 1024, 768, false},  {"P0005.JPG", 300, 200, false},
                            {"P0006.JPG", 97, 61, false}};
    int seed = 0;
    for (const Photo& p : photos) {
      WritePhoto(*formats, folder.Path() + "\\" + p.name, p.w, p.h, seed += 37, p.exif ? exif : std::vector<unsigned char>{});
      if (HasFatalFailure()) return;
    }
    FixFileTimes(folder.Path());
  }
  void TearDown() override { SetEntryWorkerLimit(0); }

  // The folder registered as an album of `catalog`, its index file and the catalog file as
  // they are then stored.
  Stored Register(PhxData& catalog, const catalogtest::CatalogPlace& place, const std::string& path) {
    Stored stored;
    AlbumErrorList errors;
    PhxCategory* album = catalog.NewFolderAlbum("photos", path.c_str(), &errors);
    if (!album) {
      ADD_FAILURE() << "no album of " << path;
      return stored;
    }
    stored.entries = album->Items().Count();
    EXPECT_TRUE(errors.Lines().empty());
    album->SaveItems();
    EXPECT_TRUE(catalog.SaveCatalog());
    stored.index = catalogtest::Bytes(album->GetItemFilePath());
    stored.catalog = catalogtest::Bytes(place.Folders().catalogPath);
    // An index file kept in the photo folder would be taken over by the next round.
    DeleteFileA(album->GetItemFilePath().c_str());
    Blank(stored.index, path);
    Blank(stored.catalog, path);
    return stored;
  }

  // What this code stores for the photo folder, held to its digests.
  void ExpectTodaysBytes(const Stored& stored, const catalogtest::CatalogPlace& place) {
    EXPECT_EQ(stored.entries, 7);
    ASSERT_GT(stored.index.size(), 128u);
    ASSERT_GT(stored.catalog.size(), 128u);
    // Nothing of the folder's path is left that the blanking missed (another spelling).
    EXPECT_FALSE(HoldsNoCase(stored.index, folder.Tag()));
    EXPECT_FALSE(HoldsNoCase(stored.catalog, folder.Tag()));
    // Nor does either hold the catalog's own folder, whose path differs between runs.
    EXPECT_FALSE(HoldsNoCase(stored.index, place.Dir().Path()));
    EXPECT_FALSE(HoldsNoCase(stored.catalog, place.Dir().Path()));
    EXPECT_EQ(stored.index.size(), 143889u);
    EXPECT_EQ(Hex(Fnv1a64(stored.index, 128)), "5596c3589d458537");
    EXPECT_EQ(stored.catalog.size(), 2267u);
    EXPECT_EQ(Hex(Fnv1a64(stored.catalog, 128)), "84842d3d20959ae1");
  }

  std::unique_ptr<XTDList> formats;
  FixedLengthFolder folder;
  FakeDrives drives;
};

TEST_F(RegistrationBytesTest, CameraPhotosGiveTheIndexAndCatalogBytesOfToday) {
  if (HasFatalFailure()) return;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    catalogtest::CatalogPlace place;
    SetEntryWorkerLimit(threads);
    PhxData catalog(place.Folders(), formats.get());
    {
      // The camera's photo has its Exif text and stands turned; the others have none.
      AlbumErrorList errors;
      PhxCategory* album = catalog.NewFolderAlbum("photos", folder.Path().c_str(), &errors);
      ASSERT_NE(album, nullptr);
      const PhxItemInfo* first = album->Items().First();
      ASSERT_NE(first, nullptr);
      EXPECT_FALSE(first->ExifText().empty());
      EXPECT_EQ(first->Record().width, 3000);
      EXPECT_TRUE(static_cast<const PhxItemInfo*>(first->Next())->ExifText().empty());
      DeleteFileA(album->GetItemFilePath().c_str());
      catalog.RemoveAlbum(album);
    }
    catalogtest::CatalogPlace fresh;
    PhxData again(fresh.Folders(), formats.get());
    ExpectTodaysBytes(Register(again, fresh, folder.Path()), fresh);
  }
  EXPECT_EQ(LastCatalogReportId(), 0u);
}

// A registration of several folders, their entries made ahead by its workers: a folder
// passed over, the photo folder, then a folder that gains a photo after the workers may
// have listed it. The photo folder stores today's bytes; the last folder stores what one
// thread stores for it as it is when its album is made.
TEST_F(RegistrationBytesTest, EntriesMadeAheadAcrossFoldersStoreTheSameBytes) {
  if (HasFatalFailure()) return;
  catalogtest::CatalogPlace others;
  const std::string passed = others.Folder("passed"), later = others.Folder("later");
  for (int i = 0; i < 3; ++i) {
    WritePhoto(*formats, passed + "\\A" + std::to_string(i) + ".JPG", 1600, 1200, i);
    WritePhoto(*formats, later + "\\B" + std::to_string(i) + ".JPG", 1024, 768, 50 + i);
  }
  if (HasFatalFailure()) return;
  SetEntryWorkerLimit(4);
  Stored photos, laterAhead;
  catalogtest::CatalogPlace aheadPlace;
  {
    PhxData catalog(aheadPlace.Folders(), formats.get());
    EntriesAhead ahead({passed, folder.Path(), later});
    ASSERT_TRUE(EntriesAhead::Active());
    photos = Register(catalog, aheadPlace, folder.Path());
    WritePhoto(*formats, later + "\\B3.JPG", 800, 600, 99);
    laterAhead = Register(catalog, aheadPlace, later);
  }
  EXPECT_FALSE(EntriesAhead::Active());
  ExpectTodaysBytes(photos, aheadPlace);
  SetEntryWorkerLimit(1);
  catalogtest::CatalogPlace place;
  PhxData catalog(place.Folders(), formats.get());
  const Stored laterAlone = Register(catalog, place, later);
  EXPECT_EQ(laterAhead.entries, 4);
  EXPECT_EQ(laterAlone.entries, 4);
  ASSERT_GT(laterAlone.index.size(), 128u);
  EXPECT_TRUE(std::equal(laterAhead.index.begin() + 128, laterAhead.index.end(), laterAlone.index.begin() + 128,
                         laterAlone.index.end()));
  EXPECT_EQ(LastCatalogReportId(), 0u);
}

}  // namespace registrationbytes
