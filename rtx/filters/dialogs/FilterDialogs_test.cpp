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
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/dialogs/FilterPreview.h"
#include "rtx/filters/dialogs/OrignalSampleCtl.h"

namespace {

constexpr int kAmountEdit = 300;

// Adds amount to every byte (clamped), from the unfiltered source into the destination;
// failRow >= 0 makes it give up there, after writing the rows above.
void AddRows(const Colorpctldef* dst, const uint8_t* src, int32_t amount, int32_t failRow, bool* failed) {
  // Counts the bytes that hold pixels and leaves the row padding alone: 101 pixels of 24 bits use
  // 303 of the 304 bytes in a row.
  const uint32_t bytesPerRow = (dst->width * dst->bits + 7) / 8;
  for (uint32_t y = 0; y < dst->height; ++y) {
    // The default failRow of -1 matches no row, so the whole picture is processed.
    if ((int32_t)y == failRow) {
      *failed = true;
      return;
    }
    uint8_t* d = dst->pixels + (size_t)y * dst->rowBytes;
    // The source is stepped with the destination's rowBytes, so both planes must have the same
    // layout.
    const uint8_t* s = src + (size_t)y * dst->rowBytes;
    // The sum is an int and is clamped before it is narrowed: 230 + 40 gives 255 rather than
    // wrapping to 14.
    for (uint32_t i = 0; i < bytesPerRow; ++i) d[i] = (uint8_t)std::clamp(s[i] + amount, 0, 255);
  }
}

class AddFilter : public FilterClass {
 public:
  using FilterClass::FilterClass;
  // Reads the backup and writes the target, so repeated runs do not add up: a byte of 100 becomes
  // 140 with amount 40, then 70 with amount -30. A failing run is counted too, returns 0 and
  // leaves the rows above failRow changed in the target.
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

// Runs a test's steps at the end of SetupWindow, before the modal loop handles messages. The steps
// therefore post the command that closes the dialog, and Execute returns its id once the loop has
// picked it up.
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
    // Box and switch are both put to off, so the steps start from a known state and the first
    // click turns the live preview on.
    SetLivePreview(false);
    // Must stay last, because the steps use the filled sample and the switch set above.
    steps_(*this);
  }
  void Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) override {
    bool failed = false;
    AddRows(sample, unfiltered, filter_->amount, -1, &failed);
    // AddRows knows nothing of the mask and changes the whole sample, so the unselected pixels are
    // put back afterwards from the unfiltered copy.
    MaskFilterResult(filter_, sample, unfiltered);
  }
  // The amount is stored first because both the sample's Preview and the live preview's Apply read
  // it from the filter.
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
  // Points into the vectors below, so these must not be reallocated while a filter or dialog uses
  // the record.
  Colorpctldef record{};
  std::vector<uint8_t> pixels, backup, mask;
  PalletDef palette[256]{};
  Picture(int width, int height, int bits = 24) {
    record.bits = (uint16_t)bits;
    record.width = (uint32_t)width;
    record.height = (uint32_t)height;
    // Rows are rounded up to whole 32-bit words: 101 pixels of 24 bits are 2424 bits, which take
    // 76 words or 304 bytes.
    record.rowBytes = ((width * bits + 31) / 32) * 4;
    record.planeSize = (uint32_t)record.rowBytes * (uint32_t)height;
    pixels.resize(record.planeSize);
    // Values stay below 200, so adding 40 or 50 does not reach the clamp. The first byte is 0, so
    // a negative amount does clamp there.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)(i * 7 % 200);
    record.pixels = pixels.data();
    backup = pixels;
    for (int i = 0; i < 256; ++i) palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i / 2)};
  }
  // An 8-bit mask selecting the left half fully.
  void MaskLeftHalf() {
    // Mask rows are rounded up to a multiple of four bytes, so a width of 90 would take 92.
    record.maskRowBytes = (int32_t)((record.width + 3) & ~3u);
    mask.assign((size_t)record.maskRowBytes * record.height, 0);
    for (uint32_t y = 0; y < record.height; ++y)
      std::fill_n(mask.data() + (size_t)y * record.maskRowBytes, record.width / 2, 255);
    record.mask = mask.data();
    // FilterSample::Ready expects a mask plane once 0x1000 is set, so the flags go with the
    // pointer set above.
    record.flags |= 0x1000 | 0x200;
  }
};

// Runs once after the dialog is shown and painted (the steps run inside its set-up).
std::function<void()> gLater;
// The timer is stopped first, or it could fire again while the step runs. The step is moved into a
// local before the call, so a step that calls Later itself does not replace the function being
// executed.
void CALLBACK LaterTimer(HWND h, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(h, id);
  auto later = std::move(gLater);
  if (later) later();
}
// One step is held at a time: a second call within the 200 ms replaces the first, since the window
// and timer id are the same. The timer message is delivered by the dialog's modal loop, after
// set-up has finished.
void Later(HWND dialog, std::function<void()> step) {
  gLater = std::move(step);
  ::SetTimer(dialog, 77, 200, LaterTimer);
}

struct RedrawCount {
  // Static because the host takes a plain function pointer, which cannot carry an object. SetUp
  // sets it back to 0 for the next test.
  static int calls;
  static void Redraw(bool) { ++calls; }
};
int RedrawCount::calls = 0;

class FilterDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterControlClasses(::GetModuleHandleA(nullptr));
    // Static so that the table outlives SetUp, as its address is handed over.
    static const FilterPreviewHost host = {nullptr, nullptr, RedrawCount::Redraw};
    SetFilterPreviewHost(&host);
    RedrawCount::calls = 0;
  }
  void TearDown() override { SetFilterPreviewHost(nullptr); }
  static SIZE SampleClient(HWND dialog) {
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    RECT r{};
    ::GetClientRect(::GetDlgItem(dialog, kFilterSampleId), &r);
    return SIZE{r.right, r.bottom};
  }
};

// Covers a small picture, a wide one, one of a single row and a tall one, so that either axis can
// be the one that limits the scale.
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
      // The product is rounded down and then raised to 2. The picture of 3000 x 1 thus has a
      // sample two rows high at whatever scale is chosen.
      EXPECT_EQ(std::max<uint32_t>(2, (uint32_t)n * c.width / 120), s->width) << c.width;
      EXPECT_EQ(std::max<uint32_t>(2, (uint32_t)n * c.height / 120), s->height) << c.width;
      // Checks the size before it is raised to two pixels, which is the size the scale is chosen
      // by.
      EXPECT_LE((int)(n * c.width / 120), client.cx);
      EXPECT_LE((int)(n * c.height / 120), client.cy);
      // the next larger scale would not fit (unless the whole target fits)
      if (n < 120) {
        // One more 120th must overflow at least one axis, which proves that n is the largest scale
        // that fits.
        EXPECT_TRUE((n + 1) * c.width / 120 > client.cx || (n + 1) * c.height / 120 > client.cy);
      }
      if (c.width <= client.cx && c.height <= client.cy) {
        EXPECT_EQ(120, n);
      }
      ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, d.Execute());
    // Holds because these steps leave the live preview off; the filtering goes into the sample's
    // own planes.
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
    // At full scale a sample pixel is the target pixel at the same place, so the offsets below can
    // be worked out from the picture.
    ASSERT_EQ(120, sample->Scale());
    dlg.SetAmount(50);
    const Colorpctldef* s = sample->Picture();
    const uint8_t* before = sample->Unfiltered();
    // left half filtered, right half as it was
    EXPECT_EQ(std::min(255, before[0] + 50), s->pixels[0]);
    // Byte offset of pixel 30 in the first row. The mask covers columns 0 to 19 of 40, so this
    // pixel is unselected.
    const size_t right = 3 * 30;
    EXPECT_EQ(before[right], s->pixels[right]);
    const RECT r = CenterSampleRect(sample);
    EXPECT_EQ(40, r.right - r.left);
    // The space left over in the control is split evenly, so a client width of 200 would put the
    // left edge at 80.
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
    // Tells the run that the target already holds the filtered result.
    EXPECT_EQ(1, filter.appliedByPreview);
    EXPECT_EQ(std::min(255, p.backup[0] + 40), p.pixels[0]);
    // Pixel 40 lies in the unselected half, as the mask ends at column 32 of 64. AddFilter::Apply
    // itself ignores the mask, so the live preview has to put this pixel back.
    EXPECT_EQ(p.backup[3 * 40], p.pixels[3 * 40]) << "outside the mask the target keeps its pixel";
    dlg.SetLivePreview(true);
    EXPECT_EQ(1, filter.applied) << "on again changes nothing";
    dlg.SetAmount(-30);
    EXPECT_EQ(2, filter.applied);
    // The first backup byte is 0, so the result is 0. Starting from the 40 shown before would have
    // given 10, so this also proves that each update begins at the backup.
    EXPECT_EQ(std::max(0, p.backup[0] - 30), p.pixels[0]);
    dlg.ClickLivePreview();
    EXPECT_FALSE(dlg.IsLivePreviewOn());
    EXPECT_EQ(0, filter.appliedByPreview);
    EXPECT_EQ(p.backup, p.pixels) << "off restores every byte";
    // One redraw each for switching on, for the new amount and for switching off. Setting the
    // switch on a second time added none.
    EXPECT_EQ(3, RedrawCount::calls);
    dlg.AttachLivePreview(&filter);  // a second one is refused: the state stays
    dlg.ClickLivePreview();
    // Repeated with the live preview on, where accepting a second attachment could lose the state
    // that switching off needs.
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
  // Apply writes rows 0 to 15 and then gives up, so the target is half changed when it returns 0.
  filter.failRow = 16;
  AddDialog d(&filter, [&](AddDialog& dlg) {
    dlg.ClickLivePreview();
    EXPECT_EQ(p.backup, p.pixels) << "no half-filtered rows stay in the document";
    EXPECT_EQ(0, filter.appliedByPreview) << "so that OK applies the filter itself";
    // The single redraw comes after the failure, so the document is redrawn even though no
    // filtered result remains.
    EXPECT_EQ(1, RedrawCount::calls) << "and the document shows the unfiltered picture";
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, d.Execute());
  // OK must not turn the failed preview into a commit: the value stays 0 and the run still has to
  // apply the filter.
  EXPECT_EQ(0, filter.appliedByPreview);
}

TEST_F(FilterDialogs, PaletteSampleIsDrawnWithTheDocumentPalette) {
  Picture p(300, 200, 8);
  AddFilter filter(&p.record, p.palette, p.backup.data());
  AddDialog d(&filter, [&](AddDialog& dlg) {
    // Checked first because the screenshot below depends on the display palette made from the
    // picture's palette.
    EXPECT_NE(nullptr, dlg.DisplayPalette());
    EXPECT_LT(dlg.Sample()->Scale(), 120);
    // Delayed because the steps run inside set-up, before the dialog is shown and painted.
    Later(dlg.GetHandle(), [&dlg] {
      ::RedrawWindow(dlg.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      const driver::Shot shot = driver::Shot::OfWindow(dlg.GetHandle());
      shot.Save("filter-dialog-sample");
      const RECT sample = driver::RectInShot(dlg.GetHandle(), ::GetDlgItem(dlg.GetHandle(), kFilterSampleId));
      // An unpainted static control would show its plain background, far fewer than 20 colours.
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
  // One bit a pixel: 16 pixels take 2 bytes, rounded up to a row of 4.
  one.record.maskRowBytes = 4;
  // Half of the bits are clear, so fading by this mask would show up in the byte comparison below.
  one.mask.assign(4 * 16, 0xF0);
  one.record.mask = one.mask.data();
  one.record.flags |= 0x1000;
  AddFilter filter(&eight.record, eight.palette, eight.backup.data());
  AddDialog d(&filter, [&](AddDialog& dlg) {
    // Created inside the steps of a running dialog, but without a parent and without using that
    // dialog's sample.
    OrignalSampleCtl control(nullptr, 300);
    control.SetPicture(false, &eight.record, nullptr);
    const Colorpctldef& shown = control.Picture();
    // The control's own picture has the fade already in its pixels, so it carries neither the mask
    // plane nor the mask flags.
    EXPECT_EQ(nullptr, shown.mask);
    EXPECT_EQ(0u, shown.flags & 0x1200);
    EXPECT_EQ(eight.pixels[0], shown.pixels[0]) << "selected: as it is";
    // Pixel 8 is the first one right of the selected half, at byte 24 of the row.
    EXPECT_EQ(TransparencyPatternAt(8, 0), shown.pixels[3 * 8]) << "unselected: the pattern";
    control.SetPicture(false, &one.record, nullptr);
    // With a one-bit mask the whole picture must come through unchanged, unselected pixels
    // included.
    EXPECT_EQ(0, std::memcmp(one.pixels.data(), control.Picture().pixels, one.pixels.size()));
    EXPECT_EQ(0u, control.Picture().flags & 0x1000);
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, d.Execute());
}

// ---- the extended base ----

class AddDialogEx : public FilterDialogEx {
 public:
  // The picker and the plain unfiltered view exclude each other: with picker set, the base is told
  // to make no view, so SetColorPicker finds the place free. Reduced previews are always asked
  // for, which the 1/2 zoom test relies on.
  AddDialogEx(AddFilter* filter, std::function<void(AddDialogEx&)> steps, bool picker = false)
      : FilterDialogEx(nullptr, 9002, filter, !picker, true), filter_(filter), steps_(std::move(steps)) {
    if (picker) {
      picker_ = new FColorPickerControl(this, Sample());
      SetColorPicker(picker_);
    }
    AttachLivePreview(filter);
  }
  void SetupWindow() override {
    FilterDialogEx::SetupWindow();
    Sample()->Refresh();
    SetLivePreview(false);
    steps_(*this);
  }
  void Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override {
    ++previews;
    // Fills the preview with the unfiltered visible region, already stepped for zooms below 16, so
    // AddRows does not need to know the zoom.
    CopyPreviewRect(source, visible, preview, zoom);
    bool failed = false;
    // AddRows takes a separate source in the destination's layout, so the unfiltered preview
    // pixels are copied out first, row padding included.
    std::vector<uint8_t> copy(preview->pixels, preview->pixels + (size_t)preview->rowBytes * preview->height);
    AddRows(preview, copy.data(), filter_->amount, -1, &failed);
  }
  void OnPreviewPrepared(Colorpctldef*, bool reallocated) override { reallocations += reallocated ? 1 : 0; }
  // The zoom slider moved to a position and let go, as the slider tells its parent.
  void ZoomTo(int position) {
    // The position is set before the message is sent, because EvZoomNotify reads it from the
    // slider and ignores the one in the message. SB_THUMBPOSITION is not the tracking code, so the
    // zoom does change.
    ZoomSlider()->SetPosition(position);
    ::SendMessageA(GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), (LPARAM)ZoomSlider()->GetHandle());
  }
  // Sends a press, one move to the halfway point and a release at the end. Coordinates travel as
  // signed 16-bit values, which lets a drag end outside the window at -3000.
  void Drag(POINT from, POINT to) {
    HWND h = Sample()->GetHandle();
    ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    ::SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((short)((from.x + to.x) / 2), (short)((from.y + to.y) / 2)));
    ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM((short)to.x, (short)to.y));
  }
  SIZE SampleWindow() {
    RECT r{};
    ::GetClientRect(Sample()->GetHandle(), &r);
    return SIZE{r.right, r.bottom};
  }
  AddFilter* filter_;
  std::function<void(AddDialogEx&)> steps_;
  FColorPickerControl* picker_ = nullptr;
  int previews = 0, reallocations = 0;
};

// A variable, so that a test can change the current layer between two dialogs; the host reads it
// through TestLayer.
LayerId gLayer = 7;
LayerId TestLayer() { return gLayer; }
bool NoFloating(EdRect*) { return false; }

class FilterDialogsEx : public FilterDialogs {
 protected:
  void SetUp() override {
    FilterDialogs::SetUp();
    RegisterFilterDialogClasses(::GetModuleHandleA(nullptr));
    static const SampleViewHost host = {TestLayer, NoFloating};
    SetSampleViewHost(&host);
    // The remembered view lasts for the whole program run. Without clearing it, a dialog on layer
    // 7 with an equal target size could open with the view an earlier test left.
    SampleViewMemory = SampleViewMemoryRecord{};
    gLayer = 7;
  }
  void TearDown() override {
    SetSampleViewHost(nullptr);
    FilterDialogs::TearDown();
  }
};

TEST_F(FilterDialogsEx, ZoomSliderHasSevenStepsNamedAsZooms) {
  // In slider order: zooms below 16 are written as fractions and 16 or more as factors.
  const char* const names[] = {"1/8", "1/4", "1/2", "x1", "x2", "x4", "x8"};
  for (int i = 0; i < 7; ++i) {
    char text[8];
    FilterStaticEx::ZoomText(i, text, sizeof text);
    EXPECT_STREQ(names[i], text);
  }
  Picture p(40, 30);
  AddFilter filter(&p.record, p.palette, p.backup.data());
  AddDialogEx d(&filter, [&](AddDialogEx& dlg) {
    int lo = -1, hi = -1;
    dlg.ZoomSlider()->GetRange(lo, hi);
    EXPECT_EQ(0, lo);
    EXPECT_EQ(6, hi);
    EXPECT_EQ(3, dlg.ZoomSlider()->GetPosition()) << "1:1 at first";
    // thumb tracking changes only the text
    dlg.ZoomSlider()->SetPosition(5);
    ::SendMessageA(dlg.GetHandle(), WM_HSCROLL, MAKEWPARAM(5, 5), (LPARAM)dlg.ZoomSlider()->GetHandle());
    // The slider already stands at 5, yet the sample keeps its zoom until a message other than
    // tracking arrives.
    EXPECT_EQ(16, dlg.Sample()->Zoom());
    dlg.ZoomTo(5);
    // Step 5 is 64 sixteenths, or 4 times.
    EXPECT_EQ(64, dlg.Sample()->Zoom());
    // The slider gives the keyboard focus straight back.
    HWND edit = ::GetDlgItem(dlg.GetHandle(), kAmountEdit);
    ::SetFocus(edit);
    ::SetFocus(dlg.ZoomSlider()->GetHandle());
    // Setting the focus on the slider sends it straight back to the edit, the window that had just
    // lost it.
    EXPECT_EQ(edit, ::GetFocus());
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, d.Execute());
}

TEST_F(FilterDialogsEx, ReducedPreviewStepsThroughTheVisibleRegion) {
  // Both sides are odd, so halving them shows which way the preview size is rounded.
  Picture p(101, 51);
  AddFilter filter(&p.record, p.palette, p.backup.data());
  AddDialogEx d(&filter, [&](AddDialogEx& dlg) {
    const SIZE w = dlg.SampleWindow();
    // The expectations below need the whole picture to fit in the window, at 1:1 and so also at
    // 1/2.
    ASSERT_GE(w.cx, 101);
    ASSERT_GE(w.cy, 51);
    dlg.ZoomTo(2);
    EXPECT_EQ(8, dlg.Sample()->Zoom());
    const FilterRect& v = dlg.Sample()->Visible();
    // The visible region is measured in source pixels, so it stays 101 wide although 51 are drawn.
    EXPECT_EQ(101, v.right - v.left);
    EXPECT_EQ(51, v.bottom - v.top);
    const Colorpctldef* preview = dlg.Sample()->PreviewPicture();
    // Rounded up, so the last odd column keeps a pixel: 101 / 2 gives 51 and 51 / 2 gives 26.
    EXPECT_EQ(51u, preview->width);
    EXPECT_EQ(26u, preview->height);
    // every second pixel of every second row, filtered
    EXPECT_EQ(std::min(255, p.backup[2 * p.record.rowBytes + 2 * 3] + 40), preview->pixels[preview->rowBytes + 3]);
    // centred: the picture fits at 1/2
    const RECT& shown = dlg.Sample()->DisplayRect();
    EXPECT_EQ((w.cx - 51) / 2, shown.left);
    // a drag on an axis where the picture fits moves nothing
    dlg.Drag(POINT{30, 20}, POINT{60, 40});
    EXPECT_EQ((w.cx - 51) / 2, dlg.Sample()->DisplayRect().left);
    EXPECT_EQ((w.cy - 26) / 2, dlg.Sample()->DisplayRect().top);
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, d.Execute());
}

TEST_F(FilterDialogsEx, DragsStopAtThePictureEdgesAndTheViewIsRemembered) {
  Picture p(900, 700);
  AddFilter filter(&p.record, p.palette, p.backup.data());
  RECT left{};
  AddDialogEx first(&filter, [&](AddDialogEx& dlg) {
    const SIZE w = dlg.SampleWindow();
    // Far more than the picture can move, so the display must stop with its top-left corner at the
    // window's.
    dlg.Drag(POINT{10, 10}, POINT{3000, 3000});
    EXPECT_EQ(0, dlg.Sample()->DisplayRect().left);
    EXPECT_EQ(0, dlg.Sample()->DisplayRect().top);
    EXPECT_EQ(0, dlg.Sample()->Visible().left);
    dlg.Drag(POINT{3000, 3000}, POINT{-3000, -3000});
    EXPECT_EQ(w.cx, dlg.Sample()->DisplayRect().right);
    EXPECT_EQ(w.cy, dlg.Sample()->DisplayRect().bottom);
    EXPECT_EQ(900, dlg.Sample()->Visible().right);
    const FilterRect before = dlg.Sample()->Visible();
    dlg.ZoomTo(4);  // x2, about the centre of what shows
    // The source column in the middle of the view should stay in the middle. At x2 it lies 2 *
    // centre from the display's left edge, which gives left = w / 2 - 2 * centre, limited to the
    // range from w - 1800 to 0. In a window 200 wide the view 700 to 900 has centre 800, so left
    // is 100 - 1600 = -1500.
    const LONG centre = before.left + (before.right - before.left) / 2;
    EXPECT_EQ(std::max<LONG>(w.cx - 1800, std::min<LONG>(0, w.cx / 2 - 2 * centre)), dlg.Sample()->DisplayRect().left);
    dlg.Drag(POINT{50, 50}, POINT{90, 60});
    // Kept for the second dialog, which must open at exactly this place.
    left = dlg.Sample()->DisplayRect();
    // what shows is the filter of the source under it
    const FilterRect& v = dlg.Sample()->Visible();
    // Above 1:1 the preview is computed at source size, so its first pixel is the filtered
    // top-left pixel of the visible region.
    EXPECT_EQ(std::min(255, p.backup[(size_t)v.top * p.record.rowBytes + (size_t)v.left * 3] + 40),
              dlg.Sample()->PreviewPicture()->pixels[0]);
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, first.Execute());
  // Read after Execute has returned: closing the dialog has left its x2 zoom for the next one.
  EXPECT_EQ(32, SampleViewMemory.zoom);

  AddDialogEx same(&filter, [&](AddDialogEx& dlg) {
    // Layer and target size are those of the first dialog, so the remembered view is taken up.
    EXPECT_EQ(1, dlg.Sample()->RestoreMode());
    EXPECT_EQ(32, dlg.Sample()->Zoom());
    // The slider looks up the sample's zoom of 32 in the step table during its set-up.
    EXPECT_EQ(4, dlg.ZoomSlider()->GetPosition());
    EXPECT_EQ(left.left, dlg.Sample()->DisplayRect().left);
    EXPECT_EQ(left.top, dlg.Sample()->DisplayRect().top);
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, same.Execute());

  gLayer = 8;  // another layer: 1:1, centred
  AddDialogEx other(&filter, [&](AddDialogEx& dlg) {
    EXPECT_EQ(0, dlg.Sample()->RestoreMode());
    EXPECT_EQ(16, dlg.Sample()->Zoom());
    const SIZE w = dlg.SampleWindow();
    // Negative when the window is narrower than the picture: a width of 200 gives -350, cutting
    // off the same amount on both sides.
    EXPECT_EQ((w.cx - 900) / 2, dlg.Sample()->DisplayRect().left);
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, other.Execute());
}

TEST_F(FilterDialogsEx, OpensAtTheFirstSelectedPixelWhenNoneShows) {
  Picture p(900, 700);
  p.record.maskRowBytes = 900;
  p.mask.assign((size_t)900 * 700, 0);
  // The pixel at (820, 650) comes first in row order, although the one at (10, 690) lies further
  // left. Finding the leftmost pixel instead would open at another place.
  p.mask[(size_t)650 * 900 + 820] = 255;
  p.mask[(size_t)690 * 900 + 10] = 255;
  p.record.mask = p.mask.data();
  p.record.flags |= 0x1000 | 0x200;
  AddFilter filter(&p.record, p.palette, p.backup.data());
  AddDialogEx d(&filter, [&](AddDialogEx& dlg) {
    const SIZE w = dlg.SampleWindow();
    const RECT& r = dlg.Sample()->DisplayRect();
    // (820, 650) to the top-left corner as far as the clamping lets it
    EXPECT_EQ(std::max<LONG>(-820, w.cx - 900), r.left);
    EXPECT_EQ(std::max<LONG>(-650, w.cy - 700), r.top);
    ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, d.Execute());
}

TEST_F(FilterDialogsEx, PickerTakesPointsInsideThePictureAndTheWindowOnly) {
  Picture p(60, 40);
  AddFilter filter(&p.record, p.palette, p.backup.data());
  // The last argument asks for the picker variant, which takes the place of the plain unfiltered
  // view.
  AddDialogEx d(
      &filter,
      [&](AddDialogEx& dlg) {
        ASSERT_EQ(dlg.picker_, dlg.Origin());
        EXPECT_FALSE(dlg.SetColorPicker(dlg.picker_)) << "a second unfiltered view is refused";
        dlg.ZoomTo(4);  // x2: 120 x 80 in the picker
        HWND h = dlg.picker_->GetHandle();
        const RECT& r = dlg.picker_->DisplayRect();
        ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 21, r.top + 9));
        // Starts from values no picked point can have, so a GetPoint that wrote nothing would be
        // noticed.
        int32_t point[2] = {-1, -1};
        dlg.picker_->GetPoint(point);
        // The click is 21 and 9 pixels into the picture at x2, and halving rounds down to column
        // 10 and row 4.
        EXPECT_EQ(10, point[0]);
        EXPECT_EQ(4, point[1]);
        ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left - 2 >= 0 ? r.left - 2 : 0, r.top + 1));
        dlg.picker_->GetPoint(point);
        EXPECT_EQ(10, point[0]) << "outside the picture: ignored";
        ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
      },
      true);
  EXPECT_EQ(IDCANCEL, d.Execute());
}

TEST_F(FilterDialogsEx, ScreenshotAndLivePreviewOffRestores) {
  Picture p(400, 300);
  for (uint32_t y = 0; y < 300; ++y)
    for (uint32_t x = 0; x < 400; ++x) {
      // A smooth gradient gives the screenshots many colours and makes the brightness at the
      // centre predictable.
      uint8_t* px = p.pixels.data() + (size_t)y * p.record.rowBytes + x * 3;
      px[0] = (uint8_t)(x / 2), px[1] = (uint8_t)(y / 2), px[2] = (uint8_t)((x + y) / 4);
    }
  // The backup taken by the constructor still holds the old pattern. The filter and the sample
  // read the backup, so it has to be taken again.
  p.backup = p.pixels;
  AddFilter filter(&p.record, p.palette, p.backup.data());
  filter.amount = 90;
  AddDialogEx d(&filter, [&](AddDialogEx& dlg) {
    ::SendDlgItemMessageA(dlg.GetHandle(), kFilterLivePreviewId, BM_CLICK, 0, 0);
    EXPECT_NE(p.backup, p.pixels);
    ::SendDlgItemMessageA(dlg.GetHandle(), kFilterLivePreviewId, BM_CLICK, 0, 0);
    EXPECT_EQ(p.backup, p.pixels);
    dlg.ZoomTo(2);
    // The screenshot waits for the modal loop, when the sample and the unfiltered view are on the
    // screen.
    Later(dlg.GetHandle(), [&dlg] {
      ::RedrawWindow(dlg.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      const driver::Shot shot = driver::Shot::OfWindow(dlg.GetHandle());
      shot.Save("filter-dialog-ex");
      HWND sample = dlg.Sample()->GetHandle(), origin = dlg.Origin()->GetHandle();
      const RECT s = driver::RectInShot(dlg.GetHandle(), sample), o = driver::RectInShot(dlg.GetHandle(), origin);
      EXPECT_GT(shot.CountColours(s), 50u);
      EXPECT_GT(shot.CountColours(o), 50u);
      // the filtered sample is brighter than the unfiltered view beside it
      const COLORREF a = shot.Pixel((s.left + s.right) / 2, (s.top + s.bottom) / 2);
      const COLORREF b = shot.Pixel((o.left + o.right) / 2, (o.top + o.bottom) / 2);
      // Adding 90 to three channels makes the sum 270 larger where nothing clamps, as near the
      // picture's centre. The margin of 150 allows for small differences in what the two views
      // show there.
      EXPECT_GT(GetRValue(a) + GetGValue(a) + GetBValue(a), GetRValue(b) + GetGValue(b) + GetBValue(b) + 150);
      ::PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
    });
  });
  EXPECT_EQ(IDCANCEL, d.Execute());
}

}  // namespace
