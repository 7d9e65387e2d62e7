// The readers of outside files under the mutation run, each called as its program calls
// it, with fixtures written by the program's own writers or taken from the source tree.
#include <windows.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/fuzz/FuzzHarness.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "albumconverters/ExifInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "albumpicture/JpegDecoder.h"
#include "albumconverters/QrpConverter.h"
#include "albumpicture/XTDImage.h"
#include "albumbase/PhxException.h"
#include "albumconverters/XTDList.h"
#include "phx/core/catalog/PhxKeyword.h"
#include "slidefiles/SlideSettings.h"
#include "slidefiles/SqvWriter.h"
#include "albumbase/current_dir.h"
#include "phx/core/catalog/PhxColumnHeader.h"
#include "albumtree/AlbumFolderIndex.h"
#include "platform/Scoped.h"
#include "platform/testing/SuiteTest.h"
#include "rtxcom3/LibraryAccess.h"
#include "rtxcom3/rtxcom3.h"
#include "rtx/files/QrpFile.h"

namespace fuzz {
namespace {

// Fixture files of the source tree whose names end with the extension given.
void SourceFixtures(const char* folder, const char* extension, std::vector<Bytes>& out) {
  const std::string dir = suitetest::SourcePath(folder);
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(FindFirstFileA((dir + "\\*" + extension).c_str(), &found));
  // A missing folder or one with no match adds nothing; if no fixtures come from elsewhere either,
  // main ends with "no fixtures" and code 2.
  if (!find) return;
  // FindFirstFileA has already delivered the first entry, so the body runs before the next one is
  // asked for.
  do {
    out.push_back(suitetest::ReadAll(dir + "\\" + found.cFileName));
  } while (FindNextFileA(find.Get(), &found));
}

Bytes FileBytes(const std::string& path) { return suitetest::ReadAll(path); }

// Removes every file of a folder (what a reader kept aside of an earlier input).
void EmptyFolder(const std::string& dir) {
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(FindFirstFileA((dir + "\\*").c_str(), &found));
  if (!find) return;
  do {
    // Folders are skipped, "." and ".." among them, so files in subfolders stay.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + "\\" + found.cFileName).c_str());
  } while (FindNextFileA(find.Get(), &found));
}

// The plug-ins of the program folder and, by name in the module's folder, the movie
// plug-ins; the QuickTime one offers its format only while QuickTime's library is on the
// search path (a copy of any library serves).
XTDList& Formats() {
  // Built at the first call and kept for the process, so the change to PATH below is made once and
  // the readers that use the host share one set of plug-ins.
  static std::unique_ptr<XTDList> list = [] {
    const std::string quickTime = WorkFolder() + "qt";
    CreateDirectoryA(quickTime.c_str(), nullptr);
    CopyFileA((suitetest::ProgramFolder() + "\\PHXMOVIE.DLL").c_str(), (quickTime + "\\QuickTime.qts").c_str(),
              FALSE);
    // An environment variable holds at most 32767 characters, so the buffer takes any PATH with
    // its terminator; when PATH is not set, the zeroed buffer gives an empty string.
    char path[32768] = {};
    GetEnvironmentVariableA("PATH", path, sizeof path);
    // The scratch folder goes in front, ahead of any installed QuickTime. This has to be done
    // before the XTDList below is made, so that the library can be found when the plug-ins are
    // looked for.
    SetEnvironmentVariableA("PATH", (quickTime + ";" + path).c_str());
    XTDListSetup setup;
    setup.programFolder = suitetest::ProgramFolder();
    setup.moduleFolder = setup.programFolder;
    return std::make_unique<XTDList>(setup);
  }();
  return *list;
}

// ---- Catalog file -----------------------------------------------------------------------

std::unique_ptr<catalogtest::CatalogPlace> gPlace;

// Gives two fixtures, an empty catalog and one with nested groups and three albums. The path
// returned is the catalog's own, so each mutated input replaces the file that PhxData opens.
// gPlace has to outlive this call, because ReadCatalog uses its folders.
std::string PrepareCatalog(std::vector<Bytes>& fixtures) {
  gPlace = std::make_unique<catalogtest::CatalogPlace>("fuzzcat");
  { PhxData empty(gPlace->Folders()); }
  // The block above has already closed the empty catalog, so its file is complete when read.
  fixtures.push_back(FileBytes(gPlace->Folders().catalogPath));
  {
    PhxData catalog(gPlace->Folders());
    catalog.SetTitle("私のアルバム");
    // In Shift-JIS the second byte of both 表 and ソ is 0x5C, the backslash, so this path tests
    // whether group names are split by character and not by byte.
    catalog.GetOrAddGroupPath("家族\\表ソ\\2024")->Record().iconNumber = 5;
    catalog.GetOrAddGroupPath("旅行");
    catalog.NewReferenceAlbum();
    catalog.NewReferenceAlbum();
    catalog.NewFolderAlbum("写真", gPlace->Folder("写真").c_str(), nullptr);
    catalog.SaveCatalog();
  }
  fixtures.push_back(FileBytes(gPlace->Folders().catalogPath));
  // Index files left from building the fixtures are removed, so the first input starts from the
  // same empty folder as the later ones.
  EmptyFolder(gPlace->Folders().indexFolder);
  return gPlace->Folders().catalogPath;
}

Outcome ReadCatalog(const std::string& path) {
  // The report outlives a catalog object; without this, the refusal of an earlier input would be
  // counted for this one.
  ClearCatalogReport();
  // The input is written again for every seed; whatever the reader kept aside goes.
  const Bytes input = FileBytes(path);
  // The input's bytes are already in memory, so the folder can be emptied and the input then
  // written back whole at its path.
  EmptyFolder(gPlace->Folders().indexFolder);
  suitetest::WriteAll(path, input.data(), input.size());
  // Declared outside the block so that the catalog is destroyed before the report is looked at: a
  // problem reported while it closes counts too.
  bool failed;
  {
    PhxData catalog(gPlace->Folders());
    failed = catalog.ReadFailed();
    // Walks the albums even after a failed read and asks each for its path, so that what was taken
    // from a damaged file is also used and not just parsed.
    for (PhxCategory* a = catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
      a->GetItemFilePath();
  }
  // Either sign is enough for a refusal. A failed read that left no report is counted under the
  // code 0.
  if (failed || LastCatalogReportId()) return Outcome::Refused(LastCatalogReportId());
  return Outcome::Read();
}

// ---- Index file -------------------------------------------------------------------------

std::unique_ptr<PhxData> gIndexCatalog;
// The album was made by gIndexCatalog and is not freed here; the catalog stays alive between
// inputs so that this pointer stays valid.
PhxCategory* gIndexAlbum = nullptr;

// Takes over gPlace from the catalog reader's use of it, which works because main runs one reader
// per process. The catalog and its album are made once here, and ReadIndex then loads into the
// same album for every input.
std::string PrepareIndex(std::vector<Bytes>& fixtures) {
  gPlace = std::make_unique<catalogtest::CatalogPlace>("fuzzidx");
  const std::string folder = gPlace->Folder("one");
  // Two 40 x 20 pictures, split in colour at x = 20. Below row 10 the second one adds 1: 0xFF0000
  // becomes 0xFF0001 on the left and 0x0000FF becomes 0x000100 on the right, so the files differ.
  for (int i = 0; i < 2; ++i)
    catalogtest::WriteBmp24(folder + "\\" + std::to_string(i) + "表.bmp", 40, 20,
                            [i](int x, int y) { return (x < 20 ? 0xFF0000u : 0x0000FFu) + (y > 10 ? i : 0); });
  gIndexCatalog = std::make_unique<PhxData>(gPlace->Folders(), &Formats());
  gIndexAlbum = gIndexCatalog->NewFolderAlbum("one", folder.c_str(), nullptr);
  // The first fixture is the index as it stands after the album is made, with no keywords or memo
  // set.
  fixtures.push_back(FileBytes(gIndexAlbum->GetItemFilePath()));
  // Used without a null check: the folder holds the two pictures written above.
  PhxItemInfo* item = gIndexAlbum->Items().First();
  PhxKeyword keywords;
  keywords.Add("山");
  keywords.Add("表ソ");
  item->SetKeywords(keywords);
  item->SetMemo("メモの文");
  // The album is marked changed before it is saved, so that the second fixture carries the
  // keywords and the memo.
  gIndexAlbum->SetChanged();
  gIndexAlbum->SaveItems();
  fixtures.push_back(FileBytes(gIndexAlbum->GetItemFilePath()));
  return gIndexAlbum->GetItemFilePath();
}

// Ignores its argument, because PrepareIndex returned the album's own index path and LoadItems
// reads from there.
Outcome ReadIndex(const std::string&) {
  ClearCatalogReport();
  gIndexAlbum->LoadItems();
  if (LastCatalogReportId()) return Outcome::Refused(LastCatalogReportId());
  // An index can load and still hold damaged thumbnail data, so each item's thumbnail is asked
  // for. The first failure ends the input, and its code has the prefix "thumbnail:" to keep it
  // apart from a refusal of the index itself.
  for (PhxItemInfo* i = gIndexAlbum->Items().First(); i; i = static_cast<PhxItemInfo*>(i->Next())) {
    if (!RunReportingFailure([&] { i->EnsureThumbnail(); }))
      return Outcome::Refused("thumbnail:" + std::to_string(LastCatalogReportId()));
  }
  return Outcome::Read();
}

// ---- Records inside the catalog and index files -----------------------------------------

template <class W>
Bytes Written(W write) {
  // Every fixture made this way passes through the same scratch file, so its bytes must be taken
  // before the next call overwrites them.
  const std::string path = WorkFolder() + "fixture.bin";
  {
    // The block closes the file before FileBytes opens it by name.
    ofile f(path.c_str());
    write(f);
    f.Flush();
  }
  return FileBytes(path);
}

// ---- The album program's preferences file -----------------------------------------------

std::string PreparePreferences(std::vector<Bytes>& fixtures) {
  const std::string path = WorkFolder() + "fixture.prf";
  // The preferences are state shared by the whole process: reset before writing, the fixture holds
  // the defaults, and reset after it, the first input starts from them.
  ResetPreferenceDefaults();
  if (WritePreferences(path.c_str())) fixtures.push_back(FileBytes(path));
  ResetPreferenceDefaults();
  return WorkFolder() + "input.prf";
}

Outcome ReadPreferencesFile(const std::string& path) {
  // The reader never throws: a damaged file keeps the blocks read before the damage.
  ReadPreferences(path.c_str());
  // Undoes what this input loaded, so the next result depends on its own seed and not on the
  // inputs before it.
  ResetPreferenceDefaults();
  return Outcome::Read();
}

// ---- The album program's group-tree file as the composition program reads it ------------

std::string PrepareAlbumFolders(std::vector<Bytes>& fixtures) {
  // The LengthNo values are byte counts in Shift-JIS: 旅行 is 2 * 2 = 4, 旅行\2000年 is 4 + 1 + 4 + 2 =
  // 11, and ###ﾙｰﾄ is 3 + 3 = 6, since half-width kana take one byte. A name edited here needs its
  // length changed with it, and LastSuffix must match the number of entries in its section.
  const std::string text =
      "[グループ]\r\nVersion=3\r\nLastSuffix=3\r\nLengthNo_1=4\r\nGroupNo_1=旅行\r\n"
      "LengthNo_2=11\r\nGroupNo_2=旅行\\2000年\r\nLengthNo_3=6\r\nGroupNo_3=###ﾙｰﾄ\r\n"
      "[旅行\\2000年]\r\nLastSuffix=2\r\nPath_1=D:\\PHOTO\r\nName_1=夏\r\nDiskName_1=VOL1\r\n"
      "Media_1=CD-ROM\r\nSerialNo_1=abcd12\r\nType_1=Folder\r\nPath_2=F:\\p.dlb\r\nName_2=部品\r\nType_2=Parts\r\n"
      "[###ﾙｰﾄ]\r\nLastSuffix=1\r\nPath_1=C:\\写真\r\nName_1=表示\r\nType_1=Folder\r\n";
  fixtures.push_back(Bytes(text.begin(), text.end()));
  return WorkFolder() + "PHXTREE.INI";
}

Outcome ReadAlbumFolders(const std::string& path) {
  // The profile calls keep a file they read: each input is a file of its own to them.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  const AlbumFolderIndex index = ReadAlbumFolderIndex(path.c_str());
  // The index gives no error code here, so an input from which no folder was found is what counts
  // as refused.
  return index.folderCount ? Outcome::Read() : Outcome::Refused("no-folder");
}

std::string PrepareKeywords(std::vector<Bytes>& fixtures) {
  // An empty list, a single word and all four words. A count above 4 would run past kWords.
  for (int n : {0, 1, 4}) {
    PhxKeyword k;
    static const char* const kWords[] = {"山", "表ソ", "Sea", "二〇二四年の夏"};
    for (int i = 0; i < n; ++i) k.Add(kWords[i]);
    fixtures.push_back(Written([&](ofile& f) { WriteKeywords(f, k); }));
  }
  return WorkFolder() + "input.bin";
}

// ReadKeywords has no result to look at, so an input counts as read unless an exception leaves
// this function; RunOne turns that into a refusal.
Outcome ReadKeywordsFile(const std::string& path) {
  ifile f(path.c_str());
  PhxKeyword k;
  ReadKeywords(f, k);
  return Outcome::Read();
}

std::string PrepareColumns(std::vector<Bytes>& fixtures) {
  PhxColumnHeader layout;
  fixtures.push_back(Written([&](ofile& f) { WriteColumnLayout(layout, f); }));
  return WorkFolder() + "input.bin";
}

Outcome ReadColumns(const std::string& path) {
  // The layout versions the catalog file has held, all from the same bytes.
  for (int version = 1; version <= 3; ++version) {
    // Opened anew for each version so that each starts at the first byte. An exception in one
    // version ends the input, and the later versions are not tried.
    ifile f(path.c_str());
    PhxColumnHeader layout;
    ReadColumnLayout(layout, f, version);
  }
  return Outcome::Read();
}

std::string PrepareSlide(std::vector<Bytes>& fixtures) {
  SlideSettings s;
  BuiltInSlideSettings(s);
  SlideTitleRecord titles[kSlideTitleCount];
  BuiltInTitleRecords(titles);
  // Changes the text of the first title alone; the others keep what BuiltInTitleRecords gave them.
  std::strcpy(titles[0].text, "表紙のタイトル");
  // Settings first, then titles: ReadSlide takes them from one file in the same order, so the two
  // functions must be changed together.
  fixtures.push_back(Written([&](ofile& f) {
    WriteSlideSettings(s, f);
    WriteTitleRecords(f, titles);
  }));
  return WorkFolder() + "input.bin";
}

Outcome ReadSlide(const std::string& path) {
  ifile f(path.c_str());
  SlideSettings s;
  // Leaves the file standing where the title records begin, so it has to come before
  // ReadTitleRecords.
  ReadSlideSettings(s, f, 2);
  SlideTitleRecord titles[kSlideTitleCount];
  ReadTitleRecords(f, titles);
  return Outcome::Read();
}

// The slide-show data file: written by the package writer with a frame, a sound file and
// three pictures (their bytes opaque to the format), then opened and walked slide by slide
// as the player walks it.
class FixedPictures : public SqvWriteSource {
 public:
  void WritePhotoFile(size_t i, const char* path, int, int) override {
    // Length and letter depend on the index: 40 times 'a', 53 times 'b', 66 times 'c'. Pictures
    // mixed up or cut at a wrong offset can thus be told apart in a fixture.
    const std::string body(40 + i * 13, char('a' + i));
    suitetest::WriteAll(path, body.data(), body.size());
  }
  void WriteFrameFile(const char*, const char* path, COLORREF) override { suitetest::WriteAll(path, "frame", 5); }
  // Answers yes at once, so that writing a fixture never waits for a person.
  int AskReplaceSound(const std::string&) override { return IDYES; }
};

std::string PrepareSlideData(std::vector<Bytes>& fixtures) {
  const std::string dir = WorkFolder() + "sqv";
  CreateDirectoryA(dir.c_str(), nullptr);
  // Stays in scope until the function returns, so the folder is current while both packages are
  // written.
  current_dir here(dir.c_str());
  SqvShow show;
  BuiltInSlideSettings(show.settings);
  BuiltInTitleRecords(show.titles);
  std::strcpy(show.titles[0].text, "夏の旅");
  show.settings.captionKind = 1;
  show.settings.soundSource = 1;
  const std::string sound = WorkFolder() + "Theme.wav";
  // The sound file is put in place before WriteSlideData is given its path in the settings.
  suitetest::WriteAll(sound, "RIFF", 4);
  std::strcpy(show.settings.soundFile, sound.c_str());
  show.photos = {{"一.JPG", ""}, {"b.JPG", ""}, {"c.JPG", ""}};
  // One package with the frame and one without, so mutations start from both forms of the file.
  for (bool frame : {true, false}) {
    show.settings.useFrame = frame;
    fixtures.push_back(Written([&](ofile& f) {
      FixedPictures source;
      WriteSlideData(f, show, source, false);
    }));
  }
  return WorkFolder() + "input.sqv";
}

Outcome ReadSlideData(const std::string& path) {
  SqvDocData doc;
  doc.Open(path.c_str());
  SlideCursor c;
  doc.FirstSlide(c);
  // The count bounds the walk at two rounds, six steps for three slides, so a cursor that goes
  // round or is led in a circle by damaged data still comes to an end.
  for (int i = 0; i < 2 * doc.SlideCount() && !c.Empty(); ++i) {
    // The results are dropped; the calls are made so that the offsets, caption and sound of each
    // slide are worked out from the input.
    doc.CursorPictureOffset(c), doc.CursorFrameOffset(c), doc.CursorCaption(c), doc.CursorSound(c);
    doc.NextSlide(c, c);
  }
  return Outcome::Read();
}

// ---- The chunked image file of the common library ---------------------------------------

void* ComAllocate(uint32_t size) {
  // Returns null and does not throw, because the library calls this through a plain callback;
  // AllocationWithinBound has by then noted the request, so the input is counted as beyond the
  // bound.
  if (!AllocationWithinBound(size)) return nullptr;
  // Blocks are zeroed, and a request for 0 bytes gets one byte, so null always means failure.
  return std::calloc(1, size ? size : 1);
}
// Pairs with the calloc above, and null is allowed, which lets the readers free a plane that was
// never allocated.
void ComFree(void* block) { std::free(block); }
void ComRange(int32_t, int32_t) {}
void ComPosition(int32_t) {}

std::string PrepareChunked(std::vector<Bytes>& fixtures) {
  // Static, so the table stays valid after this function returns, for as long as the library may
  // use the pointer.
  static const INITDEF_FC callbacks = {ComAllocate, ComFree, ComRange, ComPosition};
  InitComdll(&callbacks);
  PalletDef palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  const std::string path = WorkFolder() + "fixture.img";
  // The low byte is the bits per pixel and the flags are added to it: 24 and 8 bits, each with and
  // without a mask, and 1 bit.
  for (int arg : {24, 24 | int(CPF_MASK), 8, 8 | int(CPF_MASK | CPF_MASK8), 1}) {
    Colorpctldef* pic = AllocPicMem(nullptr, 23, 9, arg);
    // A fixed pattern cut to a byte: i = 7 gives 91 + 1 = 92, i = 20 gives 260 + 2 = 262, stored
    // as 6. The fixtures must come out the same in each process, or a printed seed would not give
    // its input again.
    for (uint32_t i = 0; i < pic->planeSize; ++i) pic->pixels[i] = uint8_t(i * 13 + i / 7);
    if (pic->mask)
      for (int i = 0; i < pic->maskRowBytes * 9; ++i) pic->mask[i] = uint8_t(i * 5);
    // Only the 8-bit kinds are given the palette. A kind that does not save with result 1 is left
    // out of the fixtures.
    if (SaveImageFile(path.c_str(), "題名", pic, (arg & 0xFF) == 8 ? palette : nullptr) == 1)
      fixtures.push_back(FileBytes(path));
    // The planes are blocks of their own, and their pointers are read from pic, so pic itself is
    // freed last.
    ComFree(pic->pixels);
    ComFree(pic->mask);
    ComFree(pic);
  }
  return WorkFolder() + "input.img";
}

Outcome ReadChunked(const std::string& path) {
  char title[256] = {};
  // Zeroed so that both plane pointers are null if the load gives up before allocating them; they
  // are freed below whatever the result.
  Colorpctldef pic = {};
  PalletDef palette[256];
  const int result = LoadImageFile(path.c_str(), title, &pic, palette);
  ComFree(pic.pixels);
  ComFree(pic.mask);
  return result == 1 ? Outcome::Read() : Outcome::Refused(wlGeterror());
}


// ---- Parts libraries, TIFF examination, the retouch image file --------------------------

std::string PrepareDlb(std::vector<Bytes>& fixtures) {
  PrepareChunked(fixtures);  // the library's callbacks
  // The call above is made for InitComdll alone. The chunked images it collected are no parts
  // libraries and must not be mutated here.
  fixtures.clear();
  const std::string path = WorkFolder() + "fixture.dlb";
  // Removes a library left at this path, so that the new one starts empty.
  DeleteFileA(path.c_str());
  CreateQuorLibraryFile(path.c_str(), "部品", 0);
  std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 1));
  PalletDef palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  // Flags with bits per pixel, then width and height. The sizes range from 33 x 5 at one bit,
  // where a row does not end on a whole byte, to 120 x 120 at 24 bits, which is 43200 bytes of
  // colour.
  const int args[][3] = {{24 | int(CPF_MASK), 30, 20}, {8, 17, 9}, {1, 33, 5}, {24, 120, 120}};
  for (const auto& a : args) {
    Colorpctldef* pic = AllocPicMem(nullptr, a[1], a[2], a[0]);
    for (uint32_t i = 0; i < pic->planeSize; ++i) pic->pixels[i] = uint8_t(i * 13 + i / 7);
    if (pic->mask)
      for (int i = 0; i < pic->maskRowBytes * a[2]; ++i) pic->mask[i] = uint8_t(i * 5);
    int n;
    if (lib) lib->AddImage("part", pic, palette, &n);
    ComFree(pic);
  }
  // Closes the library before its file is read; the fixture could otherwise miss what was still
  // unwritten.
  lib.reset();
  fixtures.push_back(FileBytes(path));
  return WorkFolder() + "input.dlb";
}

Outcome ReadPartsLibrary(const std::string& path) {
  std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 0));
  // The "open-" prefix keeps the codes of a failed opening apart from the status codes of single
  // images further down.
  if (!lib) return Outcome::Refused("open-" + std::to_string(GetLastError_Libfile()));
  const int n = lib->MakeNameList();
  int refused = 0;
  for (int i = 0; i < n; ++i) {
    // Both the small and the full picture of every entry are tried even after a failure, so one
    // damaged entry does not hide the rest. The status kept is that of the last failure.
    if (!lib->LoadSmall(i)) refused = lib->status;
    if (!lib->LoadImageA(i)) refused = lib->status;
  }
  return refused ? Outcome::Refused(refused) : Outcome::Read();
}

// A silhouette parts file of one black-and-white and one eight-colour record.
std::string PreparePst(std::vector<Bytes>& fixtures) {
  PrepareChunked(fixtures);
  fixtures.clear();
  // Writes a 16-bit value low byte first and grows the buffer when needed: 4096 (0x1000) is stored
  // as 00 10.
  auto put16 = [](Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  };
  // A 40-byte head, then rows of whole bytes for each plane. At 13 x 6 a row is (13 + 7) / 8 = 2
  // bytes, so one plane adds 12 bytes and three add 36, for blocks of 52 and 76 bytes.
  auto block = [&](uint32_t w, uint32_t h, int planes) {
    Bytes b(40, 0);
    put16(b, 2, 21);
    b[19] = planes == 3 ? 1 : 0;
    put16(b, 26, w);
    put16(b, 28, h);
    for (uint32_t i = 0; i < (w + 7) / 8 * h * planes; ++i) b.push_back(uint8_t(i * 37));
    // Keeps a block at an even length when other dimensions give an odd number of bytes.
    if (b.size() % 2) b.push_back(0);
    return b;
  };
  std::vector<Bytes> records;
  for (int planes : {1, 3}) {
    // The record's own head is 30 bytes and the block follows it directly, which makes records of
    // 82 and 106 bytes.
    Bytes r(30, 0);
    r[2] = 11;
    put16(r, 6, 1);
    put16(r, 28, 15);
    const Bytes bl = block(13, 6, planes);
    r.insert(r.end(), bl.begin(), bl.end());
    records.push_back(r);
  }
  Bytes f(128, 0);
  f[2] = 1;
  f[3] = 0x80;
  put16(f, 32, 32000);
  put16(f, 34, 4096);
  put16(f, 38, 4096);
  put16(f, 42, 2);
  put16(f, 44, 1);
  f[46] = 4;
  f[99] = 8;
  f[100] = 12;
  put16(f, 108, 128);
  put16(f, 112, 188);
  put16(f, 116, 220);
  // The records start at 268, behind the table at 188 that the loop fills in with 8 bytes for each
  // record.
  f.resize(268, 0);
  for (size_t i = 0; i < records.size(); ++i) {
    put16(f, 188 + 8 * i + 2, uint32_t(records[i].size()));
    // The offset is the file's size before the record is appended, so it has to be stored first:
    // 268 for the first record, 268 + 82 = 350 for the second, and the file ends at 456. Both
    // fields are 16 bits wide, so a file grown past 65535 bytes could not be described this way.
    put16(f, 188 + 8 * i + 4, uint32_t(f.size()));
    f.insert(f.end(), records[i].begin(), records[i].end());
  }
  fixtures.push_back(f);
  return WorkFolder() + "input.pst";
}

std::string PrepareTiff(std::vector<Bytes>& fixtures) {
  SourceFixtures("rtxcom3\\testdata", ".tif", fixtures);
  return WorkFolder() + "input.tif";
}

Outcome ReadTiff(const std::string& path) {
  tagXIMAGEINFO info = {};
  const int result = TIFreadFInfo(path.c_str(), nullptr, &info, nullptr);
  // Here 0 is success, unlike LoadImageFile, where 1 is.
  return result == 0 ? Outcome::Read() : Outcome::Refused(result);
}

// A list of its own with the built-in format and no plug-in folders set, so the QRP reader does
// not need the plug-ins or the PATH change of Formats().
XTDList& QrpFormats() {
  static std::unique_ptr<XTDList> list = [] {
    XTDListSetup setup;
    setup.builtIn = PhxQrpInfo();
    return std::make_unique<XTDList>(setup);
  }();
  return *list;
}

std::string PrepareQrp(std::vector<Bytes>& fixtures) {
  const std::string path = WorkFolder() + "fixture.qrp";
  // Four kinds: 24 bits with no palette, grey with an 8-bit mask and 256 entries, 8 bits with a
  // mask and a short palette of 40, and 1 bit with two entries.
  const struct { int bits; uint32_t flags; int entries; } kinds[] = {
      {24, 0, 0}, {8, kImageGrey | kImageHasMask | kImageMask8, 256}, {8, kImageHasMask, 40}, {1, 0, 2}};
  for (const auto& k : kinds) {
    ScopedImage r;
    r->width = 37;
    r->height = 11;
    r->bits = uint16_t(k.bits);
    r->flags = k.flags;
    r->paletteCount = k.entries;
    // Size, depth, flags and palette count must be set before this call; the buffers and
    // pixelBytes used below come from it.
    AllocImage(*r);
    for (int32_t i = 0; i < r->pixelBytes; ++i) r->pixels[i] = uint8_t(i * 7 + i / 11);
    if (r->mask) std::memset(r->mask, 0x5A, size_t(r->maskRowBytes) * 11);
    // The pointer is tested in the loop condition because the 24-bit kind has no palette entries.
    for (int i = 0; r->palette && i < PaletteSize(*r); ++i) r->palette[i] = {0, uint8_t(i), uint8_t(i * 3), 9};
    char title[64] = "題名";
    WriteImageFile(QrpFormats(), path.c_str(), title, *r, 0, nullptr, nullptr);
    fixtures.push_back(FileBytes(path));
  }
  return WorkFolder() + "input.qrp";
}

// Each road into the file is taken on its own, as the program takes them (registration reads
// the information and the preview; viewing, the show, conversion and printing read the whole
// picture): a refused preview does not keep the whole picture from being read. The outcome is
// the whole picture's.
Outcome ReadQrp(const std::string& path) {
  XTDList& list = QrpFormats();
  // What this block reads is dropped. A PhxException or a cancel ends it quietly, and the second
  // block still runs.
  try {
    XTNDPicture info = {};
    list.ReadInfo(path.c_str(), &info);
    list.FileTypeFlags(path.c_str());
    XTDImage preview;
    list.ReadPreview(path.c_str(), preview);
  } catch (const PhxException&) {
  } catch (const ImagingCancel&) {
  }
  try {
    ImageRecord r;
    ClearImage(r);
    ReadImageFile(list, path.c_str(), nullptr, r, 0, nullptr, nullptr);
    FreeImage(r);
  } catch (const PhxException& e) {
    return Outcome::Refused(e.Id());
  }
  return Outcome::Read();
}

// ---- The retouch program's layered file ---------------------------------------------------

QrpPlane FuzzPlane(int32_t width, int32_t height, uint32_t bits, int seed) {
  QrpPlane p;
  p.rowBytes = QrpRowBytes(width, bits);
  p.bytes.resize(size_t(p.rowBytes) * height);
  // The seed shifts the whole pattern: the first byte is 31 for seed 1 and 62 for seed 2. Planes
  // of one file therefore differ, and a plane read in place of another would show.
  for (size_t i = 0; i < p.bytes.size(); ++i) p.bytes[i] = uint8_t(i * 7 + seed * 31 + i / 13);
  return p;
}

std::string PrepareRtxQrp(std::vector<Bytes>& fixtures) {
  PrepareChunked(fixtures);  // the library's callbacks
  fixtures.clear();
  const std::string path = WorkFolder() + "fixture-rtx.qrp";
  for (uint32_t bits : {24u, 8u, 1u}) {
    QrpContent c;
    std::strcpy(c.title, "重ね");
    QrpPicture& p = c.picture;
    p.width = 19;
    p.height = 7;
    p.bits = bits;
    p.grey = bits == 8;
    p.colourCount = bits == 1 ? 2 : 256;
    for (int i = 0; i < 256; ++i) p.palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
    p.pixels = FuzzPlane(19, 7, bits, 1);
    // The 1-bit file is a bare picture; the 24-bit and 8-bit files also get a mask, two named
    // masks and two layers in the block below.
    p.hasMask = bits != 1;
    p.maskBits = 8;
    if (p.hasMask) {
      p.mask = FuzzPlane(19, 7, 8, 2);
      QrpMask a, b;
      a.name = "ﾏｽｸ1";
      a.bits = b.bits = 8;
      a.plane = FuzzPlane(19, 7, 8, 3);
      b.name = "二";
      // The list copies a and b, so they must be complete by this line; the same holds for the two
      // layers further down.
      c.masks = {a, b};
      c.currentMask = 1;
      // The back layer covers the full 19 x 7 and has no alpha plane. The top one is 5 x 4, set in
      // by 2, with alpha and text, so the file holds both forms.
      QrpLayer back, top;
      back.flags = 3;
      back.width = 19;
      back.height = 7;
      back.pixels = FuzzPlane(19, 7, bits, 4);
      top.flags = 2;
      top.x = 2;
      top.width = 5;
      top.height = 4;
      top.pixels = FuzzPlane(5, 4, bits, 5);
      top.alpha = FuzzPlane(5, 4, 8, 6);
      top.text.assign(59, 0);
      // The text block is 59 bytes long and its first byte is 59 as well; the two should be
      // changed together.
      top.text[0] = 59;
      c.layers = {back, top};
    }
    if (WriteQrpFile(path.c_str(), c, nullptr) == kQrpOk) fixtures.push_back(FileBytes(path));
  }
  return WorkFolder() + "input-rtx.qrp";
}

Outcome ReadRtxQrp(const std::string& path) {
  // Static because the allocate callback below captures nothing and still has to reach it. The
  // buffer is reused between inputs, and assign sets its bytes to zero each time.
  static std::vector<uint8_t> plane;
  XTNDPicture info = {}, preview = {};
  uint32_t palette[256] = {};
  preview.palette = palette;
  preview.allocate = [](XTNDPicture* p) -> XTNDPicture* {
    p->rowBytes = QrpRowBytes(int32_t(p->width), p->bitsPerPixel);
    // Width and height come from the input. The size is worked out in size_t, and a plane past the
    // bound makes the harness's operator new throw bad_alloc.
    plane.assign(size_t(p->rowBytes) * p->height, 0);
    p->pixels = plane.data();
    return p;
  };
  char title[64];
  // Its result is not looked at; the outcome is that of the full read below, which runs whether or
  // not the information could be read.
  ReadQrpInfo(path.c_str(), title, &info, &preview);
  QrpContent c;
  const int code = ReadQrpFile(path.c_str(), c, nullptr);
  return code == kQrpOk ? Outcome::Read() : Outcome::Refused(code);
}

// ---- The album program's own JPEG decoder -----------------------------------------------

std::string PrepareJpegDecoder(std::vector<Bytes>& fixtures) {
  SourceFixtures("phx\\imaging\\testdata", ".jpg", fixtures);
  return WorkFolder() + "input.dat";
}

Outcome ReadJpegDecoder(const std::string& path) {
  ImageRecord r;
  const int result = LoadJpegAt(path.c_str(), r, 0);
  FreeImage(r);
  return result == 0 ? Outcome::Read() : Outcome::Refused(result);
}

// ---- Format plug-ins, through the album program's host ----------------------------------

// Information with a fitted preview, the full read, the file type and the Exif text, each
// as the host calls it; the first refusal is the input's.
Outcome ReadThroughHost(const std::string& path) {
  XTDList& list = Formats();
  const char* p = path.c_str();
  Outcome first = Outcome::Read();
  // Runs one call and keeps its refusal only while no earlier one is kept, and the later steps
  // still run. If the information is refused with id 7 and the full read is then cancelled, the
  // outcome is "7". Exceptions of other types leave ReadThroughHost and are sorted by RunOne.
  auto step = [&](const char* name, auto call) {
    try {
      call();
    } catch (const ImagingError& e) {
      if (first.read) first = Outcome::Refused(e.MessageId() ? std::to_string(e.MessageId()) : "text");
    } catch (const ImagingCancel&) {
      // The step's name goes into the code, so that a cancelled preview and a cancelled read are
      // counted apart.
      if (first.read) first = Outcome::Refused(std::string("cancelled-") + name);
    }
  };
  // Only the commands the plug-in offers, as the host asks them.
  auto offers = [&](uint16_t command) { return list.FindForFile(p, command) != nullptr; };
  if (offers(XTND_CMD_INFORMATION)) step("information", [&] {
    XTNDPicture info = {};
    list.ReadInfo(path.c_str(), &info);
  });
  // The preview and the full read are tried for every input, without asking offers first.
  step("preview", [&] {
    ImageRecord r;
    ClearImage(r);
    ReadImageFitted(list, path.c_str(), r, 144, 144);
    FreeImage(r);
  });
  step("read", [&] {
    ImageRecord r;
    ClearImage(r);
    ReadImageFile(list, path.c_str(), nullptr, r, 0, nullptr, nullptr);
    FreeImage(r);
  });
  if (offers(XTND_CMD_FILE_TYPE)) step("file-type", [&] { list.FileTypeFlags(p); });
  if (offers(XTND_CMD_EXIF)) {
    step("exif", [&] {
      ExifInfo exif;
      list.ReadExifInfo(p, exif);
    });
  }
  return first;
}

std::string PreparePlugin(std::vector<Bytes>& fixtures, const char* folder, const char* extension) {
  SourceFixtures(folder, extension, fixtures);
  // Asks by a made-up name whether a plug-in takes this extension. Without one the fixtures are
  // cleared, those the caller had added included, so the run stops with "no fixtures" and does not
  // count every input as refused.
  if (!Formats().CanRead((std::string("x") + extension).c_str())) fixtures.clear();
  // The input keeps the real extension, because the host chooses the plug-in by the file's name.
  return WorkFolder() + "input" + extension;
}

// Camera photos and the four-colour photos of print tools.
std::string PrepareJpg(std::vector<Bytes>& f) {
  // Added before PreparePlugin, which appends the second folder's files to the same list and
  // checks for the plug-in once for both.
  SourceFixtures("plugins\\jpegxtd\\testdata", ".jpg", f);
  return PreparePlugin(f, "phx\\imaging\\testdata", ".jpg");
}
std::string PrepareBmp(std::vector<Bytes>& f) { return PreparePlugin(f, "plugins\\bitmapconv\\testdata", ".bmp"); }
std::string PrepareGif(std::vector<Bytes>& f) { return PreparePlugin(f, "plugins\\lzwconv\\testdata", ".gif"); }
std::string PreparePng(std::vector<Bytes>& f) { return PreparePlugin(f, "plugins\\pngxtd\\testdata", ".png"); }

// Most mutations of a PNG file break a chunk's CRC, which the reader refuses before it
// inflates anything: here the CRCs of the chunks the file still holds whole are made right
// again, so that the mutations reach the decoder.
Outcome ReadPngWithCrcsMended(const std::string& path) {
  Bytes file = FileBytes(path);
  const auto get32 = [&](size_t at) {
    return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
  };
  // Chunks start after the 8-byte signature, and each takes 12 bytes besides its data: length,
  // type and CRC. The condition also keeps the subtraction below from going under zero.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = get32(at);
    // The length reaches past the end of the file, so this chunk is cut off or its length field
    // was mutated; nothing from here on can be mended.
    if (length > file.size() - at - 12) break;
    // The CRC covers the type and the data but not the length field. For a first chunk of 13 data
    // bytes at 8, it runs over 17 bytes from 12, is stored at 29 to 32, and the next chunk starts
    // at 33.
    const uint32_t crc = uint32_t(crc32(0, &file[at + 4], uInt(length + 4)));
    for (int i = 0; i < 4; ++i) file[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  // Written back to the same path, because the host reads the file and not these bytes.
  suitetest::WriteAll(path, file.data(), file.size());
  return ReadThroughHost(path);
}

// The movie plug-ins: AVI files through Riffconv, the same files as an MPEG name through the
// media framework, QuickTime movies through the converter.
const char kMovies[] = "plugins\\common\\testing\\movies";
std::string PrepareAvi(std::vector<Bytes>& f) { return PreparePlugin(f, kMovies, ".avi"); }
std::string PrepareMov(std::vector<Bytes>& f) { return PreparePlugin(f, kMovies, ".mov"); }
// PreparePlugin does not fit here: the fixtures end in .avi, while the input and the check need
// .mpg to reach the other plug-in.
std::string PrepareVideo(std::vector<Bytes>& fixtures) {
  SourceFixtures(kMovies, ".avi", fixtures);
  if (!Formats().CanRead("x.mpg")) fixtures.clear();
  return WorkFolder() + "input.mpg";
}

// Readers that fault, stop or over-allocate on every third input, to see the harness and
// the script catch them: `tools/fuzz.sh 9 selftest-crash selftest-hang selftest-alloc`
// gives 3 crashes, 3 hangs and 3 allocations beyond the bound.
std::string PrepareSelfTest(std::vector<Bytes>& fixtures) {
  fixtures.push_back(Bytes{1, 2, 3, 4});
  return WorkFolder() + "input.bin";
}
Outcome FaultEveryThird(const std::string&) {
  // Seeds 1, 4 and 7 of the first nine fault. The pointer is volatile so that the compiler keeps
  // the write.
  if (CurrentSeed() % 3 == 1) *static_cast<volatile int*>(nullptr) = 1;
  return Outcome::Read();
}
Outcome StopEveryThird(const std::string&) {
  // Never returns by itself; the harness's watchdog ends the process once the time limit has
  // passed.
  if (CurrentSeed() % 3 == 1) Sleep(INFINITE);
  return Outcome::Read();
}
Outcome OverAllocateEveryThird(const std::string&) {
  // One byte over the bound, 268435457 bytes. operator new notes it and throws bad_alloc, and
  // because main tests gOverBound before the outcome, the input is counted as
  // allocated-beyond-bound and not as refused.
  if (CurrentSeed() % 3 == 1) std::vector<uint8_t> big(size_t(kAllocationBound) + 1);
  return Outcome::Read();
}

}  // namespace

// The name is what main matches against its first argument. Main keeps a pointer to the entry it
// finds, so the list is static and const. Each pair has to fit together: the read function must
// expect the path its prepare function returns and the state it leaves behind. Entries marked true
// can be run by name but are left out of "list".
const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = {
      {"catalog", PrepareCatalog, ReadCatalog},
      {"index", PrepareIndex, ReadIndex},
      {"album-folders", PrepareAlbumFolders, ReadAlbumFolders},
      {"preferences", PreparePreferences, ReadPreferencesFile},
      {"keywords", PrepareKeywords, ReadKeywordsFile},
      {"columns", PrepareColumns, ReadColumns},
      {"slideshow", PrepareSlide, ReadSlide},
      {"slide-data", PrepareSlideData, ReadSlideData},
      {"chunked-image", PrepareChunked, ReadChunked},
      {"parts-dlb", PrepareDlb, ReadPartsLibrary},
      {"parts-pst", PreparePst, ReadPartsLibrary},
      {"tiff-info", PrepareTiff, ReadTiff},
      {"qrp-image", PrepareQrp, ReadQrp},
      {"rtx-qrp", PrepareRtxQrp, ReadRtxQrp},
      {"album-jpeg", PrepareJpegDecoder, ReadJpegDecoder},
      {"plugin-jpg", PrepareJpg, ReadThroughHost},
      {"plugin-bmp", PrepareBmp, ReadThroughHost},
      {"plugin-gif", PrepareGif, ReadThroughHost},
      {"plugin-png", PreparePng, ReadThroughHost},
      {"plugin-png-crc", PreparePng, ReadPngWithCrcsMended},
      {"plugin-avi", PrepareAvi, ReadThroughHost},
      {"plugin-video", PrepareVideo, ReadThroughHost},
      {"plugin-mov", PrepareMov, ReadThroughHost},
      {"selftest-crash", PrepareSelfTest, FaultEveryThird, true},
      {"selftest-hang", PrepareSelfTest, StopEveryThird, true},
      {"selftest-alloc", PrepareSelfTest, OverAllocateEveryThird, true},
  };
  return readers;
}

}  // namespace fuzz
