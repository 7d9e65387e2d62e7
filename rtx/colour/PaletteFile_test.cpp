// The gradation and palette file byte for byte: its head, its three kinds of entries, the
// built-in palettes, replacing and deleting, the full list, damaged files; and the
// gradation choice that reads it.
#include "rtx/colour/PaletteFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/colour/GradList.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}
// The file as it stands, read with the program's handle let go (it holds the file alone).
Bytes ReadClosed(QuorPalletReadWrite& file, const std::string& path) {
  file.Close();
  Bytes bytes = ReadAll(path);
  file.Open(false);
  return bytes;
}
uint16_t U16(const Bytes& b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }
uint32_t U32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24; }

GradationDef TwoStops(uint32_t from, uint32_t to) {
  GradationDef g{};
  g.stopWord = 2;
  g.colours[0] = from;
  g.colours[1] = to;
  g.positions[1] = 100;
  return g;
}

vdatadef Picture(uint32_t colours) {
  vdatadef p{};
  p.bits = 8;
  p.colourCount = colours;
  for (int i = 0; i < 256; ++i) p.palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i / 2)};
  return p;
}

std::vector<std::string> Names(void (QuorPalletReadWrite::*fill)(HWND) const, const QuorPalletReadWrite& file) {
  HWND list = ::CreateWindowA("LISTBOX", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  (file.*fill)(list);
  std::vector<std::string> names;
  const int count = (int)::SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    char text[64] = {};
    ::SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
    names.push_back(text + std::string("@") + std::to_string(::SendMessageA(list, LB_GETITEMDATA, (WPARAM)i, 0)));
  }
  ::DestroyWindow(list);
  return names;
}

struct PaletteFile : ::testing::Test {
  suitetest::TempFolder dir{"palettefile"};
  std::string path;
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    path = DataFolderPath() + "RTX_GRAD.PTN";
  }
  void TearDown() override { ::DeleteFileA(path.c_str()); }
};

TEST_F(PaletteFile, WithoutTheFileOnlyTheBuiltinsAndNothingIsMade) {
  QuorPalletReadWrite file;
  EXPECT_EQ(3, file.Open(false));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(path.c_str()));
  EXPECT_EQ((std::vector<std::string>{"基本ﾊﾟﾚｯﾄ@0", "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ@1", "表示用ﾊﾟﾚｯﾄ(Webｶﾗｰ)@2"}),
            Names(&QuorPalletReadWrite::FillPaletteList, file));
  EXPECT_TRUE(Names(&QuorPalletReadWrite::FillGradationList, file).empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(i + 1, BuiltinPaletteIndex(file.Slot(i).name));
  EXPECT_EQ(0, BuiltinPaletteIndex("基本ﾊﾟﾚｯﾄ "));
}

TEST_F(PaletteFile, HeadAndEntriesByteForByte) {
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    const Bytes head = ReadClosed(file, path);
    ASSERT_EQ(128u, head.size());
    EXPECT_EQ(0, std::memcmp(head.data(), "GRAD    ", 8));
    EXPECT_STREQ("Corvinaﾌｫﾄﾚﾀｯﾁｸﾞﾗﾃﾞｰｼｮﾝ登録ﾌｧｲﾙ", reinterpret_cast<const char*>(head.data() + 64));

    const vdatadef sixteen = Picture(16), full = Picture(256);
    EXPECT_TRUE(file.WritePalette(sixteen, "p16"));
    GradationDef g = TwoStops(0x112233, 0x445566);
    g.stopWord |= 0x8000;
    EXPECT_TRUE(file.WriteGradation("g", g));
    EXPECT_EQ(0x8002u, g.stopWord) << "the caller's record keeps bit 31 clear";
    EXPECT_TRUE(file.WritePalette(full, "ABCDEFGHIJKLMNOPQRSTUVWX"));
    EXPECT_EQ(6, file.Count());
  }
  const Bytes b = ReadAll(path);
  ASSERT_EQ(128u + 78 + 80 + 798, b.size());
  // 16 colours: length, name zero-padded, count, red green blue.
  EXPECT_EQ(78, U16(b, 128));
  EXPECT_EQ(0, std::memcmp(&b[130], "p16\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 24));
  EXPECT_EQ(16u, U32(b, 154));
  EXPECT_EQ((Bytes{0, 255, 0, 1, 254, 0}), Bytes(&b[158], &b[164]));
  // The gradation, bit 31 set in the file.
  EXPECT_EQ(80, U16(b, 206));
  EXPECT_EQ('g', b[208]);
  EXPECT_EQ(0x80008002u, U32(b, 232));
  EXPECT_EQ(0x112233u, U32(b, 236));
  EXPECT_EQ(100, b[232 + 45]);
  // 256 colours under a name of 24 characters without a NUL.
  EXPECT_EQ(798, U16(b, 286));
  EXPECT_EQ(0, std::memcmp(&b[288], "ABCDEFGHIJKLMNOPQRSTUVWX", 24));
  EXPECT_EQ(256u, U32(b, 312));
  EXPECT_EQ((Bytes{255, 0, 127}), Bytes(&b[316 + 765], &b[316 + 768]));

  QuorPalletReadWrite file;
  ASSERT_EQ(6, file.Open(false));
  EXPECT_EQ((std::vector<std::string>{"基本ﾊﾟﾚｯﾄ@0", "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ@1", "表示用ﾊﾟﾚｯﾄ(Webｶﾗｰ)@2", "p16@3",
                                      "ABCDEFGHIJKLMNOPQRSTUVWX@5"}),
            Names(&QuorPalletReadWrite::FillPaletteList, file));
  EXPECT_EQ((std::vector<std::string>{"g@4"}), Names(&QuorPalletReadWrite::FillGradationList, file));
  GradationDef read{};
  ASSERT_TRUE(file.ReadGradation(4, read));
  EXPECT_EQ(0x8002u, read.stopWord) << "bit 31 cleared on reading";
  EXPECT_EQ(0x445566u, read.colours[1]);
  EXPECT_EQ(5, file.FindEntry("ABCDEFGHIJKLMNOPQRSTUVWX", false));
  EXPECT_EQ(-1, file.FindEntry("g", false));
  EXPECT_EQ(4, file.FindEntry("g", true));
}

TEST_F(PaletteFile, PalettesOfOtherSizesAndTheBuiltins) {
  QuorPalletReadWrite file;
  ASSERT_EQ(3, file.Open(true));
  ASSERT_TRUE(file.WritePalette(Picture(16), "p16"));
  ASSERT_TRUE(file.WritePalette(Picture(256), "p256"));

  vdatadef big = Picture(256);
  for (auto& e : big.palette) e = PalletDef{e.index, 9, 9, 9};
  EXPECT_EQ(16, file.ReadPalette(3, big));
  EXPECT_EQ((PalletDef{15, 15, 240, 7}).blue, big.palette[15].blue);
  EXPECT_EQ(240, big.palette[15].green);
  for (int i = 16; i < 256; ++i) ASSERT_EQ(0, big.palette[i].red + big.palette[i].green + big.palette[i].blue) << i;
  vdatadef small = Picture(16);
  for (auto& e : small.palette) e = PalletDef{e.index, 9, 9, 9};
  EXPECT_EQ(256, file.ReadPalette(4, small));
  EXPECT_EQ(15, small.palette[15].red);
  EXPECT_EQ(9, small.palette[16].red) << "entries past the picture's count untouched";

  // The grey-scale built-in on 16 colours: 0, 17, 34 ... 255.
  std::strcpy(CurrentPaletteName, "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ");
  EXPECT_EQ(0, file.ReadPalette(1, small));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(17 * i, small.palette[i].green) << i;
  // The web palette: red slowest, blue fastest, white at 215, black after.
  std::strcpy(CurrentPaletteName, "表示用ﾊﾟﾚｯﾄ(Webｶﾗｰ)");
  file.ReadPalette(2, big);
  const struct {
    int i, r, g, b;
  } web[] = {{0, 0, 0, 0}, {1, 0, 0, 51}, {6, 0, 51, 0}, {36, 51, 0, 0}, {215, 255, 255, 255}, {216, 0, 0, 0}, {255, 0, 0, 0}};
  for (const auto& w : web) {
    EXPECT_EQ(w.i, big.palette[w.i].index);
    EXPECT_EQ(w.r, big.palette[w.i].red) << w.i;
    EXPECT_EQ(w.g, big.palette[w.i].green) << w.i;
    EXPECT_EQ(w.b, big.palette[w.i].blue) << w.i;
  }
  // The basic palette: the standard one with each entry's own index.
  std::strcpy(CurrentPaletteName, "基本ﾊﾟﾚｯﾄ");
  for (auto& e : big.palette) e = PalletDef{0, 1, 2, 3};
  file.ReadPalette(0, big);
  EXPECT_EQ(200, big.palette[200].index);
  EXPECT_EQ((PalletDef{8, 192, 192, 192}).red, big.palette[8].red);
  // A one-bit picture keeps its palette.
  vdatadef oneBit = Picture(2);
  oneBit.bits = 1;
  file.ReadPalette(0, oneBit);
  EXPECT_EQ(255, oneBit.palette[0].green);
}

TEST_F(PaletteFile, ANameSavedAgainMovesToTheEndAndDeletingKeepsTheRestInStep) {
  QuorPalletReadWrite file;
  ASSERT_EQ(3, file.Open(true));
  ASSERT_TRUE(file.WritePalette(Picture(16), "a"));
  GradationDef g = TwoStops(1, 2);
  ASSERT_TRUE(file.WriteGradation("a", g)) << "a gradation may share a palette's name";
  vdatadef other = Picture(16);
  other.palette[0].red = 77;
  ASSERT_TRUE(file.WritePalette(other, "b"));
  ASSERT_TRUE(file.WritePalette(other, "a"));
  EXPECT_EQ((std::vector<std::string>{"基本ﾊﾟﾚｯﾄ@0", "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ@1", "表示用ﾊﾟﾚｯﾄ(Webｶﾗｰ)@2", "b@4", "a@5"}),
            Names(&QuorPalletReadWrite::FillPaletteList, file));
  EXPECT_EQ(128u + 80 + 78 + 78, ReadClosed(file, path).size());

  // Delete the first entry, then read the last one, in memory and after reopening.
  ASSERT_TRUE(file.DeleteEntry(3));
  vdatadef read = Picture(16);
  EXPECT_EQ(16, file.ReadPalette(4, read));
  EXPECT_EQ(77, read.palette[0].red);
  file.Close();
  QuorPalletReadWrite again;
  ASSERT_EQ(5, again.Open(false));
  EXPECT_EQ((std::vector<std::string>{"基本ﾊﾟﾚｯﾄ@0", "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ@1", "表示用ﾊﾟﾚｯﾄ(Webｶﾗｰ)@2", "b@3", "a@4"}),
            Names(&QuorPalletReadWrite::FillPaletteList, again));
  EXPECT_FALSE(again.DeleteEntry(0)) << "built-ins are never deleted";
}

TEST_F(PaletteFile, AFailedDeleteLeavesTheFileAndTheListAsTheyWere) {
  QuorPalletReadWrite file;
  ASSERT_EQ(3, file.Open(true));
  GradationDef g = TwoStops(1, 2);
  ASSERT_TRUE(file.WriteGradation("x", g));
  ASSERT_TRUE(file.WriteGradation("y", g));
  const Bytes before = ReadClosed(file, path);
  // The shortened file cannot be written beside the old one.
  ASSERT_TRUE(::CreateDirectoryA((path + ".$$$").c_str(), nullptr));
  EXPECT_FALSE(file.DeleteEntry(3));
  ::RemoveDirectoryA((path + ".$$$").c_str());
  EXPECT_EQ(5, file.Count());
  EXPECT_EQ(before, ReadClosed(file, path));
  GradationDef read{};
  EXPECT_TRUE(file.ReadGradation(4, read)) << "the file is still open and in step";
  EXPECT_TRUE(file.DeleteEntry(3));
  EXPECT_EQ(128u + 80, ReadClosed(file, path).size());
}

// A settings name gives a picture its palette: a built-in one generated, a stored one read,
// an unknown one leaving the palette; the list filler offers the stored names after the
// built-ins, in a combo box as in a list box, and makes no file.
TEST_F(PaletteFile, NamedPalettesReachPicturesAndLists) {
  HWND combo = ::CreateWindowA("COMBOBOX", "", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 10, 100, nullptr, nullptr, nullptr, nullptr);
  FillPaletteNameList(combo);
  EXPECT_EQ(3, ::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(path.c_str()));
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    ASSERT_TRUE(file.WritePalette(Picture(256), "写真用"));
    GradationDef g = TwoStops(1, 2);
    ASSERT_TRUE(file.WriteGradation("虹", g));
  }
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  FillPaletteNameList(combo);
  ASSERT_EQ(4, ::SendMessageA(combo, CB_GETCOUNT, 0, 0)) << "palettes only";
  char text[32] = {};
  ::SendMessageA(combo, CB_GETLBTEXT, 3, (LPARAM)text);
  EXPECT_STREQ("写真用", text);
  ::DestroyWindow(combo);

  struct Case {
    int slot;
    const char* name;
    uint32_t colours;
    PalletDef entry5;
  } cases[] = {
      {0, "写真用", 256, {5, 5, 250, 2}},
      {1, "写真用", 16, {5, 5, 250, 2}},
      {0, "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ", 16, {5, 85, 85, 85}},
      {1, "表示用ﾊﾟﾚｯﾄ(Webｶﾗｰ)", 256, {5, 0, 0, 255}},
      {0, "ない", 256, {5, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char* settings = c.slot == 0 ? NewImagePaletteName() : RememberedPaletteName();
    std::memset(settings, 0, 24);
    std::strcpy(settings, c.name);
    vdatadef p{};
    p.bits = 8;
    p.colourCount = c.colours;
    for (int i = 0; i < 256; ++i) p.palette[i] = PalletDef{(uint8_t)i, 9, 9, 9};
    LoadNamedPalette(p, c.slot);
    EXPECT_EQ(c.entry5.red, p.palette[5].red);
    EXPECT_EQ(c.entry5.green, p.palette[5].green);
    EXPECT_EQ(c.entry5.blue, p.palette[5].blue);
  }
}

// Saving under a name whose older entry cannot be removed is refused, and the new entry
// does not stay beside the old one.
TEST_F(PaletteFile, ANameThatCannotBeReplacedIsRefusedAndTheFileKeepsOneEntry) {
  QuorPalletReadWrite file;
  ASSERT_EQ(3, file.Open(true));
  ASSERT_TRUE(file.WritePalette(Picture(16), "a"));
  GradationDef g = TwoStops(1, 2);
  ASSERT_TRUE(file.WriteGradation("g", g));
  const Bytes before = ReadClosed(file, path);
  ASSERT_TRUE(::CreateDirectoryA((path + ".$$$").c_str(), nullptr));
  vdatadef other = Picture(16);
  other.palette[0].red = 77;
  EXPECT_FALSE(file.WritePalette(other, "a"));
  EXPECT_FALSE(file.WriteGradation("g", g));
  ::RemoveDirectoryA((path + ".$$$").c_str());
  EXPECT_EQ(5, file.Count());
  EXPECT_EQ(before, ReadClosed(file, path));
  EXPECT_EQ((std::vector<std::string>{"基本ﾊﾟﾚｯﾄ@0", "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ@1", "表示用ﾊﾟﾚｯﾄ(Webｶﾗｰ)@2", "a@3"}),
            Names(&QuorPalletReadWrite::FillPaletteList, file));
  vdatadef read = Picture(16);
  EXPECT_EQ(16, file.ReadPalette(3, read));
  EXPECT_EQ(0, read.palette[0].red) << "the older colours stay";
}

// 97 entries fill the list; a gradation past it is refused like a palette, leaving the
// file as it was, instead of being written where no list ever shows it.
TEST_F(PaletteFile, AFullListRefusesBothKinds) {
  QuorPalletReadWrite file;
  ASSERT_EQ(3, file.Open(true));
  GradationDef g = TwoStops(1, 2);
  for (int i = 0; i < 97; ++i) ASSERT_TRUE(file.WriteGradation(("g" + std::to_string(i)).c_str(), g)) << i;
  EXPECT_EQ(100, file.Count());
  const size_t size = ReadClosed(file, path).size();
  EXPECT_EQ(128u + 97 * 80, size);
  EXPECT_FALSE(file.WriteGradation("one more", g));
  EXPECT_FALSE(file.WritePalette(Picture(16), "one more"));
  EXPECT_EQ(size, ReadClosed(file, path).size());
  file.Close();
  QuorPalletReadWrite again;
  EXPECT_EQ(100, again.Open(false));
  EXPECT_EQ(97u, Names(&QuorPalletReadWrite::FillGradationList, again).size());
}

// Files from elsewhere: nothing in them makes the list or a read run past an entry.
TEST_F(PaletteFile, DamagedEntriesEndTheListOrReadAsNothing) {
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    GradationDef g = TwoStops(1, 2);
    ASSERT_TRUE(file.WriteGradation("good", g));
    ASSERT_TRUE(file.WritePalette(Picture(16), "p"));
  }
  const Bytes good = ReadAll(path);  // head, gradation at 128, palette at 208
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    int listed;  // entries listed, built-ins included
  };
  const Case cases[] = {
      {"a length of 0", [](Bytes& b) { b[128] = 0, b[129] = 0; }, 3},
      {"a length shorter than name and word", [](Bytes& b) { b[128] = 29; }, 3},
      {"a gradation too short for its record", [](Bytes& b) { b[128] = 40; }, 3},
      {"a length past the file's end", [](Bytes& b) { b[208] = 79; }, 4},
      {"a file cut inside the last entry", [](Bytes& b) { b.resize(b.size() - 1); }, 4},
      {"a file cut inside the fixed part", [](Bytes& b) { b.resize(208 + 10); }, 4},
  };
  for (const Case& c : cases) {
    Bytes damaged = good;
    c.damage(damaged);
    WriteAll(path, damaged);
    QuorPalletReadWrite file;
    EXPECT_EQ(c.listed, file.Open(false)) << c.what;
  }

  // A palette's count past its entry's length reads only the colours the entry holds; a
  // count beyond 256 reads as no palette and leaves the picture's palette.
  const struct {
    uint32_t count;
    int read;
  } counts[] = {{17, 16}, {256, 16}, {257, 0}, {1000, 0}};
  for (const auto& c : counts) {
    Bytes damaged = good;
    std::memcpy(&damaged[208 + 26], &c.count, 4);
    damaged.push_back(0xEE);  // a byte behind the entry that must not be read as a colour
    WriteAll(path, damaged);
    QuorPalletReadWrite file;
    ASSERT_EQ(5, file.Open(false));
    vdatadef p = Picture(256);
    for (auto& e : p.palette) e = PalletDef{e.index, 9, 9, 9};
    EXPECT_EQ(c.read, file.ReadPalette(4, p)) << c.count;
    EXPECT_EQ(c.read ? 0 : 9, p.palette[16].red) << c.count;
  }

  // A gradation breaking the record's rules reads as undefined.
  const struct {
    uint8_t stops;
    uint8_t second;
    uint32_t word;
  } records[] = {{2, 100, 2}, {11, 100, 0}, {1, 100, 0}, {2, 0, 0}, {2, 101, 0}};
  for (const auto& r : records) {
    Bytes damaged = good;
    damaged[154] = r.stops;
    damaged[154 + 45] = r.second;
    WriteAll(path, damaged);
    QuorPalletReadWrite file;
    ASSERT_EQ(5, file.Open(false));
    GradationDef g{};
    ASSERT_TRUE(file.ReadGradation(3, g));
    EXPECT_EQ(r.word, g.stopWord) << int(r.stops) << " " << int(r.second);
  }
}

// ---- The gradation choice ----

std::function<void(HWND)> gSteps;
void CALLBACK StepTimer(HWND, UINT, UINT_PTR id, DWORD) {
  RDialog* top = RDialog::TopDialog();
  if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle())) return;
  KillTimer(nullptr, id);
  auto steps = std::move(gSteps);
  gSteps = nullptr;
  steps(top->GetHandle());
}
bool Choosing(std::function<void(HWND)> steps, GradationDef& target) {
  gSteps = std::move(steps);
  SetTimer(nullptr, 0, 20, StepTimer);
  return SelectGradationFromFile(nullptr, target);
}
// One click on an item as the list reports it.
void ClickItem(HWND dialog, int item) {
  HWND list = GetDlgItem(dialog, IDC_GRADATION_LIST);
  RECT r{};
  SendMessageA(list, LB_GETITEMRECT, (WPARAM)item, (LPARAM)&r);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 100, r.top + 3));
  SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(r.left + 100, r.top + 3));
}

TEST_F(PaletteFile, OneClickChoosesAStoredGradationAndTheChoiceIsRemembered) {
  gLastChosenGradation = -1;
  GradationDef target = TwoStops(7, 7);
  const GradationDef untouched = target;
  // The file is made when missing; without gradations the list is empty.
  int items = -1;
  EXPECT_FALSE(Choosing(
      [&](HWND d) {
        items = (int)SendDlgItemMessageA(d, IDC_GRADATION_LIST, LB_GETCOUNT, 0, 0);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      },
      target));
  EXPECT_EQ(0, items);
  EXPECT_EQ(0, std::memcmp(&untouched, &target, sizeof target));
  EXPECT_EQ(128u, ReadAll(path).size());

  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    GradationDef red = TwoStops(0xFF0000, 0x000000), blue = TwoStops(0x0000FF, 0xFFFFFF);
    ASSERT_TRUE(file.WritePalette(Picture(16), "between"));
    ASSERT_TRUE(file.WriteGradation("red", red));
    ASSERT_TRUE(file.WriteGradation("blue", blue));
  }
  std::vector<std::string> listed;
  int selected = -2;
  EXPECT_TRUE(Choosing(
      [&](HWND d) {
        HWND list = GetDlgItem(d, IDC_GRADATION_LIST);
        for (int i = 0; i < 2; ++i) {
          char text[32] = {};
          SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
          listed.push_back(text);
        }
        selected = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
        ClickItem(d, 1);
      },
      target));
  EXPECT_EQ((std::vector<std::string>{"red", "blue"}), listed);
  EXPECT_EQ(-1, selected);
  EXPECT_EQ(0x0000FFu, target.colours[0]);
  EXPECT_EQ(0xFFFFFFu, target.colours[1]);
  EXPECT_EQ(2u, target.stopWord) << "read without the file's mark";

  // The next time the last choice is selected; cancelling keeps the target.
  target = untouched;
  EXPECT_FALSE(Choosing(
      [&](HWND d) {
        selected = (int)SendDlgItemMessageA(d, IDC_GRADATION_LIST, LB_GETCURSEL, 0, 0);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      },
      target));
  EXPECT_EQ(1, selected);
  EXPECT_EQ(0, std::memcmp(&untouched, &target, sizeof target));
  // A remembered index beyond the list selects nothing.
  gLastChosenGradation = 5;
  EXPECT_FALSE(Choosing(
      [&](HWND d) {
        selected = (int)SendDlgItemMessageA(d, IDC_GRADATION_LIST, LB_GETCURSEL, 0, 0);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      },
      target));
  EXPECT_EQ(-1, selected);
}

// The ramps: each item's gradation laid left to right inside a black frame, names beside.
TEST_F(PaletteFile, TheListDrawsEachGradationAsARampWithItsName) {
  gLastChosenGradation = -1;
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    GradationDef g = TwoStops(0xFF0000, 0x0000FF);
    ASSERT_TRUE(file.WriteGradation("rb", g));
  }
  const RECT item{0, 0, 200, 16};
  const RECT ramp = GradList::RampRect(item, false, true);
  EXPECT_EQ((RECT{1, 1, 71, 15}).right, ramp.right);
  EXPECT_EQ(199, GradList::RampRect(item, false, false).right);
  EXPECT_EQ(71, GradList::RampRect(RECT{0, 0, 200, 11}, true, false).right);

  COLORREF left = 0, right = 0, frame = 0, outside = 0;
  GradationDef target{};
  // The list shows the stops in order whatever rotation of the colour table is set.
  GradationRampOffset.Set(100);
  Choosing(
      [&](HWND d) {
        HWND list = GetDlgItem(d, IDC_GRADATION_LIST);
        RECT r{};
        SendMessageA(list, LB_GETITEMRECT, 0, (LPARAM)&r);
        UpdateWindow(list);
        HDC dc = GetDC(list);
        left = GetPixel(dc, r.left + 1, r.top + 5);
        right = GetPixel(dc, r.left + 70, r.top + 5);
        frame = GetPixel(dc, r.left, r.top + 5);
        outside = GetPixel(dc, r.left + 72, r.top + 5);
        ReleaseDC(list, dc);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      },
      target);
  EXPECT_EQ(100, GradationRampOffset.Get());
  GradationRampOffset.Set(0);
  EXPECT_EQ(RGB(255, 0, 0), left);
  // Column x of the 70 shows ramp entry x * 200 / 70 of the 200: the last one 197.
  EXPECT_EQ(RGB(255 - 197 * 255 / 199, 0, 197 * 255 / 199), right);
  EXPECT_EQ(RGB(0, 0, 0), frame);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), outside);
}

}  // namespace
