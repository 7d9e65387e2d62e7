// A test filter on each dialog base, driven through the dialog's messages: the reduced
// sample and its scale, the live preview on, again and off, a failing live preview step,
// and the unfiltered control beside a sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/dialogs/FilterPreview.h"
#include "rtx/filters/dialogs/OrignalSampleCtl.h"

namespace {

constexpr int kAmountEdit = 300;

// Adds amount to every byte (clamped), from the unfiltered source into the destination;
// failRow >= 0 makes it give up there, after writing the rows above.
void AddRows(const Colorpctldef* dst, const uint8_t* src, int32_t amount, int32_t failRow, bool* failed) {
  const uint32_t bytesPerRow = (dst->width * dst->bits + 7) / 8;
  for (uint32_t y = 0; y < dst->height; ++y) {
    if ((int32_t)y == failRow) {
      *failed = true;
      return;
    }
    uint8_t* d = dst->pixels + (size_t)y * dst->rowBytes;
    const uint8_t* s = src + (size_t)y * dst->rowBytes;
    for (uint32_t i = 0; i < bytesPerRow; ++i) d[i] = (uint8_t)std::clamp(s[i] + amount, 0, 255);
  }
}

class AddFilter : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t Apply(FilterProgress) override {
    ++applied;
    bool failed = false;
    AddRows(target, backup, amount, failRow, &failed);
    return failed ? 0 : 1;
  }
  int32_t amount = 40;
  int32_t failRow = -1;
  int applied = 0;
};

class AddDialog : public FilterDialog {
 public:
  AddDialog(AddFilter* filter, std::function<void(AddDialog&)> steps)
      : FilterDialog(nullptr, 9001, filter->target, filter->palette), filter_(filter), steps_(std::move(steps)) {
    AttachLivePreview(filter);
  }
  void SetupWindow() override {
    FilterDialog::SetupWindow();
    ::SetDlgItemInt(GetHandle(), kAmountEdit, (UINT)filter_->amount, TRUE);
    Sample()->Refresh();
    ::CheckDlgButton(GetHandle(), kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    steps_(*this);
  }
  void Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) override {
    bool failed = false;
    AddRows(sample, unfiltered, filter_->amount, -1, &failed);
    MaskFilterResult(filter_, sample, unfiltered);
  }
  void SetAmount(int32_t amount) {
    filter_->amount = amount;
    Sample()->Refresh();
    UpdateLivePreview();
  }
  void ClickLivePreview() {
    ::SendDlgItemMessageA(GetHandle(), kFilterLivePreviewId, BM_CLICK, 0, 0);
  }
  AddFilter* filter_;
  std::function<void(AddDialog&)> steps_;
};

// A 24-bit picture with its own planes and the run's backup of it.
struct Picture {
  Colorpctldef record{};
  std::vector<uint8_t> pixels, backup, mask;
  PalletDef palette[256]{};
  Picture(int width, int height, int bits = 24) {
    record.bits = (uint16_t)bits;
    record.width = (uint32_t)width;
    record.height = (uint32_t)height;
    record.rowBytes = ((width * bits + 31) / 32) * 4;
    record.planeSize = (uint32_t)record.rowBytes * (uint32_t)height;
    pixels.resize(record.planeSize);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)(i * 7 % 200);
    record.pixels = pixels.data();
    backup = pixels;
    for (int i = 0; i < 256; ++i) palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i / 2)};
  }
  // An 8-bit mask selecting the left half fully.
  void MaskLeftHalf() {
    record.maskRowBytes = (int32_t)((record.width + 3) & ~3u);
    mask.assign((size_t)record.maskRowBytes * record.height, 0);
    for (uint32_t y = 0; y < record.height; ++y)
      std::fill_n(mask.data() + (size_t)y * record.maskRowBytes, record.width / 2, 255);
    record.mask = mask.data();
    record.flags |= 0x1000 | 0x200;
  }
};

// Runs once after the dialog is shown and painted (the steps run inside its set-up).
std::function<void()> gLater;
void CALLBACK LaterTimer(HWND h, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(h, id);
  auto later = std::move(gLater);
  if (later) later();
}
void Later(HWND dialog, std::function<void()> step) {
  gLater = std::move(step);
  ::SetTimer(dialog, 77, 200, LaterTimer);
}

struct RedrawCount {
  static int calls;
  static void Redraw(bool) { ++calls; }
};
int RedrawCount::calls = 0;

class FilterDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterControlClasses(::GetModuleHandleA(nullptr));
    static const FilterPreviewHost host = {nullptr, nullptr, RedrawCount::Redraw};
    SetFilterPreviewHost(&host);
    RedrawCount::calls = 0;
  }
  void TearDown() override { SetFilterPreviewHost(nullptr); }
  static SIZE SampleClient(HWND dialog) {
    RECT r{};
    ::GetClientRect(::GetDlgItem(dialog, kFilterSampleId), &r);
    return SIZE{r.right, r.bottom};
  }
};

TEST_F(FilterDialogs, SampleShrinksInHundredTwentiethsWithTwoPixelsLeast) {
  struct Case {
    int width, height;
  } const cases[] = {{20, 10}, {1000, 300}, {3000, 1}, {90, 2000}};
  for (const Case& c : cases) {
    Picture p(c.width, c.height);
    AddFilter filter(&p.record, p.palette, p.backup.data());
    AddDialog d(&filter, [&](AddDialog& dlg) {
      const SIZE client = SampleClient(dlg.GetHandle());
      const int32_t n = dlg.Sample()->Scale();
      const Colorpctldef* s = dlg.Sample()->Picture();
      EXPECT_EQ(std::max<uint32_t>(2, (uint32_t)n * c.width / 120), s->width) << c.width;
      EXPECT_EQ(std::max<uint32_t>(2, (uint32_t)n * c.height / 120), s->height) << c.width;
      EXPECT_LE((int)(n * c.width / 120), client.cx);
      EXPECT_LE((int)(n * c.height / 120), client.cy);
      // the next larger scale would not fit (unless the whole target fits)
      if (n < 120) {
        EXPECT_TRUE((n + 1) * c.width / 120 > client.cx || (n + 1) * c.height / 120 > client.cy);
      }
      if (c.width <= client.cx && c.height <= client.cy) {
        EXPECT_EQ(120, n);
      }
      ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, d.Execute());
    EXPECT_EQ(p.pixels, p.backup) << "the dialog itself never changes the target";
  }
}

TEST_F(FilterDialogs, SampleShowsTheFilterInsideTheMaskOnly) {
  Picture p(40, 30);
  p.MaskLeftHalf();
  AddFilter filter(&p.record, p.palette, p.backup.data());
  filter.wholeDocument = 1;
  AddDialog d(&filter, [&](AddDialog& dlg) {
    FilterSample* sample = dlg.Sample();
    ASSERT_EQ(120, sample->Scale());
    dlg.SetAmount(50);
    const Colorpctldef* s = sample->Picture();
    const uint8_t* before = sample->Unfiltered();
    // left half filtered, right half as it was
    EXPECT_EQ(std::min(255, before[0] + 50), s->pixels[0]);
    const size_t right = 3 * 30;
    EXPECT_EQ(before[right], s->pixels[right]);
    const RECT r = CenterSampleRect(sample);
    EXPECT_EQ(40, r.right - r.left);
    EXPECT_EQ((SampleClient(dlg.GetHandle()).cx - 40) / 2, r.left);
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, d.Execute());
}

TEST_F(FilterDialogs, LivePreviewAppliesReappliesAndRestoresExactly) {
  Picture p(64, 48);
  p.MaskLeftHalf();
  AddFilter filter(&p.record, p.palette, p.backup.data());
  AddDialog d(&filter, [&](AddDialog& dlg) {
    EXPECT_FALSE(dlg.IsLivePreviewOn());
    EXPECT_EQ(0, dlg.UpdateLivePreview()) << "off: nothing to update";
    EXPECT_EQ(0, filter.applied);
    dlg.ClickLivePreview();
    EXPECT_TRUE(dlg.IsLivePreviewOn());
    EXPECT_EQ(1, filter.applied);
    EXPECT_EQ(1, filter.appliedByPreview);
    EXPECT_EQ(std::min(255, p.backup[0] + 40), p.pixels[0]);
    EXPECT_EQ(p.backup[3 * 40], p.pixels[3 * 40]) << "outside the mask the target keeps its pixel";
    dlg.SetLivePreview(true);
    EXPECT_EQ(1, filter.applied) << "on again changes nothing";
    dlg.SetAmount(-30);
    EXPECT_EQ(2, filter.applied);
    EXPECT_EQ(std::max(0, p.backup[0] - 30), p.pixels[0]);
    dlg.ClickLivePreview();
    EXPECT_FALSE(dlg.IsLivePreviewOn());
    EXPECT_EQ(0, filter.appliedByPreview);
    EXPECT_EQ(p.backup, p.pixels) << "off restores every byte";
    EXPECT_EQ(3, RedrawCount::calls);
    dlg.AttachLivePreview(&filter);  // a second one is refused: the state stays
    dlg.ClickLivePreview();
    dlg.AttachLivePreview(&filter);
    EXPECT_TRUE(dlg.IsLivePreviewOn());
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, d.Execute());
  EXPECT_EQ(1, filter.appliedByPreview) << "the run commits what the preview left";
}

TEST_F(FilterDialogs, FailingLivePreviewStepLeavesTheBackupForTheRun) {
  Picture p(32, 32);
  AddFilter filter(&p.record, p.palette, p.backup.data());
  filter.failRow = 16;
  AddDialog d(&filter, [&](AddDialog& dlg) {
    dlg.ClickLivePreview();
    EXPECT_EQ(p.backup, p.pixels) << "no half-filtered rows stay in the document";
    EXPECT_EQ(0, filter.appliedByPreview) << "so that OK applies the filter itself";
    EXPECT_EQ(1, RedrawCount::calls) << "and the document shows the unfiltered picture";
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, d.Execute());
  EXPECT_EQ(0, filter.appliedByPreview);
}

TEST_F(FilterDialogs, PaletteSampleIsDrawnWithTheDocumentPalette) {
  Picture p(300, 200, 8);
  AddFilter filter(&p.record, p.palette, p.backup.data());
  AddDialog d(&filter, [&](AddDialog& dlg) {
    EXPECT_NE(nullptr, dlg.DisplayPalette());
    EXPECT_LT(dlg.Sample()->Scale(), 120);
    Later(dlg.GetHandle(), [&dlg] {
      ::RedrawWindow(dlg.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      const driver::Shot shot = driver::Shot::OfWindow(dlg.GetHandle());
      shot.Save("filter-dialog-sample");
      const RECT sample = driver::RectInShot(dlg.GetHandle(), ::GetDlgItem(dlg.GetHandle(), kFilterSampleId));
      EXPECT_GT(shot.CountColours(sample), 20u) << "the reduced picture is painted over the static control";
      ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
    });
  });
  EXPECT_EQ(IDCANCEL, d.Execute());
}

TEST_F(FilterDialogs, UnfilteredControlFadesOnlyOutsideAnEightBitMask) {
  Picture eight(16, 16);
  eight.MaskLeftHalf();
  Picture one(16, 16);
  one.record.maskRowBytes = 4;
  one.mask.assign(4 * 16, 0xF0);
  one.record.mask = one.mask.data();
  one.record.flags |= 0x1000;
  AddFilter filter(&eight.record, eight.palette, eight.backup.data());
  AddDialog d(&filter, [&](AddDialog& dlg) {
    OrignalSampleCtl control(nullptr, 300);
    control.SetPicture(false, &eight.record, nullptr);
    const Colorpctldef& shown = control.Picture();
    EXPECT_EQ(nullptr, shown.mask);
    EXPECT_EQ(0u, shown.flags & 0x1200);
    EXPECT_EQ(eight.pixels[0], shown.pixels[0]) << "selected: as it is";
    EXPECT_EQ(TransparencyPatternAt(8, 0), shown.pixels[3 * 8]) << "unselected: the pattern";
    control.SetPicture(false, &one.record, nullptr);
    EXPECT_EQ(0, std::memcmp(one.pixels.data(), control.Picture().pixels, one.pixels.size()));
    EXPECT_EQ(0u, control.Picture().flags & 0x1000);
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, d.Execute());
}

}  // namespace
