// The converter list against the test plug-ins in the "xtdtest" folder of the program
// folder: TSTA (format TST 2.1), TSTB (TST 2.0), NSX (no extension or error-text command)
// and COUNTONLY (exports only _CountXTND).
#include "albumconverters/XTDList.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "albumconverters/ExifInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/XTDImage.h"
#include "platform/testing/FailingAllocation.h"
#include "platform/testing/SuiteTest.h"
#include "xtdhost/XTDProc.h"

namespace {

std::string PluginFolder() { return suitetest::ProgramFolder() + "\\xtdtest"; }

XTDListSetup ListSetup(const std::string& folder) {
  XTDListSetup s;
  s.programFolder = folder;
  return s;
}

class XTDListTest : public ::testing::Test {
 protected:
  XTDListTest() : list(ListSetup(PluginFolder())) {}
  // A script file for the test plug-in.
  std::string Script(const char* name, const char* text) {
    std::string path = temp.File(name);
    suitetest::WriteAll(path, text, std::strlen(text));
    return path;
  }
  suitetest::TempFolder temp{"表ソ"};
  XTDList list;
};

int MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ImagingError& e) {
    return e.MessageId();
  } catch (const ImagingCancel&) {
    return -1;
  }
  return -2;
}

}  // namespace

TEST_F(XTDListTest, KeepsNewestVersionAndSkipsLibrariesWithoutExports) {
  ASSERT_EQ(list.Count(), 2);
  XTDProc* tst = list.FindByName("tst");
  ASSERT_NE(tst, nullptr);
  EXPECT_EQ(tst->Info().versionMajor, 2u);
  EXPECT_EQ(tst->Info().versionMinor, 1u);
  EXPECT_EQ(tst->Instance(), 0x5A5Au);
  EXPECT_EQ(tst->Info().flags, XTND_DEFAULT_FLAGS);  // 0 is read as the default word
  EXPECT_NE(list.FindByName("NSX"), nullptr);
  EXPECT_EQ(list.FindByName("CNT"), nullptr);
  EXPECT_EQ(list.LibraryCount(), 2);  // TSTB lost its only format and was unloaded
}

TEST(XTDListFileTime, EqualVersionsKeepTheNewerFile) {
  suitetest::TempFolder folder("ver");
  const std::string b = PluginFolder() + "\\TSTB.XTD";
  ASSERT_TRUE(CopyFileA(b.c_str(), folder.File("OLD.XTD").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(b.c_str(), folder.File("NEW.XTD").c_str(), FALSE));
  auto setTime = [](const std::string& path, DWORD high) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME t{0, high};
    SetFileTime(h, nullptr, nullptr, &t);
    CloseHandle(h);
  };
  setTime(folder.File("OLD.XTD"), 0x01D00000);
  setTime(folder.File("NEW.XTD"), 0x01D10000);
  {
    XTDList list(ListSetup(folder.Path()));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->FileTime() >> 32, 0x01D10000u);
    EXPECT_EQ(list.LibraryCount(), 1);
  }
}

// The newer version stays whichever library is found first; a library whose only format
// was replaced later stays loaded, one whose format was refused is unloaded at once.
TEST(XTDListVersions, TheNewerVersionWinsInEitherOrder) {
  const std::string a = PluginFolder() + "\\TSTA.XTD", b = PluginFolder() + "\\TSTB.XTD";
  struct Case {
    const std::string* first;
    const std::string* second;
    int libraries;
  } cases[] = {{&b, &a, 2}, {&a, &b, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.first);
    XTDList list(XTDListSetup{});
    list.AddFile(*c.first, 1);
    list.AddFile(*c.second, 1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->Info().versionMajor, 2u);
    EXPECT_EQ(list.At(0)->Info().versionMinor, 1u);
    EXPECT_EQ(list.LibraryCount(), c.libraries);
    // The converter that stays still answers.
    EXPECT_TRUE(list.At(0)->Supports(XTND_CMD_READ));
  }
}

TEST(XTDListSetupRun, LoadsNothing) {
  XTDListSetup s = ListSetup(PluginFolder());
  s.setupRun = true;
  XTDList list(s);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.CanRead("a.tst"));
  EXPECT_EQ(list.FormatTextOfFile("a.tst"), "（不明）");
  EXPECT_EQ(list.OpenFilter(), "");
  char title[64];
  XTDImage image;
  EXPECT_EQ(MessageOf([&] { list.Read("a.tst", title, image, 0, nullptr, nullptr); }), 12006);
}

TEST_F(XTDListTest, ExtensionsMatchFilesWithoutRegardToCase) {
  XTDProc* nsx = list.FindByName("NSX");
  std::string ext;
  ASSERT_TRUE(nsx->Extension(0, ext));
  EXPECT_EQ(ext, ".NSX");
  EXPECT_FALSE(nsx->Extension(1, ext));
  EXPECT_TRUE(list.CanRead("C:\\表\\photo.Tsx"));
  EXPECT_TRUE(list.CanRead("x.nsx"));
  EXPECT_FALSE(list.CanRead("x.bmp"));
  EXPECT_FALSE(list.CanRead("noextension"));
  EXPECT_EQ(list.FormatTextOfFile("x.TST"), "TEST file");
  EXPECT_EQ(list.FileTypeFlags("x.bmp"), 0u);
  EXPECT_EQ(list.FileTypeFlags("x.tst"), XTND_KIND_BITMAP | XTND_FLAG_FULL_COLOR);
}

TEST_F(XTDListTest, Filters) {
  const int t = list.IndexOfFile("a.tst");
  ASSERT_GE(t, 0);
  EXPECT_EQ(list.FilterEntry(t), "TEST file (*.tst;*.TSX)|*.tst;*.TSX|");
  EXPECT_EQ(list.FilterEntry(5), "");
  std::string names[2] = {list.At(0)->FormatName(), list.At(1)->FormatName()};
  EXPECT_EQ(list.OpenFilter(), "全種類|*." + names[0] + ";*." + names[1] + "|TEST file (*." +
                                   names[0] + ")|*." + names[0] + "|TEST file (*." + names[1] +
                                   ")|*." + names[1] + "|");
  EXPECT_EQ(list.SaveFilter(), "TEST file (*." + names[0] + ")|*." + names[0] +
                                   "|TEST file (*." + names[1] + ")|*." + names[1] + "|");
  const std::string all = list.AllFormatsFilter();
  EXPECT_NE(all.find("*.tst;*.TSX"), std::string::npos);
  EXPECT_NE(all.find("*.NSX"), std::string::npos);
}

TEST_F(XTDListTest, ReadsPictureIntoRecord) {
  std::string path = Script("p.tst", "5 3 24 ok");
  char title[64] = {};
  ImageRecord r;
  ReadImageFile(list, path.c_str(), title, r, 0, nullptr, nullptr);
  EXPECT_STREQ(title, "title");
  EXPECT_EQ(r.width, 5);
  EXPECT_EQ(r.height, 3);
  EXPECT_EQ(r.bits, 24);
  EXPECT_EQ(r.rowBytes, 16);
  EXPECT_EQ(r.pixels[2 * 16 + 7], 9);  // the plug-in's pattern: column + row
  FreeImage(r);
}

// A read asked without an owner window gives the converter the one the program set (its
// main window), or none before one is set.
TEST_F(XTDListTest, ReadsWithoutAnOwnerGoOverTheProgramsOwnerWindow) {
  const std::string path = Script("w.tst", "1 1 24 owner");
  HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  char expected[64] = {};
  for (HWND owner : {HWND(nullptr), window}) {
    SetConverterOwnerWindow(owner);
    char title[64] = {};
    ImageRecord r;
    ReadImageFile(list, path.c_str(), title, r, 0, nullptr, nullptr);
    std::snprintf(expected, sizeof expected, "owner %p", static_cast<void*>(owner));
    EXPECT_STREQ(expected, title);
    FreeImage(r);
  }
  SetConverterOwnerWindow(nullptr);
  DestroyWindow(window);
}

TEST_F(XTDListTest, ErrorCodesBecomeMessages) {
  const std::string kWholeBuffer(254, 'x');
  struct Case {
    const char* script;
    const char* file;
    int message;  // -1 cancel
    const char* text;
  } cases[] = {
      {"1 1 24 fail 2", "e.tst", 12002, nullptr},
      {"1 1 24 fail 7", "e.tst", 12007, nullptr},
      {"1 1 24 fail 0", "e.tst", -1, nullptr},
      {"1 1 24 fail F001", "e.tst", 0, "own error F001"},
      // A text filling the whole buffer loses the character cut by its end, not half of it.
      {"1 1 24 fail F0FF", "e.tst", 0, kWholeBuffer.c_str()},
      {"1 1 24 fail F001", "e.nsx", 32763, nullptr},         // no error-text command
      {"2147483647 2 24 alloc", "e.tst", 12004, nullptr},    // the host refuses the buffers
      {"4 2 24 grow", "e.tst", 12001, nullptr},              // claims more than it was given
      {"4 2 24 foreign", "e.tst", 12001, nullptr},           // a buffer the host never gave
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string path = Script(c.file, c.script);
    ImageRecord r;
    std::string text;
    int message = -2;
    try {
      ReadImageFile(list, path.c_str(), nullptr, r, 0, nullptr, nullptr);
    } catch (const ImagingError& e) {
      message = e.MessageId();
      text = e.Text();
    } catch (const ImagingCancel&) {
      message = -1;
    }
    EXPECT_EQ(message, c.message);
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(r.pixels, nullptr);
  }
}

// The ids of the converters' errors (their texts are the program's: its string table's test
// reads them).
TEST(XTDErrorMessages, Ids) {
  EXPECT_EQ(ConverterErrorMessageId(0), 0);
  EXPECT_EQ(ConverterErrorMessageId(4), 12004);
  EXPECT_EQ(ConverterErrorMessageId(0xF000), 32763);
  EXPECT_EQ(ConverterErrorMessageId(2), 12002);
  EXPECT_EQ(ConverterErrorMessageId(8), 12008);
}

TEST_F(XTDListTest, PreviewFittedIntoBox) {
  struct Case {
    const char* script;
    uint32_t maxW, maxH;
    int w, h;
  } cases[] = {{"1000 500 8 ok", 100, 100, 100, 50},
               {"3 3 8 ok", 0, 0, 1, 1},
               {"30 20 24 ok", 30, 20, 30, 20}};
  for (const Case& c : cases) {
    std::string path = Script("f.tst", c.script);
    ImageRecord r;
    ReadImageFitted(list, path.c_str(), r, c.maxW, c.maxH);
    EXPECT_EQ(r.width, c.w);
    EXPECT_EQ(r.height, c.h);
    EXPECT_NE(r.pixels, nullptr);
    FreeImage(r);
  }
  XTDImage image;
  list.ReadPreview(Script("p.tst", "4 4 8 ok").c_str(), image);
  EXPECT_EQ(image.Picture().palette, image.PaletteArray());  // the host's own again
  // The test plug-in answers previews with a palette of its own (black, white): a mono
  // preview keeps those colours.
  ImageRecord mono;
  ReadImageFitted(list, Script("m.tst", "16 2 1 ok").c_str(), mono, 100, 100);
  ASSERT_NE(mono.palette, nullptr);
  EXPECT_EQ(mono.bits, 1);
  EXPECT_EQ(mono.palette[0].red, 0);
  EXPECT_EQ(mono.palette[1].red, 255);
  EXPECT_EQ(mono.palette[1].green, 255);
  EXPECT_EQ(mono.palette[1].blue, 255);
  FreeImage(mono);
  // No pixels and no error: the converter cancelled, silently. No pixels with an error in
  // the request (a damaged file whose information still read) is that error, not a cancel.
  ImageRecord r = {};
  EXPECT_EQ(MessageOf([&] { ReadImageFitted(list, Script("n.tst", "3 3 8 nopixels").c_str(), r, 10, 10); }), -1);
  EXPECT_EQ(MessageOf([&] { ReadImageFitted(list, Script("d.tst", "3 3 8 nopixels 1").c_str(), r, 10, 10); }),
            12001);
  EXPECT_EQ(r.pixels, nullptr);
}

TEST_F(XTDListTest, InformationResolutionRule) {
  struct Case {
    const char* script;
    uint32_t x, y;
  } cases[] = {{"8 8 24 info 0", 180, 180}, {"8 8 24 info 5", 10, 10},
               {"8 8 24 info 2EE0", 9999, 9999}, {"8 8 24 info 12C", 300, 600}};
  for (const Case& c : cases) {
    std::string path = Script("i.tst", c.script);
    XTNDPicture info = {};
    list.ReadInfo(path.c_str(), &info);
    EXPECT_EQ(info.xResolution, c.x) << c.script;
    EXPECT_EQ(info.yResolution, c.y) << c.script;
  }
  char title[256];
  list.ReadInfoRaw(Script("t.tst", "1 1 8 ok").c_str(), title);
  EXPECT_STREQ(title, "info title");
}

TEST_F(XTDListTest, OptionsDialogs) {
  const int t = list.IndexOfFile("a.tst");
  uint32_t options = 0;
  EXPECT_TRUE(list.WriteOptionsDialog(t, &options, nullptr));
  EXPECT_EQ(options, 42u);
  options = 7;  // the plug-in cancels
  EXPECT_FALSE(list.WriteOptionsDialog(t, &options, nullptr));
  options = 8;  // the plug-in fails with code 2
  EXPECT_EQ(MessageOf([&] { list.WriteOptionsDialog(t, &options, nullptr); }), 12002);
  options = 5;  // no read-options dialog: options 0
  EXPECT_TRUE(list.ReadOptionsDialog(t, &options, nullptr));
  EXPECT_EQ(options, 0u);
  EXPECT_FALSE(list.ReadOptionsDialog(9, &options, nullptr));
}

TEST_F(XTDListTest, ExifTextIsBoundedByWhatWasAllocated) {
  ExifInfo info;
  list.ReadExifInfo(Script("x.tst", "1 1 24 ok").c_str(), info);
  EXPECT_EQ(info.date, uint32_t(2001 << 16 | 2 << 8 | 3));
  ASSERT_NE(info.text, nullptr);
  EXPECT_STREQ(info.text, "A\tB\rC");
  EXPECT_EQ(info.textLength, 6u);  // not the 1000 the plug-in claimed afterwards
  EXPECT_EQ(MessageOf([&] { list.ReadExifInfo("x.bmp", info); }), 12006);
}

TEST_F(XTDListTest, MetafilesAndReadsWithAnOption) {
  EXPECT_TRUE(list.CanReadMetafile("x.tst"));
  EXPECT_FALSE(list.CanReadMetafile("x.nsx"));
  uint32_t options = 0;
  HENHMETAFILE metafile = list.ReadMetafile("x.tst", nullptr, &options, 0, nullptr, nullptr);
  ASSERT_NE(metafile, nullptr);
  DeleteEnhMetaFile(metafile);
  char title[64] = {};
  ImageRecord r;
  ReadImageWithOption(list, Script("o.tst", "2 2 8 ok").c_str(), title, r, 3, nullptr);
  EXPECT_STREQ(title, "option 3");
  FreeImage(r);
}

TEST(XTDListFullImage, PhotoCdAndFlashPixReadThroughCommand12) {
  XTDList list(ListSetup(PluginFolder() + "\\full"));
  ASSERT_EQ(list.Count(), 2);
  suitetest::TempFolder temp("full");
  struct Case {
    const char* file;
    const char* title;
  } cases[] = {{"a.pcd", "option 5"}, {"a.fpx", "option 0"}};
  for (const Case& c : cases) {
    const std::string path = temp.File(c.file);
    suitetest::WriteAll(path, "3 2 24 ok", 9);
    char title[64] = {};
    ImageRecord r;
    ReadFullImageFile(list, path.c_str(), title, r, nullptr);
    EXPECT_STREQ(title, c.title);
    EXPECT_EQ(r.width, 3);
    FreeImage(r);
  }
}

// A hidden, system or temporary plug-in file is passed over (the files after it are still
// loaded); read-only and archive ones are loaded; a folder named
// like a plug-in is passed over.
TEST(XTDListAttributes, HiddenSystemAndTemporaryFilesAreSkipped) {
  const struct {
    DWORD attributes;
    int formats;
  } cases[] = {
      {FILE_ATTRIBUTE_HIDDEN, 1},
      {FILE_ATTRIBUTE_SYSTEM, 1},
      // (a temporary file is passed over too, but Wine keeps no such mark on a file)
      {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, 2},
  };
  for (const auto& c : cases) {
    suitetest::TempFolder temp("属性");
    // (NSX sorts before TSTA: the marked file comes first in the search)
    const std::string marked = temp.File("NSX.XTD");
    ASSERT_TRUE(CopyFileA((PluginFolder() + "\\NSX.XTD").c_str(), marked.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((PluginFolder() + "\\TSTA.XTD").c_str(), temp.File("TSTA.XTD").c_str(), FALSE));
    ASSERT_TRUE(SetFileAttributesA(marked.c_str(), c.attributes));
    ASSERT_EQ(GetFileAttributesA(marked.c_str()) & c.attributes, c.attributes) << "the marks are kept";
    ASSERT_TRUE(CreateDirectoryA(temp.File("DIR.XTD").c_str(), nullptr));
    {
      XTDList list(ListSetup(temp.Path()));
      EXPECT_EQ(list.Count(), c.formats) << std::hex << c.attributes;
      EXPECT_NE(list.FindByName("TST"), nullptr);
      EXPECT_EQ(list.FindByName("NSX") != nullptr, c.formats == 2) << std::hex << c.attributes;
    }
    SetFileAttributesA(marked.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(XTDListOpen, ALibraryWhoseFormatFailsToOpenIsLeftOut) {
  XTDList list(ListSetup(PluginFolder() + "\\openfail"));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.LibraryCount(), 0);
  EXPECT_EQ(list.OpenFilter(), "");
}

// A failed allocation anywhere while the list loads its plug-ins leaves no plug-in library
// loaded and no search open on the folder once the list is gone. A failure inside one
// library's formats drops that library quietly (the list is then shorter); one elsewhere
// ends the list. After every failure the list is made again until it loads completely.
TEST(XTDListLoading, AFailureWhileLoadingLeavesNoLibraryLoaded) {
  const char* const kLibraries[] = {"TSTA.XTD", "TSTB.XTD", "NSX.XTD", "COUNTONLY.XTD"};
  for (const char* name : kLibraries) ASSERT_EQ(GetModuleHandleA(name), nullptr) << name;
  // A folder of its own: the other shards of this program list the shared one meanwhile,
  // and an exclusive open of it would then fail for them, not for a search left open here.
  suitetest::TempFolder folder("読込");
  for (const char* name : kLibraries)
    ASSERT_TRUE(CopyFileA((PluginFolder() + "\\" + name).c_str(), folder.File(name).c_str(), FALSE)) << name;
  int thrown = 0;
  bool complete = false;
  for (long n = 0; n < 5000 && !complete; ++n) {
    suitetest::FailAllocationAfter(n);
    try {
      XTDList list(ListSetup(folder.Path()));
      suitetest::StopFailingAllocations();
      complete = list.Count() == 2;
    } catch (const std::bad_alloc&) {
      ++thrown;
    }
    suitetest::StopFailingAllocations();
    for (const char* name : kLibraries)
      EXPECT_EQ(GetModuleHandleA(name), nullptr) << name << " after failure " << n;
    EXPECT_TRUE(suitetest::CanOpenExclusively(folder.Path())) << "failure after " << n;
  }
  EXPECT_TRUE(complete);
  EXPECT_GT(thrown, 3);
}

namespace {

// Every format of the program folder (the built-in one and the delivered plug-ins) names the
// files of each of its extensions, in small and capital letters alike, by its description:
// the type the details view and the CSV list show.
TEST(XTDListDelivered, EveryFormatNamesItsExtensionsInEitherCase) {
  XTDList list(ListSetup(suitetest::ProgramFolder()));
  ASSERT_GT(list.Count(), 1);
  int extensions = 0;
  for (int i = 0; i < list.Count(); ++i) {
    for (const std::string& ext : list.At(i)->Extensions()) {
      std::string lower = ext, upper = ext;
      CharLowerBuffA(&lower[0], DWORD(lower.size()));
      CharUpperBuffA(&upper[0], DWORD(upper.size()));
      for (const std::string& e : {lower, upper}) {
        const std::string path = "C:\\写真\\IMG_0001" + e;
        const int at = list.IndexOfFile(path.c_str());
        ASSERT_GE(at, 0) << path;
        EXPECT_LE(at, i) << path << ": the first format of the extension answers";
        EXPECT_EQ(std::string(list.Description(at)), list.FormatTextOfFile(path.c_str())) << path;
      }
      ++extensions;
    }
  }
  EXPECT_GT(extensions, 4);
  EXPECT_EQ("JPEGﾌｧｲﾙ", list.FormatTextOfFile("C:\\写真\\IMG_0001.JPG"));
  EXPECT_EQ("JPEGﾌｧｲﾙ", list.FormatTextOfFile("C:\\写真\\img_0001.jpg"));
  EXPECT_EQ("（不明）", list.FormatTextOfFile("C:\\写真\\memo.txt"));
}

}  // namespace
