// The custom matrix: the 3 x 3 reduction, the default matrix, the preset file's records,
// its safe replacement, and the dialog driven through its messages.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/testing/SuiteTest.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/filters/custom/CustomMatrix.h"
#include "rtx/filters/dialogs/FilterDialogSteps.h"

namespace {

using namespace filterdialogtest;

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class CustomMatrix : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(SetProgramFolderFromPath((dir_.Path() + "\\RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
  }
  void TearDown() override {
    FreeProgramFolder();
    DialogTest::TearDown();
  }
  // Three presets "a", "b", "c" in slots 0..2, written to the file.
  void WriteThree() {
    MatrixPresets p;
    int32_t k[25] = {};
    for (int i = 0; i < 3; ++i) {
      k[12] = i + 1;
      const char name[2] = {(char)('a' + i), 0};
      ASSERT_EQ(i, p.Register(name, i, 1, k));
    }
    ASSERT_TRUE(p.Save(MatrixPresetPath()));
  }
  suitetest::TempFolder dir_{"cust"};
};

TEST_F(CustomMatrix, AnEmptyOuterRingRunsThreeByThreeAndTheDefaultChangesNothing) {
  int32_t k[25] = {}, out[25];
  k[6] = 1, k[12] = 4, k[18] = -2;
  ASSERT_EQ(3, ReduceMatrixKernel(k, out));
  const int32_t inner[9] = {1, 0, 0, 0, 4, 0, 0, 0, -2};
  EXPECT_EQ(0, std::memcmp(inner, out, sizeof inner));
  for (int ring : {0, 4, 20, 24, 9, 15}) {
    int32_t r[25] = {};
    r[ring] = 1;
    EXPECT_EQ(5, ReduceMatrixKernel(r, out)) << ring;
  }
  // the factory matrix on a 24-bit picture: nothing changes
  Picture p(9, 7, 24);
  const std::vector<uint8_t> before = p.pixels;
  Custom f(&p.record, p.palette, p.backup.data());
  f.LoadSettings();
  ASSERT_EQ(1, f.Apply(nullptr));
  EXPECT_EQ(before, p.pixels);
  // a 3 x 3 box of ones over 9 on a grey picture: the engine's 3 x 3 mean
  Picture g(5, 5, 8);
  std::fill(g.pixels.begin(), g.pixels.end(), 0);
  g.Row(2)[2] = 90;
  g.Keep();
  Custom box(&g.record, g.palette, g.backup.data());
  box.grey = 1;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) box.kernel[r * 5 + c] = 1;
  box.divisor = 9;
  ASSERT_EQ(1, box.Apply(nullptr));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(x >= 1 && x <= 3 && y >= 1 && y <= 3 ? 10 : 0, g.Row(y)[x]) << x << "," << y;
}

TEST_F(CustomMatrix, PresetFileRecordsNamesAndSlots) {
  WriteThree();
  MatrixPresets p;
  p.Load(MatrixPresetPath());
  ASSERT_EQ(3, p.Count());
  p.Delete(0);
  ASSERT_TRUE(p.Save(MatrixPresetPath()));
  const std::vector<char> bytes = ReadAll(MatrixPresetPath());
  ASSERT_EQ(279u, bytes.size()) << "13 + 2 x 133";
  EXPECT_EQ(0, std::memcmp(bytes.data(), "MatrixFilter\0", 13));
  MatrixPresets q;
  q.Load(MatrixPresetPath());
  ASSERT_TRUE(q.At(0) && q.At(1));
  EXPECT_FALSE(q.At(2));
  EXPECT_STREQ("b", q.At(0)->name);
  EXPECT_EQ(2, q.At(0)->kernel[12]);
  EXPECT_STREQ("c", q.At(1)->name);

  // names: 25 bytes keep 19; a double-byte character across byte 19 is left out whole;
  // the same name again replaces its preset
  int32_t k[25] = {};
  EXPECT_EQ("abcdefghijklmnopqrs", CutPresetName("abcdefghijklmnopqrstuvwxy"));
  EXPECT_EQ("abcdefghijklmnopqr", CutPresetName("abcdefghijklmnopqr表x"));
  const int slot = q.Register("b", 7, 2, k);
  EXPECT_EQ(0, slot);
  EXPECT_EQ(7, q.At(0)->offset);
  EXPECT_EQ(2, q.Count());
  // all 50 slots used: a new name is refused and nothing changes
  for (int i = 0; q.Count() < kMatrixPresetSlots; ++i) ASSERT_GE(q.Register(std::to_string(i).c_str(), 0, 1, k), 0);
  EXPECT_EQ(-1, q.Register("new", 0, 1, k));
  EXPECT_EQ(kMatrixPresetSlots, q.Count());

  // a name that fills its whole field is ended inside it when read
  std::vector<char> raw = bytes;
  std::memset(raw.data() + 13 + 112, 'x', 21);
  std::ofstream(MatrixPresetPath(), std::ios::binary).write(raw.data(), (std::streamsize)raw.size());
  MatrixPresets r;
  r.Load(MatrixPresetPath());
  ASSERT_TRUE(r.At(0));
  EXPECT_EQ(20u, std::strlen(r.At(0)->name));
}

TEST_F(CustomMatrix, AFailedSaveKeepsTheOldFile) {
  WriteThree();
  const std::vector<char> before = ReadAll(MatrixPresetPath());
  // the new file cannot be made beside the old one
  ASSERT_TRUE(::CreateDirectoryA((MatrixPresetPath() + ".$$$").c_str(), nullptr));
  MatrixPresets p;
  p.Load(MatrixPresetPath());
  p.Delete(1);
  EXPECT_FALSE(p.Save(MatrixPresetPath()));
  EXPECT_EQ(before, ReadAll(MatrixPresetPath()));
  ::RemoveDirectoryA((MatrixPresetPath() + ".$$$").c_str());
}

TEST_F(CustomMatrix, TheDialogRegistersOnOkAndLeavesTheFileOnCancel) {
  WriteThree();
  const std::vector<char> before = ReadAll(MatrixPresetPath());
  Picture pic(40, 30, 24);
  Custom f(&pic.record, pic.palette, pic.backup.data());
  // cancelled after registering and deleting: the file stays byte for byte
  int32_t r = RunWith(f, [&](HWND d) {
    EXPECT_EQ(3, (int)::SendDlgItemMessageA(d, 3429, LB_GETCOUNT, 0, 0));
    EXPECT_FALSE(Enabled(d, 3430));
    EXPECT_FALSE(Enabled(d, 3431));
    ::SetDlgItemTextA(d, 3432, "new");
    ::SetDlgItemTextA(d, 3413, "5");
    EXPECT_EQ(5, f.kernel[12]);
    EXPECT_TRUE(Enabled(d, 3430));
    Click(d, 3430);
    EXPECT_EQ(4, (int)::SendDlgItemMessageA(d, 3429, LB_GETCOUNT, 0, 0));
    Cancel(d);
  });
  EXPECT_EQ(0, r);
  EXPECT_EQ(before, ReadAll(MatrixPresetPath()));
  EXPECT_EQ(1, CustomKernelValue(12).Get()) << "cancel keeps the settings";

  // choosing a preset fills the fields; OK after a registration writes four records
  r = RunWith(f, [&](HWND d) {
    ::SendDlgItemMessageA(d, 3429, LB_SETCURSEL, 1, 0);  // "b"
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(3429, LBN_SELCHANGE), (LPARAM)::GetDlgItem(d, 3429));
    EXPECT_EQ("2", Text(d, 3413));
    EXPECT_EQ("1", Text(d, 3427));
    EXPECT_TRUE(Enabled(d, 3431));
    ::SetDlgItemTextA(d, 3401, "-3");
    EXPECT_FALSE(Enabled(d, 3431)) << "an edit unchooses the preset";
    ::SetDlgItemTextA(d, 3432, "ring");
    Click(d, 3430);
    Ok(d);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(13u + 4 * 133, ReadAll(MatrixPresetPath()).size());
  EXPECT_EQ(-3, CustomKernelValue(0).Get());
  EXPECT_EQ(2, CustomKernelValue(12).Get());
  EXPECT_EQ(1, CustomOffset.Get());

  // "消去(&E)" puts back the identity
  r = RunWith(f, [&](HWND d) {
    Click(d, 3433);
    EXPECT_EQ("0", Text(d, 3401));
    EXPECT_EQ("1", Text(d, 3413));
    EXPECT_EQ("1", Text(d, 3426));
    Ok(d);
  });
  EXPECT_EQ(0, CustomKernelValue(0).Get());
}

}  // namespace
