// Bitmapconv as a host sees it: the exports, the format record and every command,
// through BITMAPCONV.XTD loaded from the program folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "common/testing/PluginHost.h"
#include "platform/testing/SuiteTest.h"

namespace {

using xtdtest::HostPicture;
using xtdtest::PluginHost;

std::string Fixture(const std::string& name) {
  return suitetest::SourcePath("plugins/bitmapconv/testdata/" + name);
}

// The base class gets the plug-in's file name and supplies the host, the request record and the
// Request() helper that the tests use. Tests check host.Loaded() first, because later calls go
// through the loaded library.
class Bitmapconv : public xtdtest::PluginTest {
 protected:
  Bitmapconv() : PluginTest("BITMAPCONV.XTD") {}
};

TEST_F(Bitmapconv, FormatRecord) {
  ASSERT_TRUE(host.Loaded());
  EXPECT_EQ(1, host.Count());
  const XTNDInfo& info = host.Info();
  EXPECT_STREQ("BMP\xcc\xa7\xb2\xd9", info.description);  // "BMPﾌｧｲﾙ" in code page 932
  EXPECT_STREQ("BMP", info.formatName);
  EXPECT_EQ(1u, info.versionMajor);
  EXPECT_EQ(1u, info.versionMinor);
  // The kind and colour flags that DescribeFormat combines, checked here as the number a host
  // receives.
  EXPECT_EQ(0x1000017u, info.flags);
  for (uint8_t b : info.reserved) EXPECT_EQ(0, b);
  // The loop starts at the terminator, so the rest of the field has to be 0 as well. strcpy writes
  // nothing past the terminator, so those zeros must come from the record being cleared.
  for (size_t i = std::strlen(info.description); i < sizeof info.description; ++i) EXPECT_EQ(0, info.description[i]);
}

// One format: the index is not looked at.
TEST_F(Bitmapconv, EveryIndexGivesTheOneRecord) {
  ASSERT_TRUE(host.Loaded());
  using GetInfo = void (*)(int32_t, XTNDInfo*);
  const GetInfo get = reinterpret_cast<GetInfo>(GetProcAddress(GetModuleHandleA("BITMAPCONV.XTD"), "_GetXTNDInfo"));
  ASSERT_NE(nullptr, get);
  XTNDInfo record;
  // The fill makes a byte that the export leaves unwritten differ from the host's copy, so the
  // comparison covers the whole record and not just the fields that DescribeFormat sets.
  std::memset(&record, 0xCD, sizeof record);
  get(3, &record);
  EXPECT_EQ(0, std::memcmp(&record, &host.Info(), sizeof record));
}

TEST_F(Bitmapconv, SupportedCommands) {
  ASSERT_TRUE(host.Loaded());
  for (uint32_t command = 0; command < 20; ++command) {
    // Numbers 0 to 5, 9, 11 and 13 are answered with 1. The loop goes on to 19 so that the gaps
    // between them and the numbers after 13 must give 0.
    const bool expected = command <= 5 || command == 9 || command == 11 || command == 13;
    EXPECT_EQ(expected ? 1 : 0, host.Entry()(&Request(XTND_CMD_SUPPORTS), command)) << command;
  }
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_OPEN)));
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_CLOSE)));
  // The extension command succeeds without doing anything: both the text and the error word 9 must
  // come back as they were sent.
  char text[256] = "unchanged";
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_EXTENSION, 9), 0, text));
  EXPECT_STREQ("unchanged", text);
  EXPECT_EQ(9, request.error);
}

TEST_F(Bitmapconv, ReadFillsTheRecordAndLeavesTheErrorWordOnSuccess) {
  ASSERT_TRUE(host.Loaded());
  HostPicture picture;
  char name[80];
  // There is no terminator in this fill, so the empty name found later must have been written by
  // the read command.
  std::memset(name, 'x', sizeof name);
  uint32_t options = 0;
  const std::string path = Fixture("rle8.bmp");
  // The error word goes in as 0x77. Read returns 1 without touching it, so a successful command
  // must not be expected to clear an old error.
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_READ, 0x77), path.c_str(), name, &picture.record, &options, 0,
                            (HWND) nullptr, (XTNDProgressProc) nullptr));
  EXPECT_EQ(0x77, request.error);
  EXPECT_STREQ("", name);
  // Depth 2 (256 colours) in the low nibble and compression 2 (run-length) in the high one: 2 | (2
  // << 4) = 0x22.
  EXPECT_EQ(0x22u, options);
  EXPECT_EQ(13u, picture.record.width);
  EXPECT_EQ(7u, picture.record.height);
  EXPECT_EQ(72u, picture.record.xResolution);
  EXPECT_EQ(XTND_COLOR_PALETTE, picture.record.colorType);
  EXPECT_EQ(8u, picture.record.bitsPerPixel);
  EXPECT_EQ(256u, picture.record.paletteEntries);
  // 13 pixels of one byte each, with the row padded to a multiple of four bytes.
  EXPECT_EQ(16u, picture.record.rowBytes);
  EXPECT_EQ(XTND_NO_BACKGROUND, picture.record.background);
  EXPECT_EQ(1, picture.allocations);
}

TEST_F(Bitmapconv, ReadErrorsGoToTheErrorWord) {
  ASSERT_TRUE(host.Loaded());
  HostPicture picture;
  // The file itself is readable, so its header and size checks pass and the refused allocation
  // alone decides the code. The missing file below fails earlier, when it is opened, and gives the
  // read error instead.
  picture.failAllocation = true;
  uint32_t options = 0;
  const std::string path = Fixture("p16.bmp");
  EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_READ), path.c_str(), (char*)nullptr, &picture.record, &options, 0,
                            (HWND) nullptr, (XTNDProgressProc) nullptr));
  EXPECT_EQ(XTND_ERR_NO_MEMORY, request.error);
  const std::string missing = Fixture("missing.bmp");
  HostPicture other;
  EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_READ), missing.c_str(), (char*)nullptr, &other.record, &options, 0,
                            (HWND) nullptr, (XTNDProgressProc) nullptr));
  EXPECT_EQ(XTND_ERR_READ, request.error);
}

// A host whose allocation callback throws gets a failed command with the memory or read
// code, never the exception back through the C entry.
TEST_F(Bitmapconv, ThrowingAllocationFailsTheCommand) {
  ExpectThrowingAllocationFailsRead(Fixture("p16.bmp"));
}

TEST_F(Bitmapconv, InformationAndFileType) {
  ASSERT_TRUE(host.Loaded());
  XTNDPicture info;
  // A known fill shows where the command stops writing into the record.
  std::memset(&info, 0xCD, sizeof info);
  HostPicture preview;
  char name[256] = "old";
  const std::string path = Fixture("p16.bmp");
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), name, &info, &preview.record));
  EXPECT_STREQ("", name);
  // The information comes from ReadBmpInfo, which keeps the file's own depth: 13 pixels at 4 bits
  // take (13 + 1) / 2 = 7 bytes, without padding. The preview goes through Read, which widens the
  // same pixels to 8 bits.
  EXPECT_EQ(4u, info.bitsPerPixel);
  EXPECT_EQ(7u, info.rowBytes);
  EXPECT_EQ(16u, info.paletteEntries);
  EXPECT_EQ(0u, info.maskKind);
  const uint8_t* rest = reinterpret_cast<const uint8_t*>(&info) + XTND_PICTURE_INFO_SIZE;
  EXPECT_EQ(0xCD, rest[0]) << "only the first 44 bytes are written";
  EXPECT_EQ(8u, preview.record.bitsPerPixel) << "the preview is the whole picture, expanded";
  EXPECT_FALSE(preview.pixels.empty());
  // A null path is not a failure for this command; it still returns 1.
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION), (const char*)nullptr, name, &info, nullptr));
  uint32_t flags = 0;
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_FILE_TYPE), path.c_str(), &flags));
  EXPECT_EQ(0x1000002u, flags);
}

// Fills a picture of 9 by 5 pixels at 24 bits, which is 27 colour bytes a row. The sum is cut to a
// byte, so the last one is 26 * 9 + 4 * 40 = 394, stored as 138.
void FillFullColour(HostPicture& picture) {
  picture.Describe(9, 5, XTND_COLOR_FULL, 24, 0x1000000);
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 27; ++x) picture.Row(y)[x] = (uint8_t)(x * 9 + y * 40);
}

TEST_F(Bitmapconv, WriteReportsTheWordUsed) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir;
  HostPicture picture;
  FillFullColour(picture);
  const std::string path = dir.File("w.bmp");
  // The word goes in as a wish and comes back as what was used. Here it asks for 16 colours with
  // compression and has extra high bits; the full-colour picture is written at 24 bits, so the
  // depth nibble turns from 3 to 1 and the high bits are gone.
  uint32_t options = 0xABCD0023;
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_WRITE), path.c_str(), (char*)nullptr, &picture.record, &options, 0,
                            (HWND) nullptr, (XTNDProgressProc) nullptr));
  EXPECT_EQ(0x21u, options);
  // Offset 28 is the low byte of the bit count in the file's information header.
  EXPECT_EQ(24, suitetest::ReadAll(path)[28]);
  // This command takes the word by value and follows it, so the same 0x23 now reduces the picture
  // to 4 bits. Offset 30 holds the compression field, where 2 is kRle4.
  ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_WRITE_WITH_OPTION), path.c_str(), (char*)nullptr, &picture.record,
                            (uint32_t)0x23, (XTNDProgressProc) nullptr));
  EXPECT_EQ(4, suitetest::ReadAll(path)[28]);
  EXPECT_EQ(2, suitetest::ReadAll(path)[30]);
}

// The dialog's state as the driver saw it.
struct Seen {
  // Indexed by control id minus 1000, so element 0 stays unused.
  bool checked[6] = {};
  bool compressEnabled = false;
  // Starts as true so that the expected false can only come from the driver having looked at the
  // dialog.
  bool compressEnabledAfterMono = true;
  RECT rect = {};
};

void Look(HWND dialog, Seen& seen) {
  // Ids 1001 to 1004 are the depths in reverse order of the options word: 1002 stands for depth 3
  // and 1003 for depth 2. 1005 is the compression box.
  for (int id = 1001; id <= 1005; ++id) seen.checked[id - 1000] = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
  seen.compressEnabled = IsWindowEnabled(GetDlgItem(dialog, 1005)) != FALSE;
  GetWindowRect(dialog, &seen.rect);
}

TEST_F(Bitmapconv, OptionsDialogPresetsAndReturnsTheChoice) {
  ASSERT_TRUE(host.Loaded());
  uint32_t options = 0x23;
  Seen seen;
  // The command returns 0 or 1, so -1 would show that it never ran.
  int32_t result = -1;
  const bool shown = xtdtest::WithDialog(
      "BMP保存設定",
      [&](HWND dialog) {
        Look(dialog, seen);
        // SendMessage returns after the click has been handled, so the next line already sees what
        // the one-bit choice did to the compression box.
        SendMessageA(GetDlgItem(dialog, 1001), BM_CLICK, 0, 0);
        seen.compressEnabledAfterMono = IsWindowEnabled(GetDlgItem(dialog, 1005)) != FALSE;
        SendMessageA(GetDlgItem(dialog, 1003), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(dialog, 1005), BM_CLICK, 0, 0);  // compression off
        // Posted and not sent, so the driver can return before the dialog handles OK and closes.
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      },
      [&] { result = host.Entry()(&Request(XTND_CMD_WRITE_OPTIONS_DIALOG), (HWND) nullptr, &options); });
  ASSERT_TRUE(shown);
  EXPECT_EQ(1, result);
  EXPECT_TRUE(seen.checked[2]) << "16 colours preset";
  EXPECT_TRUE(seen.checked[5]) << "compression preset";
  EXPECT_TRUE(seen.compressEnabled);
  EXPECT_FALSE(seen.compressEnabledAfterMono);
  // 256 colours (2) and compression off (1) give 2 | (1 << 4) = 0x12.
  EXPECT_EQ(0x12u, options);
  // Placement: centred, top at a third of the free height.
  const int h = seen.rect.bottom - seen.rect.top, w = seen.rect.right - seen.rect.left;
  // With a screen 1080 high and a dialog 300 high, the top would be at (1080 - 300) / 3 = 260.
  EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - h) / 3, seen.rect.top);
  EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - w) / 2, seen.rect.left);
}

// The options dialog's Help button is greyed while the help file is not beside the plug-in
// (the help is not delivered), with a line below the choices that says why; with the file
// there the button takes input and the line is not shown, the dialog as high as its other
// controls need (the margin below them as below the line).
TEST_F(Bitmapconv, OptionsDialogsHelpFollowsTheHelpFile) {
  ExpectHelpFollowsTheHelpFile("BMP保存設定", 1006, 0x23);
}

TEST_F(Bitmapconv, CancelWritesNothingAndReportsError0) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir;
  const std::string path = dir.File("keep.bmp");
  // Known contents in the target file reveal a write that happens in spite of the cancel.
  ASSERT_TRUE(suitetest::WriteAll(path, "keep", 4));
  HostPicture picture;
  FillFullColour(picture);
  uint32_t options = 0x11;
  Seen seen;
  int32_t result = -1;
  ASSERT_TRUE(xtdtest::WithDialog(
      "BMP保存設定",
      [&](HWND dialog) {
        Look(dialog, seen);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      },
      [&] {
        // The 1 after the options pointer makes Write show the dialog before it opens the output
        // file. The error word goes in as 0x55 and must be replaced by 0, the cancel code.
        result = host.Entry()(&Request(XTND_CMD_WRITE, 0x55), path.c_str(), (char*)nullptr, &picture.record, &options, 1,
                              (HWND) nullptr, (XTNDProgressProc) nullptr);
      }));
  EXPECT_EQ(0, result);
  EXPECT_EQ(0, request.error);
  // Write returns before it stores the word used, so the host keeps its own.
  EXPECT_EQ(0x11u, options);
  EXPECT_TRUE(seen.checked[4]) << "full colour preset from the picture";
  EXPECT_FALSE(seen.compressEnabled);
  EXPECT_EQ(std::vector<uint8_t>({'k', 'e', 'e', 'p'}), suitetest::ReadAll(path));
}

// The dialog alone returns 0 after Cancel and leaves the error word and the options word as
// they were sent.
TEST_F(Bitmapconv, CancelledOptionsDialogLeavesBothWords) {
  ASSERT_TRUE(host.Loaded());
  uint32_t options = 0x23;
  int32_t result = -1;
  ASSERT_TRUE(xtdtest::WithDialog(
      "BMP保存設定",
      [&](HWND dialog) {
        // Changes the choice before cancelling, to prove that the new depth is dropped and not
        // copied into the options word.
        SendMessageA(GetDlgItem(dialog, 1001), BM_CLICK, 0, 0);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      },
      [&] { result = host.Entry()(&Request(XTND_CMD_WRITE_OPTIONS_DIALOG, 0x55), (HWND) nullptr, &options); }));
  EXPECT_EQ(0, result);
  EXPECT_EQ(0x55, request.error);
  EXPECT_EQ(0x23u, options);
}

TEST_F(Bitmapconv, DialogChoiceIsWritten) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir;
  const std::string path = dir.File("chosen.bmp");
  HostPicture picture;
  FillFullColour(picture);
  uint32_t options = 0;
  int32_t result = -1;
  ASSERT_TRUE(xtdtest::WithDialog(
      "BMP保存設定",
      [&](HWND dialog) {
        // The depth comes first because the compression box is disabled while full colour is
        // selected, as the cancel test sees with the same picture.
        SendMessageA(GetDlgItem(dialog, 1003), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(dialog, 1005), BM_CLICK, 0, 0);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      },
      [&] {
        result = host.Entry()(&Request(XTND_CMD_WRITE), path.c_str(), (char*)nullptr, &picture.record, &options, 1,
                              (HWND) nullptr, (XTNDProgressProc) nullptr);
      }));
  EXPECT_EQ(1, result);
  EXPECT_EQ(0x22u, options);
  const std::vector<uint8_t> f = suitetest::ReadAll(path);
  // Guards the fixed offsets read below and shows that something follows the 54 header bytes.
  ASSERT_GT(f.size(), 54u);
  EXPECT_EQ(8, f[28]);
  EXPECT_EQ(1, f[30]);
}

}  // namespace
