// The blur and sharpen filters: the Gaussian's kernel sizes and its identity below radius
// 7, the fixed sharpen kernels, the detail kernels at strength 10 against a box average
// and their own 3 x 3 sum; and each dialog driven through its messages, with what OK keeps
// and what an out-of-range setting becomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/filters/blurs/BlurFilters.h"
#include "rtx/filters/blurs/Unfocus.h"
#include "rtx/filters/dialogs/FilterDialogSteps.h"

namespace {

using namespace filterdialogtest;
using BlurFilters = DialogTest;

// A 24-bit picture whose bytes vary from pixel to pixel.
Picture Pattern(int w, int h) {
  Picture p(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) p.Row(y)[x] = (uint8_t)((x * 37 + y * 91) % 256);
  p.Keep();
  return p;
}

TEST_F(BlurFilters, GaussianKernelSizesAndNarrowRadiiCopy) {
  struct Case {
    int radius, extent;
  } const cases[] = {{7, 2}, {40, 8}, {100, 16}, {6, 1}, {0, 1}};
  for (const Case& c : cases) {
    Picture p = Pattern(20, 12);
    Gaussian g(&p.record, p.palette, p.backup.data());
    ASSERT_EQ(1, g.Run(nullptr, c.radius));
    EXPECT_EQ(c.extent, g.extent) << c.radius;
    if (c.extent == 1) EXPECT_EQ(p.backup, p.pixels) << "radius " << c.radius << " copies";
    else EXPECT_NE(p.backup, p.pixels) << c.radius;
  }
  // A flat picture stays flat under any radius (the weights are divided by their sum).
  Picture flat(30, 30, 24);
  std::fill(flat.pixels.begin(), flat.pixels.end(), 90);
  flat.Keep();
  Gaussian g(&flat.record, flat.palette, flat.backup.data());
  ASSERT_EQ(1, g.Run(nullptr, 100));
  for (uint8_t v : flat.pixels) ASSERT_EQ(90, v);
}

// The 3 x 3 sum of a kernel at (x, y) of a grey plane, edges repeated.
int Convolved(const Picture& p, int x, int y, const int32_t k[9], int divisor) {
  int sum = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int sx = std::clamp(x + dx, 0, (int)p.record.width - 1), sy = std::clamp(y + dy, 0, (int)p.record.height - 1);
      sum += k[(dy + 1) * 3 + dx + 1] * p.backup[(size_t)sy * p.record.rowBytes + sx];
    }
  return std::clamp(divisor > 1 ? sum / divisor : sum, 0, 255);
}

TEST_F(BlurFilters, SharpenAndDetailKernelsAsTheTablesGive) {
  Picture p(9, 7, 8);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) p.Row(y)[x] = (uint8_t)(40 + ((x * 53 + y * 29) % 150));
  p.Keep();
  struct Case {
    int index;
    int32_t k[9];
    int divisor;
  } const sharpen[] = {
      {0, {-1, -2, -1, -2, 13, -2, -1, -2, -1}, 1},
      {1, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
      {2, {-1, -1, -1, -1, 20, -1, -1, -1, -1}, 12},
  };
  for (const Case& c : sharpen) {
    Sharpen f(&p.record, p.palette, p.backup.data());
    f.grey = 1;
    f.index = c.index;
    ASSERT_EQ(1, f.Apply(nullptr));
    for (int y : {0, 3, 6})
      for (int x : {0, 4, 8}) EXPECT_EQ(Convolved(p, x, y, c.k, c.divisor), p.Row(y)[x]) << c.index << " " << x << "," << y;
  }
  // strength 10: the box average, and the sharpen kernel -1 around 9 over 1
  const int32_t box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1}, detail[9] = {-1, -1, -1, -1, 9, -1, -1, -1, -1};
  for (bool sharp : {false, true}) {
    UnfocusSharpDetail f(&p.record, p.palette, p.backup.data(), sharp);
    f.grey = 1;
    f.strength = 10;
    int32_t k[9], divisor = 0;
    f.Kernel(k, &divisor);
    EXPECT_EQ(sharp ? 1 : 9, divisor);
    ASSERT_EQ(1, f.Apply(nullptr));
    for (int y : {0, 3, 6})
      for (int x : {0, 4, 8}) EXPECT_EQ(Convolved(p, x, y, sharp ? detail : box, sharp ? 1 : 9), p.Row(y)[x]) << sharp;
    f.strength = 1;
    f.Kernel(k, &divisor);
    EXPECT_EQ(sharp ? 45 : 37, k[4]);
    EXPECT_EQ(sharp ? 37 : 45, divisor);
  }
}

TEST_F(BlurFilters, GaussianDialogShowsTheReachAndApplyKeepsTheRadius) {
  Picture p = Pattern(200, 150);
  Gaussian g(&p.record, p.palette, p.backup.data());
  GaussianRadius.Set(3);  // below the dialog's least: shown as 7
  const int32_t r = RunWith(g, [&](HWND d) {
    EXPECT_EQ("7", Text(d, 3042));
    EXPECT_EQ("2", Text(d, 3045));
    Type(d, 3042, "40");
    EXPECT_EQ("8", Text(d, 3045));
    StepSlider(d, 3044, VK_END);
    EXPECT_EQ("100", Text(d, 3042));
    EXPECT_EQ("16", Text(d, 3045));
    EXPECT_FALSE(::GetDlgItem(d, 4506)) << "no live preview";
    Ok(d);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(3, GaussianRadius.Get()) << "only the apply writes the radius";
  EXPECT_EQ(100, g.radius);
  ASSERT_EQ(1, g.Apply(nullptr));
  EXPECT_EQ(100, GaussianRadius.Get());
}

TEST_F(BlurFilters, SharpenDialogsKeepTheirStrengthsInRange) {
  Picture p = Pattern(64, 48);
  SharpenStrength.Set(7);  // past the kernel table
  Sharpen s(&p.record, p.palette, p.backup.data());
  int32_t r = RunWith(s, [&](HWND d) {
    EXPECT_TRUE(Checked(d, 3023)) << "an index outside 0..2 comes back as weak";
    Click(d, 3021);
    EXPECT_EQ(0, s.index);
    Ok(d);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(0, SharpenStrength.Get());

  struct Case {
    bool sharpen;
    int edit, slider;
    SettingsField<int16_t> field;
  } const cases[] = {{true, 4202, 4204, SharpenDetailStrength}, {false, 4204, 4202, BlurDetailStrength}};
  for (const Case& c : cases) {
    UnfocusSharpDetail f(&p.record, p.palette, p.backup.data(), c.sharpen);
    c.field.Set(2);
    r = RunWith(f, [&](HWND d) {
      EXPECT_EQ("2", Text(d, c.edit));
      StepSlider(d, c.slider, VK_RIGHT);
      EXPECT_EQ(3, f.strength);
      Type(d, c.edit, "10");
      EXPECT_EQ(10, f.strength);
      Ok(d);
    });
    EXPECT_EQ(1, r);
    EXPECT_EQ(10, c.field.Get());
    r = RunWith(f, [&](HWND d) {
      Type(d, c.edit, "4");
      Cancel(d);
    });
    EXPECT_EQ(0, r);
    EXPECT_EQ(10, c.field.Get()) << "Cancel keeps the stored strength";
  }
}

TEST_F(BlurFilters, UnfocusStrongIsTheSevenSquareMeanAndSizesStayInTheKernel) {
  Picture p(15, 15, 8);
  std::fill(p.pixels.begin(), p.pixels.end(), 0);
  p.Row(7)[7] = 245;  // 49 x 5
  // the palette says something else for every index: a grey target is never read through it
  for (int i = 0; i < 256; ++i) p.palette[i] = PalletDef{(uint8_t)i, 255, 0, 0};
  p.Keep();
  UnfocusSize.Set(7);
  Unfocus f(&p.record, p.palette, p.backup.data());
  f.grey = 1;
  int32_t r = RunWith(f, [&](HWND d) {
    EXPECT_TRUE(Checked(d, 3031)) << "strong";
    Ok(d);
  });
  ASSERT_EQ(1, r);
  ASSERT_EQ(1, f.Apply(nullptr));
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x)
      ASSERT_EQ(std::abs(x - 7) <= 3 && std::abs(y - 7) <= 3 ? 5 : 0, p.Row(y)[x]) << x << "," << y;
  // "弱" is the 3 x 3 mean; a size a settings file holds outside 3, 5, 7 comes back as one
  for (int stored : {9, 40, 0, -2}) {
    UnfocusSize.Set((int16_t)stored);
    r = RunWith(f, [&](HWND d) {
      EXPECT_TRUE(Checked(d, stored > 5 ? 3031 : 3033)) << stored;
      Click(d, 3033);
      Ok(d);
    });
    EXPECT_EQ(3, f.size);
    EXPECT_EQ(3, UnfocusSize.Get());
  }
  p.pixels = p.backup;
  ASSERT_EQ(1, f.Apply(nullptr));
  EXPECT_EQ(27, p.Row(6)[6]) << "245 / 9";
  EXPECT_EQ(0, p.Row(5)[5]);
}

}  // namespace
