// PHXMOVIE as a host sees it: PHXMOVIE.DLL loaded from the program folder (or copied
// elsewhere), running the stand-in converter PHXMOVIE.EXE, with QuickTime's library present or
// missing.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "MovieConverter.h"
#include "common/testing/MovieTesting.h"
#include "platform/testing/SuiteTest.h"

namespace {

using xtdtest::HostPicture;
using xtdtest::PluginHost;

// Compared byte for byte with the description and the name the plug-in hands out, so the bytes are
// escaped and do not depend on how this source is encoded.
const char kName[] = "MOVIE\xcc\xa7\xb2\xd9";  // "MOVIEﾌｧｲﾙ" in code page 932

// QuickTime's library as the plug-in looks for it: any library named "QuickTime.qts" on the
// search path (here a copy of the plug-in itself in a folder put in front of PATH).
class QuickTime {
 public:
  explicit QuickTime(bool present) {
    // An environment variable holds at most 32,767 characters, so a PATH of any length fits with
    // its end mark.
    char path[32768] = {};
    GetEnvironmentVariableA("PATH", path, sizeof path);
    path_ = path;
    if (present) {
      // The plug-in loads this library as a data file, so any valid module image will do and no
      // code of the copy runs.
      CopyFileA((suitetest::ProgramFolder() + "\\PHXMOVIE.DLL").c_str(), folder_.File("QuickTime.qts").c_str(), FALSE);
      SetEnvironmentVariableA("PATH", (folder_.Path() + ";" + path_).c_str());
    }
  }
  ~QuickTime() { Remove(); }
  // May be called twice, by a test and then by the destructor: each call puts the same saved PATH
  // back. It works by restoring PATH, so the copied file itself stays in the folder.
  void Remove() { SetEnvironmentVariableA("PATH", path_.c_str()); }

 private:
  suitetest::TempFolder folder_{"qt"};
  std::string path_;
};

// A converter's environment for the length of a test.
class ConverterEnvironment {
 public:
  // Set in the test's own process: the plug-in starts the converter with no environment block of
  // its own, so the converter inherits this one. The name is kept as a pointer and must outlive
  // the object; the tests pass literals.
  ConverterEnvironment(const char* name, const char* value) : name_(name) { SetEnvironmentVariableA(name, value); }
  // A null value deletes the variable, so a value it had before the test is not brought back.
  ~ConverterEnvironment() { SetEnvironmentVariableA(name_, nullptr); }

 private:
  const char* name_;
};

// Builds the movie file the converter is given: 14 bytes of file header with nothing but the BM
// mark set, then the header, colours and rows as passed. Nothing is checked for agreement, which
// lets a test write a header that does not match what follows it.
std::vector<uint8_t> Bitmap(const BITMAPINFOHEADER& h, const std::vector<RGBQUAD>& colours,
                            const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> file(14, 0);
  file[0] = 'B', file[1] = 'M';
  const auto* hb = reinterpret_cast<const uint8_t*>(&h);
  file.insert(file.end(), hb, hb + sizeof h);
  const auto* cb = reinterpret_cast<const uint8_t*>(colours.data());
  file.insert(file.end(), cb, cb + colours.size() * sizeof(RGBQUAD));
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// A bottom-up, uncompressed frame, since the zeroed biCompression is BI_RGB. The two densities
// differ so that swapped axes would show: (3780 * 254 + 5000) / 10000 gives 96 and (11811 * 254 +
// 5000) / 10000 gives 300.
BITMAPINFOHEADER Header(int32_t width, int32_t height, uint16_t bits, uint32_t colours = 0) {
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biClrUsed = colours;
  h.biXPelsPerMeter = 3780;  // 96 dots per inch
  h.biYPelsPerMeter = 11811;  // 300 dots per inch
  return h;
}

// Bytes in a row, rounded up to a multiple of four as bitmap rows are: 10 pixels of 24 bits are
// 240 bits, (240 + 31) / 32 = 8 words, 32 bytes.
size_t Stride(int32_t width, int bits) { return (((size_t)width * bits + 31) / 32) * 4; }

// Loads the plug-in with QuickTime's library findable or not, and sends it commands through its
// entry point as a host would. Each helper fills the one shared request, so a test must check
// request.error before it sends the next command, and a test with several threads needs requests
// of its own.
class PhxMovie : public ::testing::Test {
 protected:
  explicit PhxMovie(bool quickTime = true) : quickTime_(quickTime), host("PHXMOVIE.DLL") {}

  // The error starts at 77, which no test expects back, so a 0 found afterwards was written by the
  // plug-in and not left over.
  XTNDRequest& Request(uint16_t command, uint16_t error = 77) {
    request = XTNDRequest{0, command, error};
    return request;
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = temp.File(name);
    EXPECT_TRUE(suitetest::WriteAll(path, bytes.data(), bytes.size()));
    return path;
  }
  // The entry point takes a variable argument list, so the compiler cannot hold these arguments
  // against the command: their order and types must be kept as the read command expects them.
  int32_t Read(const std::string& path, HostPicture& picture, char* name = nullptr, XTNDEntry entry = nullptr) {
    uint32_t options = 0;
    return (entry ? entry : host.Entry())(&Request(XTND_CMD_READ), path.c_str(), name, &picture.record, &options, 0,
                                          (HWND) nullptr, (XTNDProgressProc) nullptr);
  }
  int32_t Information(const std::string& path, XTNDPicture* info, XTNDPicture* preview, char* name = nullptr) {
    return host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), name, info, preview);
  }
  // A named mapping lives as long as some process has a handle or view of it. Finding the name
  // after a command therefore means that the plug-in or a converter still holds the block.
  static bool BlockOpen() {
    HANDLE block = OpenFileMappingA(FILE_MAP_READ, FALSE, phxmovie::kBlockName);
    if (block) CloseHandle(block);
    return block != nullptr;
  }

  // Members are made in this order: PATH is already changed when the host loads the plug-in, and
  // it is restored after the host is gone.
  QuickTime quickTime_;
  PluginHost host;
  XTNDRequest request = {};
  // In code page 932 both characters end in the byte 0x5C, the backslash, so paths through this
  // folder catch code that splits a path in the middle of a character.
  suitetest::TempFolder temp{"mov表ソ"};
};

class PhxMovieWithoutQuickTime : public PhxMovie {
 protected:
  PhxMovieWithoutQuickTime() : PhxMovie(false) {}
};

TEST_F(PhxMovie, FormatRecord) {
  ASSERT_TRUE(host.Loaded());
  EXPECT_EQ(1, host.Count());
  const XTNDInfo& info = host.Info();
  EXPECT_STREQ(kName, info.description);
  EXPECT_STREQ("MOV", info.formatName);
  EXPECT_EQ(1u, info.versionMajor);
  EXPECT_EQ(1u, info.versionMinor);
  EXPECT_EQ(0x5000010u, info.flags);
  for (uint8_t b : info.reserved) EXPECT_EQ(0, b);
}

TEST_F(PhxMovie, SupportedCommandsLoseReadsOnceQuickTimeIsGone) {
  ASSERT_TRUE(host.Loaded());
  auto supported = [&](uint32_t command) { return host.Entry()(&Request(XTND_CMD_SUPPORTS), command); };
  for (uint32_t command = 0; command < 20; ++command) {
    const bool expected = command <= 3 || command == 5 || command == 9 || command == 12;
    EXPECT_EQ(expected ? 1 : 0, supported(command)) << command;
  }
  // Each of these queries looks for the library anew, so the change of PATH is seen by the next
  // one. That query also sets the flag that refuses commands 3 and 5 from then on.
  quickTime_.Remove();
  EXPECT_EQ(0, supported(3));
  EXPECT_EQ(0, supported(5));
  EXPECT_EQ(1, supported(9));
  EXPECT_EQ(1, supported(12));
  QuickTime back(true);
  EXPECT_EQ(0, supported(3));  // for good
  // The plug-in has no function for writing: the call returns 1 and leaves the error at the 9 it
  // came with.
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_WRITE, 9), "x.mov", nullptr, nullptr, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(9, request.error);
}

TEST_F(PhxMovieWithoutQuickTime, CountsNoFormat) {
  ASSERT_TRUE(host.Entry() != nullptr);
  EXPECT_EQ(0, host.Count());
  EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_SUPPORTS), 3u));
  EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_SUPPORTS), 5u));
  // Command 9 does not depend on QuickTime, unlike 3 and 5.
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_SUPPORTS), 9u));
}

TEST_F(PhxMovie, ReadsTheConvertersFrameUpright) {
  ASSERT_TRUE(host.Loaded());
  HostPicture picture;
  char name[64] = "?";
  EXPECT_EQ(1, Read(xtdtest::MovieFixture("raw24.mov"), picture, name));
  EXPECT_EQ(0, request.error);
  EXPECT_STREQ(kName, name);
  EXPECT_EQ(1, picture.allocations);
  EXPECT_EQ(3u, picture.record.colorType);
  EXPECT_EQ(24u, picture.record.bitsPerPixel);
  xtdtest::ExpectFirstFrame(picture, 4);
  // The run that owns the block is local to the read command, so the block must be gone once the
  // command returns.
  EXPECT_FALSE(BlockOpen());

  HostPicture again;
  std::strcpy(name, "?");
  // This command has a shorter argument list than the plain read: the options go by value and
  // there is no window. It clears the name, which is why the name is set to "?" again first.
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_READ_WITH_OPTION), xtdtest::MovieFixture("raw24.mov").c_str(), name,
                            &again.record, 0u, (XTNDProgressProc) nullptr));
  EXPECT_EQ(0, request.error);
  EXPECT_STREQ("", name);
  xtdtest::ExpectFirstFrame(again, 4);
}

// The stand-in stores the movie's frame top-down: the information passes the stored height on.
TEST_F(PhxMovie, InformationAndPreview) {
  ASSERT_TRUE(host.Loaded());
  XTNDPicture info;
  // A fill pattern, so that bytes the command leaves alone can be told from bytes it sets to zero.
  std::memset(&info, 0xCD, sizeof info);
  HostPicture preview;
  char name[64] = "?";
  EXPECT_EQ(1, Information(xtdtest::MovieFixture("raw24.mov"), &info, &preview.record, name));
  EXPECT_EQ(0, request.error);
  EXPECT_STREQ(kName, name);
  EXPECT_EQ(64u, info.width);
  // The record's height is unsigned, so a stored height of -48 arrives as 4294967248. The
  // preview's height below is 48, as the frame is drawn upright there.
  EXPECT_EQ((uint32_t)-48, info.height);
  EXPECT_EQ(72u, info.xResolution);
  EXPECT_EQ(3u, info.colorType);
  EXPECT_EQ(24u, info.bitsPerPixel);
  EXPECT_EQ(1u << 24, info.paletteEntries);
  // Full colour rows are counted without padding: 3 * 64 = 192.
  EXPECT_EQ(192u, info.rowBytes);
  EXPECT_EQ(0u, info.maskKind);
  // The information part is 44 bytes, so index 44 / 4 = 11 is the first word after it and must
  // still hold the pattern.
  EXPECT_EQ(0xCDCDCDCDu, reinterpret_cast<uint32_t*>(&info)[XTND_PICTURE_INFO_SIZE / 4]);  // only 44 bytes
  EXPECT_EQ(64u, preview.record.width);
  EXPECT_EQ(48u, preview.record.height);
  xtdtest::ExpectPreviewIcon(preview, 0);
  EXPECT_TRUE(xtdtest::Near(xtdtest::PixelAt(preview, 50, 40), 0, 255, 0, 4));

  // Without either record nothing is asked of the converter.
  ConverterEnvironment failing("PHXMOVIE_STANDIN_EXIT", "3");
  // Success here shows that no converter ran, since one would now exit with 3 and fail the
  // command. The file type query below does run it and fails with 1, which shows that the variable
  // takes effect.
  EXPECT_EQ(1, Information(xtdtest::MovieFixture("raw24.mov"), nullptr, nullptr, name));
  EXPECT_EQ(0, request.error);
  uint32_t flags = 0;
  EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_FILE_TYPE), xtdtest::MovieFixture("raw24.mov").c_str(), &flags));
  EXPECT_EQ(1, request.error);
}

TEST_F(PhxMovie, FileTypeIsAlwaysFullColourMovie) {
  ASSERT_TRUE(host.Loaded());
  std::vector<uint8_t> pixels(Stride(16, 8) * 4, 1);
  // An 8-bit frame with two grey entries: the flags expected below are still full colour, because
  // the command runs the converter for success or failure and does not look at the frame's depth.
  const std::string path = Write("grey.mov", Bitmap(Header(16, 4, 8, 2), {{0, 0, 0, 0}, {255, 255, 255, 0}}, pixels));
  uint32_t flags = 0;
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_FILE_TYPE), path.c_str(), &flags));
  EXPECT_EQ(0, request.error);
  EXPECT_EQ(0x4000010u, flags);
}

// A large frame is reduced into 96 × 72 with the icon over its corner.
TEST_F(PhxMovie, PreviewOfALargeFrame) {
  ASSERT_TRUE(host.Loaded());
  // 1920 bytes a row, 921,600 in all, well inside the 4 MB block. The rows need no padding, so
  // stepping by three bytes sets the blue of each pixel across the whole buffer.
  std::vector<uint8_t> pixels(Stride(640, 24) * 480);
  for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = 255;  // blue
  const std::string path = Write("large.mov", Bitmap(Header(640, 480, 24), {}, pixels));
  HostPicture preview;
  EXPECT_EQ(1, Information(path, nullptr, &preview.record));
  EXPECT_EQ(0, request.error);
  // 640 / 96 and 480 / 72 are the same ratio, so the reduced frame fills the preview exactly.
  EXPECT_EQ(96u, preview.record.width);
  EXPECT_EQ(72u, preview.record.height);
  xtdtest::ExpectPreviewIcon(preview, 0);
  EXPECT_TRUE(xtdtest::Near(xtdtest::PixelAt(preview, 80, 60), 0, 0, 255, 0));
}

// Frames of every depth the converter may write, as the host gets them.
TEST_F(PhxMovie, FramesOfEveryDepth) {
  ASSERT_TRUE(host.Loaded());
  // RGBQUAD stores blue first, then green and red.
  const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0}, red{0, 0, 255, 0}, blue{255, 0, 0, 0};
  // The fill picks the colour: 0xFF is index 1 at 1 bit, 0x22 is index 2 in both halves of the
  // byte, 0x01 is index 1 at 8 bits. A 1-bit frame stays 1-bit for black and white in either
  // order, while red and blue become an 8-bit palette picture of two entries. The 4-bit and 8-bit
  // cases give three colours, yet the record counts 16 and 256.
  const struct {
    const char* what;
    uint16_t bits;
    std::vector<RGBQUAD> colours;
    uint8_t fill;  // every byte of the rows
    uint32_t colourType, recordBits, count;
    int r, g, b;  // the pixel at (0, 0)
  } cases[] = {
      {"white on black", 1, {black, white}, 0xFF, 0, 1, 1, 255, 255, 255},
      {"black on white, the other order", 1, {white, black}, 0xFF, 0, 1, 1, 0, 0, 0},
      {"two colours", 1, {red, blue}, 0xFF, 2, 8, 2, 0, 0, 255},
      {"sixteen colours", 4, {black, red, blue}, 0x22, 2, 4, 16, 0, 0, 255},
      {"256 colours", 8, {black, red, blue}, 0x01, 2, 8, 256, 255, 0, 0},
      {"16 bits", 16, {}, 0x1F, 3, 24, 1u << 24, 57, 197, 255},  // 0x1F1F: red 7, green 24, blue 31
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t w = 10, h = 3;
    const std::vector<uint8_t> pixels(Stride(w, c.bits) * h, c.fill);
    const std::string path =
        Write("depth.mov", Bitmap(Header(w, h, c.bits, (uint32_t)c.colours.size()), c.colours, pixels));
    HostPicture picture;
    ASSERT_EQ(1, Read(path, picture));
    EXPECT_EQ(c.colourType, picture.record.colorType);
    EXPECT_EQ(c.recordBits, picture.record.bitsPerPixel);
    EXPECT_EQ(c.count, picture.record.paletteEntries);
    EXPECT_EQ(96u, picture.record.xResolution);
    EXPECT_EQ(300u, picture.record.yResolution);
    const xtdtest::Bgr px = xtdtest::PixelAt(picture, 0, 0);
    // Widening five bits to eight can be done in several ways: 7, 24 and 31 become 57, 197 and 255
    // by scaling but 56, 192 and 248 by shifting. A tolerance of 8 takes either; the palette
    // colours must match exactly.
    EXPECT_TRUE(xtdtest::Near(px, c.r, c.g, c.b, c.bits == 16 ? 8 : 0)) << px.r << "," << px.g << "," << px.b;
    // The far corner is compared with the first pixel, not with the table, so it must be equal
    // exactly even at 16 bits.
    const xtdtest::Bgr last = xtdtest::PixelAt(picture, w - 1, h - 1);
    EXPECT_TRUE(xtdtest::Near(last, px.r, px.g, px.b, 0));
  }
}

// Whatever header the converter leaves, nothing outside the frame it describes within the
// block is read: a header that does not fit is refused with error 1.
TEST_F(PhxMovie, HeadersThatDoNotDescribeAFrameInTheBlock) {
  ASSERT_TRUE(host.Loaded());
  // Takes the header by value, so each case changes its own copy and base stays as it is.
  auto with = [](BITMAPINFOHEADER h, void (*change)(BITMAPINFOHEADER&)) {
    change(h);
    return h;
  };
  // Fits as it stands: 4 + 40 + 1024 + 64 = 1132 bytes. Each case below changes one property, so
  // the refusal comes from that change.
  const BITMAPINFOHEADER base = Header(8, 8, 8, 256);
  // The case with rows past the block needs 4096 * 1200 = 4,915,200 bytes against a block of
  // 4,194,304. INT32_MIN is a case of its own because its positive value does not fit in 32 bits.
  const struct {
    const char* what;
    BITMAPINFOHEADER header;
  } cases[] = {
      {"colour count past any table", with(base, [](BITMAPINFOHEADER& h) { h.biClrUsed = 0x7FFFFFFF; })},
      {"colour count just past 256", with(base, [](BITMAPINFOHEADER& h) { h.biClrUsed = 257; })},
      {"rows past the block", with(base, [](BITMAPINFOHEADER& h) { h.biWidth = 4096, h.biHeight = 1200; })},
      {"height past 32 bits", with(base, [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; })},
      {"width negative", with(base, [](BITMAPINFOHEADER& h) { h.biWidth = -8; })},
      {"no height", with(base, [](BITMAPINFOHEADER& h) { h.biHeight = 0; })},
      {"header of another size", with(base, [](BITMAPINFOHEADER& h) { h.biSize = 108; })},
      {"unknown depth", with(base, [](BITMAPINFOHEADER& h) { h.biBitCount = 7; })},
      {"compressed rows", with(base, [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file holds 256 colours and 64 bytes of rows whatever the header claims.
    const std::string path = Write("bad.mov", Bitmap(c.header, std::vector<RGBQUAD>(256), std::vector<uint8_t>(64)));
    HostPicture picture;
    EXPECT_EQ(0, Read(path, picture));
    EXPECT_EQ(1, request.error);
    // The header is checked before the host is asked for any memory.
    EXPECT_EQ(0, picture.allocations);
    XTNDPicture info = {};
    EXPECT_EQ(0, Information(path, &info, nullptr));
    EXPECT_EQ(1, request.error);
    EXPECT_FALSE(BlockOpen());
  }
}

TEST_F(PhxMovie, ConverterFailureClosesTheBlock) {
  ASSERT_TRUE(host.Loaded());
  ConverterEnvironment failing("PHXMOVIE_STANDIN_EXIT", "2");
  HostPicture picture;
  EXPECT_EQ(0, Read(xtdtest::MovieFixture("raw24.mov"), picture));
  EXPECT_EQ(1, request.error);
  EXPECT_EQ(0, picture.allocations);
  EXPECT_FALSE(BlockOpen());
}

TEST_F(PhxMovie, NotAMovieAndNoFile) {
  ASSERT_TRUE(host.Loaded());
  const std::string text = Write("text.mov", std::vector<uint8_t>(100, 'x'));
  // One file that exists but holds no movie, and one path where there is no file: both end in the
  // same error.
  for (const std::string& path : {text, temp.File("missing.mov")}) {
    HostPicture picture;
    EXPECT_EQ(0, Read(path, picture)) << path;
    EXPECT_EQ(1, request.error);
  }
  // Without a picture record nothing is started.
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_READ), text.c_str(), (char*)nullptr, (XTNDPicture*)nullptr,
                            (uint32_t*)nullptr, 0, (HWND) nullptr, (XTNDProgressProc) nullptr));
  EXPECT_EQ(0, request.error);
}

// A converter that never ends is stopped after the bound and the command fails with 1; the
// host's thread is not held for good.
TEST_F(PhxMovie, ConverterThatNeverEndsIsStopped) {
  ASSERT_TRUE(host.Loaded());
  ConverterEnvironment hanging("PHXMOVIE_STANDIN_HANG", "1");
  HostPicture picture;
  const DWORD start = GetTickCount();
  EXPECT_EQ(0, Read(xtdtest::MovieFixture("raw24.mov"), picture));
  // Unsigned subtraction gives the right span even if the tick count wraps between the two
  // readings.
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_EQ(1, request.error);
  // The 500 ms allow for the coarse steps of the tick count. The upper bound leaves room for the
  // wait of up to 5 seconds after the converter is terminated.
  EXPECT_GE(elapsed, phxmovie::kConverterWaitMs - 500);
  EXPECT_LT(elapsed, phxmovie::kConverterWaitMs + 10000);
  EXPECT_FALSE(BlockOpen());
}

// The handles open to the object of the handle given, the caller's own among them (0 when
// the system cannot tell).
ULONG HandlesOpenTo(HANDLE object) {
  // Laid out as the system's PUBLIC_OBJECT_BASIC_INFORMATION, which information class 0 fills in.
  struct BasicInformation {
    ULONG attributes;
    ACCESS_MASK grantedAccess;
    ULONG handleCount;
    ULONG pointerCount;
    ULONG reserved[10];
  } info = {};
  using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  // Looked up at run time and once for the process; ntdll.dll is loaded in every Windows process,
  // so its handle needs no LoadLibrary.
  static const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
  ULONG got = 0;
  // A status of zero or more is success. The count covers the handles of all processes.
  return query && query(object, 0, &info, sizeof info, &got) >= 0 ? info.handleCount : 0;
}

// Two reads at once: the first converter has written its frame and is slow to end when the
// second read starts. Each read gets its own movie's frame: the second waits for the first.
// The first converter is let go once the second read has come to the runs' mutex, or (with
// nothing to keep the runs apart) once its converter has written over the block.
TEST_F(PhxMovie, TwoReadsAtOnceEachGetTheirOwnMoviesFrame) {
  ASSERT_TRUE(host.Loaded());
  // The movies differ in size and in fill, 10 x 3 of 0x40 against 7 x 2 of 0xC0, so a frame taken
  // from the wrong run shows in both the width and the pixels.
  const std::string slow =
      Write("linger-a.mov", Bitmap(Header(10, 3, 24), {}, std::vector<uint8_t>(Stride(10, 24) * 3, 0x40)));
  const std::string quick =
      Write("linger-b.mov", Bitmap(Header(7, 2, 24), {}, std::vector<uint8_t>(Stride(7, 24) * 2, 0xC0)));
  ConverterEnvironment linger("PHXMOVIE_STANDIN_LINGER", "linger-");
  // Both events are manual-reset and start unset. Once go is set it stays set, so a converter that
  // comes to it later is not held.
  ScopedHandle written(CreateEventA(nullptr, TRUE, FALSE, "phxmovieStandinWritten"));
  ScopedHandle go(CreateEventA(nullptr, TRUE, FALSE, "phxmovieStandinGo"));
  // Opened without taking ownership: the test needs a handle to count by, and owning the mutex
  // would block the first read.
  ScopedHandle runs(CreateMutexA(nullptr, FALSE, phxmovie::kRunMutexName));
  ASSERT_TRUE(written && go && runs);
  // The test's own handle counts as one, so 0 means the query failed and the loop below could not
  // see the second read arrive.
  ASSERT_GE(HandlesOpenTo(runs.Get()), 1u) << "the handle count cannot be read";
  // Has its own request and options, since two threads cannot share the fixture's. The results are
  // handed back and checked on the main thread.
  auto read = [&](const std::string& path, HostPicture& picture, int32_t& result) {
    XTNDRequest r{0, XTND_CMD_READ, 77};
    uint32_t options = 0;
    result = host.Entry()(&r, path.c_str(), nullptr, &picture.record, &options, 0, (HWND) nullptr,
                          (XTNDProgressProc) nullptr);
  };
  HostPicture a, b;
  int32_t resultA = 0, resultB = 0;
  std::thread first([&] { read(slow, a, resultA); });
  // Kept in a variable, not asserted here: leaving the test while a thread is still joinable would
  // end the whole program.
  const bool firstWrote = WaitForSingleObject(written.Get(), 30000) == WAIT_OBJECT_0;
  // Reset before the second read starts, so that a new signal can come from the second converter
  // and not from the first.
  ResetEvent(written.Get());
  // Counted while the first read holds the mutex: the test's handle and the first run's make 2,
  // and the second run's makes 3 as soon as it opens the mutex to wait.
  const ULONG handlesWhileFirstRuns = HandlesOpenTo(runs.Get());
  std::thread second([&] { read(quick, b, resultB); });
  bool secondCame = false;
  // The signed difference keeps the time limit right when the tick count wraps. In practice the
  // loop must end well before its 30 seconds, as the first converter is stopped after 10.
  for (const DWORD end = GetTickCount() + 30000; !secondCame && static_cast<LONG>(end - GetTickCount()) > 0;)
    secondCame = WaitForSingleObject(written.Get(), 10) == WAIT_OBJECT_0 || HandlesOpenTo(runs.Get()) > handlesWhileFirstRuns;
  // Set even when the second read was not seen, so that the first converter is let go and both
  // threads can be joined.
  SetEvent(go.Get());
  first.join();
  second.join();
  ASSERT_TRUE(firstWrote);
  ASSERT_TRUE(secondCame);
  ASSERT_EQ(1, resultA);
  ASSERT_EQ(1, resultB);
  EXPECT_EQ(10u, a.record.width);
  // The last pixel of each picture, which needs the right size and stride as well as the right
  // fill.
  EXPECT_TRUE(xtdtest::Near(xtdtest::PixelAt(a, 9, 2), 0x40, 0x40, 0x40, 0));
  EXPECT_EQ(7u, b.record.width);
  EXPECT_TRUE(xtdtest::Near(xtdtest::PixelAt(b, 6, 1), 0xC0, 0xC0, 0xC0, 0));
  EXPECT_FALSE(BlockOpen());
}

TEST_F(PhxMovie, MoviePathWithBlanksIsOneArgument) {
  ASSERT_TRUE(host.Loaded());
  // Blanks in the folder and the file name would split an unquoted path into several arguments,
  // and the folder's last byte is 0x5C.
  const std::string folder = temp.File("my movies 表");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string path = folder + "\\a movie.mov";
  ASSERT_TRUE(CopyFileA(xtdtest::MovieFixture("raw24.mov").c_str(), path.c_str(), FALSE));
  HostPicture picture;
  EXPECT_EQ(1, Read(path, picture));
  EXPECT_EQ(0, request.error);
  xtdtest::ExpectFirstFrame(picture, 4);
  // The file goes first, because RemoveDirectoryA removes only an empty folder.
  ASSERT_TRUE(DeleteFileA(path.c_str()));
  ASSERT_TRUE(RemoveDirectoryA(folder.c_str()));
}

// The converter is the one beside the plug-in, even in a folder whose name ends in a trail
// byte 0x5C, never one the program search would find (the test program's folder has one).
TEST(PhxMovieFolder, ConverterIsTakenFromThePluginsFolder) {
  QuickTime quickTime(true);
  suitetest::TempFolder folder("plug表");
  const std::string plugin = folder.File("PHXMOVIE.DLL");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\PHXMOVIE.DLL").c_str(), plugin.c_str(), FALSE));
  const std::string converter = folder.File("PHXMOVIE.EXE");
  HMODULE module = LoadLibraryA(plugin.c_str());
  ASSERT_NE(nullptr, module);
  // The path is formed from the module's folder alone: the converter has not been copied there
  // yet.
  EXPECT_EQ(converter, phxmovie::ConverterPath(module));
  auto getInfo = (XTNDGetInfoProc)(void*)GetProcAddress(module, XTND_EXPORT_GET_INFO);
  ASSERT_NE(nullptr, getInfo);
  XTNDInfo info = {};
  getInfo(0, &info);
  const std::string movie = xtdtest::MovieFixture("raw24.mov");
  auto read = [&](HostPicture& picture, XTNDRequest& request) {
    uint32_t options = 0;
    request = XTNDRequest{0, XTND_CMD_READ, 77};
    return info.entry(&request, movie.c_str(), (char*)nullptr, &picture.record, &options, 0, (HWND) nullptr,
                      (XTNDProgressProc) nullptr);
  };
  XTNDRequest request;
  {
    HostPicture picture;
    // Fails although the test program's folder holds a converter, which shows that no other folder
    // is tried.
    EXPECT_EQ(0, read(picture, request));
    EXPECT_EQ(1, request.error);
  }
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\PHXMOVIE.EXE").c_str(), converter.c_str(), FALSE));
  {
    HostPicture picture;
    EXPECT_EQ(1, read(picture, request));
    EXPECT_EQ(0, request.error);
    xtdtest::ExpectFirstFrame(picture, 4);
  }
  // Unloaded before the temporary folder goes out of scope, as Windows does not delete the file of
  // a loaded DLL. The entry point in info must not be called after this.
  FreeLibrary(module);
}

TEST_F(PhxMovie, FailingAllocation) {
  ASSERT_TRUE(host.Loaded());
  HostPicture picture;
  picture.failAllocation = true;
  EXPECT_EQ(0, Read(xtdtest::MovieFixture("raw24.mov"), picture));
  // The memory error, and not the 1 of a failed run: the converter had succeeded and the frame was
  // refused its memory on delivery.
  EXPECT_EQ(4, request.error);
  EXPECT_FALSE(BlockOpen());
}

}  // namespace
