// Lzwconv as a host sees it: the exports, the format record and every command, through
// LZWCONV.XTD loaded from the program folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "GifTestFiles.h"
#include "common/testing/PluginHost.h"
#include "platform/testing/SuiteTest.h"

namespace {

using xtdtest::HostPicture;
using xtdtest::PluginHost;

// The path points into the source tree, so tests only read from it; files they write go to a
// temporary folder instead.
std::string Fixture(const std::string& name) { return suitetest::SourcePath("plugins/lzwconv/testdata/" + name); }

// The name and bytes become a file in the test's temporary folder, and the full path comes back
// for the command. A failed write is an EXPECT because gtest's ASSERT macros return without a
// value and so can't be used in a function that returns a string.
std::string Write(const suitetest::TempFolder& dir, const std::string& name, const giftest::Bytes& bytes) {
  const std::string path = dir.File(name);
  EXPECT_TRUE(suitetest::WriteAll(path, bytes.data(), bytes.size()));
  return path;
}

// A picture of `width` × 1 pixels whose code stream is `codes` (code size 2).
giftest::Bytes GifWithCodes(const std::vector<int>& codes, uint16_t width = 4,
                            const char* signature = "GIF89a") {
  // With code size 2 the literals are 0 to 3, 4 is the clear code, 5 the end code and 6 the first
  // free table entry. That is why the streams in this file begin with 4 and the complete ones end
  // with 5.
  giftest::CodeWriter w(2);
  for (int code : codes) w.Code(code);
  giftest::GifRecipe recipe;
  recipe.width = width;
  recipe.height = 1;
  recipe.data = w.SubBlocks();
  recipe.signature = signature;
  return giftest::MakeGif(recipe);
}

class Lzwconv : public xtdtest::PluginTest {
 protected:
  // The base class loads the plug-in under this file name. A failed load shows up only in
  // host.Loaded(), so the tests assert that before they go through the entry.
  Lzwconv() : PluginTest("LZWCONV.XTD") {}
};

TEST_F(Lzwconv, FormatRecord) {
  ASSERT_TRUE(host.Loaded());
  EXPECT_EQ(1, host.Count());
  const XTNDInfo& info = host.Info();
  // The half-width katakana are spelled as bytes, so the comparison doesn't depend on the encoding
  // this source is compiled with.
  EXPECT_STREQ("GIF \xcc\xa7\xb2\xd9", info.description);  // "GIF ﾌｧｲﾙ" in code page 932
  EXPECT_STREQ("GIF", info.formatName);
  EXPECT_EQ(2u, info.versionMajor);
  EXPECT_EQ(1u, info.versionMinor);
  // The three flags DescribeFormat combines: 0x1000000 for the bitmap kind, and 6 for the two
  // colour bits together.
  EXPECT_EQ(0x1000006u, info.flags);
  for (uint8_t b : info.reserved) EXPECT_EQ(0, b);
}

// The plug-in hands out its one record for index 0; any other index gets a cleared record.
TEST_F(Lzwconv, OnlyRecordZeroExists) {
  ASSERT_TRUE(host.Loaded());
  using GetInfo = void (*)(int32_t, XTNDInfo*);
  // GetModuleHandleA finds only a module that is already loaded and takes no reference of its own,
  // so this pointer is good only while the fixture keeps the plug-in loaded.
  const GetInfo get = reinterpret_cast<GetInfo>(GetProcAddress(GetModuleHandleA("LZWCONV.XTD"), "_GetXTNDInfo"));
  ASSERT_NE(nullptr, get);
  XTNDInfo record;
  // The fill makes the zeros below meaningful: a call that left the record alone would leave 0xCD
  // in it.
  std::memset(&record, 0xCD, sizeof record);
  get(1, &record);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
  for (size_t i = 0; i < sizeof record; ++i) ASSERT_EQ(0, bytes[i]) << i;
  get(0, &record);
  EXPECT_STREQ("GIF", record.formatName);
  EXPECT_EQ(host.Info().entry, record.entry);
}

TEST_F(Lzwconv, SupportedCommands) {
  ASSERT_TRUE(host.Loaded());
  for (uint32_t command = 0; command < 20; ++command) {
    // Nine of the twenty command numbers are answered with 1; the others must give 0, so a host
    // can ask before it calls.
    const bool expected = command <= 5 || command == 9 || command == 11 || command == 13;
    EXPECT_EQ(expected ? 1 : 0, host.Entry()(&Request(XTND_CMD_SUPPORTS), command)) << command;
  }
  // A null text buffer must still give 1.
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_ERROR_TEXT), (char*)nullptr));
}

TEST_F(Lzwconv, ReadGivesMaskKeyCommentAndClearsTheErrorWord) {
  ASSERT_TRUE(host.Loaded());
  HostPicture picture;
  // Old text is put in because Read empties the name before it opens the file. A picture without a
  // comment must therefore give an empty string, not what the host had there.
  char name[80] = "old";
  uint32_t options = 0xFFFFFFFF;
  std::string path = Fixture("transparent.gif");
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_READ, 0x55), path.c_str(), name, &picture.record, &options, 0,
                            (HWND) nullptr, (XTNDProgressProc) nullptr));
  EXPECT_EQ(0, request.error);
  EXPECT_STREQ("", name);
  EXPECT_EQ(XTND_MASK_1BIT, picture.record.maskKind);
  EXPECT_EQ(1u, picture.record.maskBits);
  // The transparent index comes back in two places that must agree: the second byte of the options
  // word and the record's background, which ReadInto sets from image.key once the read is over.
  EXPECT_EQ((options >> 8) & 0xFF, picture.record.background);
  EXPECT_TRUE(options & 0x04);
  EXPECT_FALSE(picture.mask.empty());
  path = Fixture("comment.gif");
  // A fresh record, so that no mask or key from the transparent picture can pass for a result of
  // this read.
  HostPicture second;
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_READ), path.c_str(), name, &second.record, &options, 0,
                            (HWND) nullptr, (XTNDProgressProc) nullptr));
  EXPECT_EQ(59u, std::strlen(name));
  EXPECT_EQ(0u, second.record.maskKind);
  EXPECT_EQ(0u, second.record.background) << "the screen's background index";
}

// The progress callback takes only a position and a range, with no context pointer, so its calls
// are collected in a global. A test has to clear it before the read it measures.
std::vector<std::pair<int32_t, int32_t>> gProgress;
void XTND_CALL RecordProgress(int32_t position, int32_t range) { gProgress.emplace_back(position, range); }

TEST_F(Lzwconv, PreviewIsTheWholePictureAndReadsReportRows) {
  ASSERT_TRUE(host.Loaded());
  HostPicture preview;
  const std::string path = Fixture("transparent.gif");
  // With neither name nor info asked for, Information returns straight after the preview, so this
  // checks the preview's read alone.
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), (char*)nullptr, (XTNDPicture*)nullptr,
                            &preview.record));
  EXPECT_EQ(13u, preview.record.width);
  EXPECT_EQ(XTND_MASK_1BIT, preview.record.maskKind);
  EXPECT_FALSE(preview.mask.empty());
  HostPicture picture;
  gProgress.clear();
  uint32_t options = 0;
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_READ), path.c_str(), (char*)nullptr, &picture.record, &options, 0,
                            (HWND) nullptr, &RecordProgress));
  // Both ends are reported: a range of 7 gives the positions 0 to 7, which is 8 calls.
  ASSERT_EQ(8u, gProgress.size());
  EXPECT_EQ(std::make_pair(0, 7), gProgress.front());
  EXPECT_EQ(std::make_pair(7, 7), gProgress.back());
  // A failed preview is reported in the error word without failing the command by itself.
  const std::string broken = Fixture("missing.gif");
  HostPicture none;
  // ReadInto fails and sets the error word, but the command still returns 1, because the separate
  // scan that can make it return 0 is skipped when name and info are both null. A host must look
  // at the error word as well as the result.
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION), broken.c_str(), (char*)nullptr, (XTNDPicture*)nullptr,
                            &none.record));
  EXPECT_EQ(XTND_ERR_READ, request.error);
}

TEST_F(Lzwconv, InformationAndFileType) {
  ASSERT_TRUE(host.Loaded());
  XTNDPicture info;
  // The fill shows that the fields checked below were set by the command and didn't just happen to
  // be right.
  std::memset(&info, 0xCD, sizeof info);
  char name[256] = "old";
  const std::string path = Fixture("comment.gif");
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION, 9), path.c_str(), name, &info, (XTNDPicture*)nullptr));
  EXPECT_EQ(0, request.error);
  EXPECT_EQ(59u, std::strlen(name));
  EXPECT_EQ(13u, info.width);
  EXPECT_EQ(16u, info.paletteEntries);
  EXPECT_EQ(8u, info.bitsPerPixel);
  uint32_t flags = 0;
  const std::string anim = Fixture("anim.gif");
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_FILE_TYPE), anim.c_str(), &flags));
  EXPECT_EQ(0x10000002u, flags);
  const std::string missing = Fixture("missing.gif");
  // Unlike a failed preview, a file that can't be read fails this command itself, with the reason
  // in the error word.
  EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_FILE_TYPE), missing.c_str(), &flags));
  EXPECT_EQ(XTND_ERR_READ, request.error);
}

// The record is filled from a picture's descriptor; a file whose blocks reach the trailer
// before any picture leaves it as the host gave it (and still gives its comment).
TEST_F(Lzwconv, InformationWithoutAPictureLeavesTheRecord) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir;
  const std::string path = dir.File("empty.gif");
  const uint8_t file[] = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, '!', 0xFE, 2, 'h', 'i', 0, ';'};
  ASSERT_TRUE(suitetest::WriteAll(path, file, sizeof file));
  XTNDPicture info;
  std::memset(&info, 0xCD, sizeof info);
  char name[256] = "old";
  // The scan succeeds, so the result is 1 and the comment is copied, but pictureSeen stays false
  // and InfoToRecord is skipped. Each byte of the 0xCD fill must therefore survive.
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION, 9), path.c_str(), name, &info, (XTNDPicture*)nullptr));
  EXPECT_EQ(0, request.error);
  EXPECT_STREQ("hi", name);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&info);
  for (size_t i = 0; i < sizeof info; ++i) ASSERT_EQ(0xCD, bytes[i]) << i;
  // No picture, so no colour bit either.
  uint32_t flags = 0;
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_FILE_TYPE), path.c_str(), &flags));
  EXPECT_EQ(0x1000000u, flags);
}

// An 8-bit picture of 9 by 5 pixels with a different palette value for each index. x + y runs from
// 0 to 12, so with 12 colours each index from 0 to 11 occurs and the last pixel wraps round to 0.
void FillIndexed(HostPicture& picture, uint32_t colours) {
  picture.Describe(9, 5, XTND_COLOR_PALETTE, 8, colours);
  for (uint32_t i = 0; i < 256; ++i) picture.palette[i] = i * 0x010203;
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 9; ++x) picture.Row(y)[x] = (uint8_t)((x + y) % colours);
}

TEST_F(Lzwconv, WriteRewritesTheWordsFirstTwoBytes) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir;
  HostPicture picture;
  FillIndexed(picture, 12);
  picture.record.background = 3;
  const std::string path = dir.File("w.gif");
  uint32_t options = 0x12340005;  // not interlaced, transparent
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_WRITE, 7), path.c_str(), (char*)nullptr, &picture.record, &options, 0,
                            (HWND) nullptr, (XTNDProgressProc) nullptr));
  EXPECT_EQ(0, request.error);
  // The upper half 0x1234 is the host's and must survive. The second byte becomes 3, the picture's
  // background, as the transparent index. In the low byte, 5 gains 0x02 for 16 colours and becomes
  // 7, while 0x08 stays clear because the table was compressed.
  EXPECT_EQ(0x12340307u, options) << "code size 4 for 12 colours, table compressed";
  // This command takes the options word by value and has no dialog argument, so its argument list
  // is shorter than that of XTND_CMD_WRITE and nothing is written back.
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_WRITE_WITH_OPTION), path.c_str(), (char*)nullptr, &picture.record,
                            (uint32_t)0, (XTNDProgressProc) nullptr));
  const std::vector<uint8_t> f = suitetest::ReadAll(path);
  ASSERT_GT(f.size(), 13u);
  EXPECT_EQ(0, std::memcmp(f.data(), "GIF89a", 6));
}

// State of the dialog's controls, indexed by control id less 1000. It is copied while the dialog
// is open, since the windows are gone by the time the expectations run.
struct Seen {
  bool checked[8] = {};
  bool enabled[8] = {};
};

void Look(HWND dialog, Seen& seen) {
  for (int id = 1001; id <= 1007; ++id) {
    seen.checked[id - 1000] = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    seen.enabled[id - 1000] = IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
  }
}

TEST_F(Lzwconv, OptionsDialogAlonePresetsFromTheWord) {
  ASSERT_TRUE(host.Loaded());
  uint32_t options = 0x0307;  // not interlaced, 16 colours, transparent
  Seen seen;
  // The command returns 0 or 1, so -1 left here would show that the call did not finish.
  int32_t result = -1;
  ASSERT_TRUE(xtdtest::WithDialog(
      "GIF保存設定",
      [&](HWND dialog) {
        Look(dialog, seen);
        // The clicks are sent, so each has taken effect before the next step. OK is posted, so
        // this function can return before the dialog closes.
        SendMessageA(GetDlgItem(dialog, 1001), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(dialog, 1005), BM_CLICK, 0, 0);
        // Bit 0x04 of the word had this box checked, so the click clears it.
        SendMessageA(GetDlgItem(dialog, 1006), BM_CLICK, 0, 0);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      },
      [&] { result = host.Entry()(&Request(XTND_CMD_WRITE_OPTIONS_DIALOG), (HWND) nullptr, &options); }));
  EXPECT_EQ(1, result);
  EXPECT_TRUE(seen.checked[2]);
  EXPECT_TRUE(seen.checked[4]);
  EXPECT_TRUE(seen.checked[6]);
  EXPECT_TRUE(seen.checked[7]) << "compress: 0x08 clear";
  EXPECT_TRUE(seen.enabled[4] && seen.enabled[5]) << "full colour: both colour radios";
  EXPECT_FALSE(seen.enabled[7]) << "no table to compress for full colour";
  // Each choice made here is a clear bit, so the low byte falls from 0x07 to 0. The second byte
  // falls from 3 to 0 because OptionsDialog has no picture and passes 0 as the transparent index.
  EXPECT_EQ(0x00u, options & 0xFFFF) << "interlaced, 256 colours, opaque, compressed";
}

// The options dialog's Help button is greyed while the help file is not beside the plug-in
// (the help is not delivered), with a line below the choices that says why; with the file
// there the button takes input and the line is not shown, the dialog as high as its other
// controls need (the margin below them as below the line).
TEST_F(Lzwconv, OptionsDialogsHelpFollowsTheHelpFile) {
  ExpectHelpFollowsTheHelpFile("GIF保存設定", 1008, 0);
}

TEST_F(Lzwconv, DialogFollowsThePictureAndCancelWritesNothing) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir;
  const std::string path = dir.File("none.gif");
  HostPicture picture;
  FillIndexed(picture, 12);
  uint32_t options = 0;
  Seen seen;
  int32_t result = -1;
  ASSERT_TRUE(xtdtest::WithDialog(
      "GIF保存設定",
      [&](HWND dialog) {
        Look(dialog, seen);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      },
      [&] {
        // The 1 after the options pointer asks Write for its dialog, which runs before WriteGif.
        // Cancelling there leaves both the file and the options word untouched.
        result = host.Entry()(&Request(XTND_CMD_WRITE, 4), path.c_str(), (char*)nullptr, &picture.record, &options, 1,
                              (HWND) nullptr, (XTNDProgressProc) nullptr);
      }));
  EXPECT_EQ(0, result);
  // Cancel returns 0 like a failure, but with a zero error word, which is how a host tells the two
  // apart.
  EXPECT_EQ(0, request.error);
  EXPECT_EQ(0u, options);
  // The word 0 alone would mean 256 colours; the picture's own colour count overrides it.
  EXPECT_TRUE(seen.checked[4]) << "12 colours: 16 checked";
  EXPECT_FALSE(seen.enabled[5]) << "and 256 disabled";
  EXPECT_TRUE(seen.enabled[7]);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
}

TEST_F(Lzwconv, DialogChoiceIsWritten) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir;
  const std::string path = dir.File("chosen.gif");
  HostPicture picture;
  picture.Describe(9, 5, XTND_COLOR_MONO, 1, 2);
  picture.palette[1] = 0xFFFFFF;
  uint32_t options = 0;
  Seen seen;
  ASSERT_TRUE(xtdtest::WithDialog(
      "GIF保存設定",
      [&](HWND dialog) {
        Look(dialog, seen);
        SendMessageA(GetDlgItem(dialog, 1002), BM_CLICK, 0, 0);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      },
      [&] {
        EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_WRITE), path.c_str(), (char*)nullptr, &picture.record, &options, 1,
                                  (HWND) nullptr, (XTNDProgressProc) nullptr));
      }));
  EXPECT_TRUE(seen.checked[4]);
  EXPECT_FALSE(seen.enabled[5]) << "monochrome: 256 disabled";
  EXPECT_FALSE(seen.enabled[7]);
  // 0x01 comes from the click on 1002, 0x02 from the forced 16 colours and 0x08 from the whole
  // table. The last is set although the word began as 0, since the compress box is disabled for
  // monochrome.
  EXPECT_EQ(0x0Bu, options & 0xFF) << "not interlaced, 16 colours, table kept whole";
  const std::vector<uint8_t> f = suitetest::ReadAll(path);
  ASSERT_GT(f.size(), 30u);
  // Byte 10 is the packed field of the GIF screen descriptor: the top bit says a global colour
  // table follows, and zero size bits mean it has 2 entries.
  EXPECT_EQ(0x80, f[10]);
}

}  // namespace

namespace {

// Every failed read reaches the host with the reader's own code, not a general one.
TEST_F(Lzwconv, FailedReadsGiveTheReadersCode) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir;
  // After the clear code the first literal adds no table entry and each later one adds one.
  // Entries 6 to 4095 are 4090, used up by the 4091st literal, so the 4092nd meets a full table.
  // The width of 5000 keeps the reader asking for pixels that long.
  std::vector<int> full = {4};
  for (int i = 0; i < 4092; ++i) full.push_back(i % 4);
  // In the bad code case, entry 6 is the next to be defined after the literal 1, so 7 refers to an
  // entry that can't exist yet. The signature and allocation cases use a good stream, so only the
  // named cause can fail them.
  const struct {
    const char* what;
    giftest::Bytes file;
    bool refuseAllocation;
    uint16_t error;
  } cases[] = {
      {"signature", GifWithCodes({4, 0, 0, 0, 0, 5}, 4, "GIF90a"), false, XTND_ERR_UNSUPPORTED},
      {"allocation", GifWithCodes({4, 0, 0, 0, 0, 5}), true, XTND_ERR_NO_MEMORY},
      {"full table", GifWithCodes(full, 5000), false, XTND_ERR_NO_MEMORY},
      {"bad code", GifWithCodes({4, 1, 7}, 5000), false, XTND_ERR_READ},
  };
  for (const auto& c : cases) {
    const std::string path = Write(dir, std::string(c.what) + ".gif", c.file);
    // A record for each case, so a refused allocation doesn't carry over to the next.
    HostPicture picture;
    picture.failAllocation = c.refuseAllocation;
    uint32_t options = 0;
    EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_READ), path.c_str(), (char*)nullptr, &picture.record, &options, 0,
                              (HWND) nullptr, (XTNDProgressProc) nullptr))
        << c.what;
    EXPECT_EQ(c.error, request.error) << c.what;
  }
}

// As the album program reads a file: information first, then the picture into a record
// of its own. The colour count settled from a small table reaches the host's record.
TEST_F(Lzwconv, SmallColourTableReachesTheHostAs16Colours) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir;
  const std::string path = Write(dir, "four.gif", GifWithCodes({4, 0, 1, 2, 3, 5}));
  XTNDPicture info = {};
  char name[80] = "";
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), name, &info, (XTNDPicture*)nullptr));
  EXPECT_EQ(16u, info.paletteEntries);
  HostPicture picture;
  uint32_t options = 0;
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_READ), path.c_str(), name, &picture.record, &options, 0,
                            (HWND) nullptr, (XTNDProgressProc) nullptr));
  // The allocation callback fills the record during the read, before the count is settled, so
  // ReadInto has to store the count again afterwards. One allocation shows that this correction
  // doesn't ask the host for a second picture.
  EXPECT_EQ(16u, picture.record.paletteEntries);
  EXPECT_EQ(1, picture.allocations);
  EXPECT_EQ(std::vector<uint8_t>({0, 1, 2, 3}), std::vector<uint8_t>(picture.pixels.begin(), picture.pixels.begin() + 4));
}

TEST_F(Lzwconv, ThrowingAllocationFailsTheCommand) {
  // The fixture has to be a readable picture, since a read that failed earlier would not reach the
  // host's allocation callback.
  ExpectThrowingAllocationFailsRead(Fixture("plain.gif"));
}

}  // namespace
