// The dialogs of the lens, spiral, tiles, overlap and path blurs driven through their
// messages: enabling, the values they keep, and the angle picked on the sample.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "rtx/filters/deform/Distortion.h"
#include "rtx/filters/deform/PathBlurs.h"
#include "rtx/filters/deform/Spiral.h"
#include "rtx/filters/deform/TilesOverlap.h"
#include "rtx/filters/dialogs/FilterDialogSteps.h"

namespace {

using namespace filterdialogtest;
using DeformDialogs = DialogTest;

// A left drag on the picker from inside its picture to a point, in its client pixels.
void DragOnPicker(HWND dialog, POINT from, POINT to) {
  // Each message is sent, not posted, so the dialog has handled it before the caller looks at the
  // filter.
  HWND picker = ::GetDlgItem(dialog, 4503);
  ::SendMessageA(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  ::SendMessageA(picker, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageA(picker, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

POINT PickerCentre(HWND dialog) {
  // A client rectangle starts at 0, 0, so half of right and bottom is its middle.
  RECT r{};
  ::GetClientRect(::GetDlgItem(dialog, 4503), &r);
  return POINT{r.right / 2, r.bottom / 2};
}

TEST_F(DeformDialogs, TheCrossBlurAngleFollowsTheDragAndTheEdit) {
  Picture p(80, 80, 24);
  CrossBlur f(&p.record, p.palette, p.backup.data());
  const int32_t r = RunWith(f, [&](HWND d) {
    const POINT c = PickerCentre(d);
    EXPECT_EQ("0", Text(d, 4261));
    // Angles run clockwise on the screen from the right, 16 units a degree, while the edit shows
    // them counterclockwise. Straight up is 270 * 16 = 4320, shown as 360 - 270 = 90; straight
    // down is 90 * 16 = 1440, shown as 270.
    DragOnPicker(d, POINT{c.x, c.y - 5}, POINT{c.x, c.y - 20});
    EXPECT_EQ(4320, f.angle) << "straight up";
    EXPECT_EQ("90", Text(d, 4261));
    DragOnPicker(d, POINT{c.x, c.y + 5}, POINT{c.x, c.y + 20});
    EXPECT_EQ(1440, f.angle) << "straight down";
    EXPECT_EQ("270", Text(d, 4261));
    // Typing goes the other way: 90 gives (360 - 90) * 16 = 4320 again.
    Type(d, 4261, "90");
    EXPECT_EQ(4320, f.angle);
    Type(d, 4252, "5");
    EXPECT_EQ(5, f.radius);
    StepSlider(d, 4259, VK_RIGHT);
    EXPECT_EQ(1, f.smoothness);
    ::RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    driver::Shot::OfWindow(d).Save("cross-blur-dialog");
    Ok(d);
  });
  EXPECT_EQ(1, r);
  // A second filter object, with no dialog run on it, shows that the accepted values outlive the
  // first one.
  CrossBlur again(&p.record, p.palette, p.backup.data());
  EXPECT_EQ(4320, again.angle) << "kept for the run";
  EXPECT_EQ(5, again.radius);
}

TEST_F(DeformDialogs, TheDeformationBlurPicksItsCentreOnlyWithADistance) {
  Picture p(80, 80, 24);
  SpBlur f(&p.record, p.palette, p.backup.data());
  const int32_t r = RunWith(f, [&](HWND d) {
    EXPECT_TRUE(Checked(d, 3203));
    EXPECT_FALSE(Enabled(d, 3206)) << "the angle belongs to the move blur";
    const POINT c = PickerCentre(d);
    // Both points are the same, so this is a plain click, 20 pixels left of and above the centre.
    // It is repeated below with distance 30, where it must move both coordinates under 50.
    DragOnPicker(d, POINT{c.x - 20, c.y - 20}, POINT{c.x - 20, c.y - 20});
    EXPECT_EQ(50, f.centreX) << "distance 0: the click changes nothing";
    Type(d, 3201, "30");
    EXPECT_EQ(30, f.distance);
    DragOnPicker(d, POINT{c.x - 20, c.y - 20}, POINT{c.x - 20, c.y - 20});
    EXPECT_LT(f.centreX, 50);
    EXPECT_LT(f.centreY, 50);
    // This button selects kind 2, the only one here that makes the angle edit usable.
    Click(d, 3205);
    EXPECT_EQ(2, f.kind);
    EXPECT_TRUE(Enabled(d, 3206));
    Ok(d);
  });
  EXPECT_EQ(1, r);
  SpBlur again(&p.record, p.palette, p.backup.data());
  EXPECT_EQ(2, again.kind);
  EXPECT_EQ(30, again.distance);
}

TEST_F(DeformDialogs, LensSpiralTilesAndOverlapDialogsKeepTheirValues) {
  Picture p(80, 60, 24);
  Lens lens(&p.record, p.palette, p.backup.data());
  int32_t r = RunWith(lens, [&](HWND d) {
    EXPECT_EQ("10", Text(d, 2031));
    // 2039 and 2046 lie in the run of controls that follows the multiple box 2037, so one click
    // there must enable both.
    EXPECT_FALSE(Enabled(d, 2039));
    Click(d, 2037);
    EXPECT_TRUE(Enabled(d, 2039));
    EXPECT_TRUE(Enabled(d, 2046));
    // The box starts clear, so a single click leaves it set, and LensCutEdges is expected to hold
    // 1 after OK.
    Click(d, 2035);
    Type(d, 2031, "40");
    EXPECT_EQ(40, lens.strength);
    Ok(d);
  });
  EXPECT_EQ(1, r);
  // Lens::RunDialog writes these settings only after IDOK, so they are looked at once the dialog
  // has ended.
  EXPECT_EQ(40, LensStrength.Get());
  EXPECT_EQ(1, LensCutEdges.Get());

  Spiral spiral(&p.record, p.palette, p.backup.data());
  r = RunWith(spiral, [&](HWND d) {
    EXPECT_EQ("0", Text(d, 2072));
    Type(d, 2072, "-90");
    EXPECT_EQ(-90, spiral.angle);
    Ok(d);
  });
  EXPECT_EQ(1, r);

  // A fixed colour stands in for the user's choice, so that the click on 2096 gives a known joint
  // colour.
  SetJointColourChooser([](HWND, uint32_t) -> int64_t { return 0x112233; });
  TileJoint.Set(0);  // a joint width of 0 from an old settings file comes up as 1
  Tiles tiles(&p.record, p.palette, p.backup.data());
  r = RunWith(tiles, [&](HWND d) {
    EXPECT_EQ("1", Text(d, 2093));
    EXPECT_FALSE(Checked(d, 2099));
    Click(d, 2096);
    EXPECT_EQ(0x112233, tiles.jointColour);
    Click(d, 2099);
    Click(d, 2100);
    Type(d, 2093, "7");
    Ok(d);
  });
  // The chooser is set by a free function and would outlast this filter, so it is taken out again.
  SetJointColourChooser(nullptr);
  EXPECT_EQ(1, r);
  // The width stays in the low bits and the two boxes add the top two: 0x8000 + 0x4000 + 7 =
  // 0xC007.
  EXPECT_EQ(0xC007, TileJoint.Get()) << "7 with shifting and raising";

  Overlap overlap(&p.record, p.palette, p.backup.data());
  r = RunWith(overlap, [&](HWND d) {
    EXPECT_EQ("5", Text(d, 3141));
    Type(d, 3141, "12");
    Ok(d);
  });
  EXPECT_EQ(2, r) << "the layer's transparency follows the mask";
  EXPECT_EQ(12, overlap.horizontal);
}

// The overlap dialog's Help reads as the filters' do, and no access key serves two of its
// controls ("左右" takes X).
TEST_F(DeformDialogs, TheOverlapDialogsAccessKeysAreItsOwn) {
  Picture p(16, 16, 24);
  Overlap overlap(&p.record, p.palette, p.backup.data());
  std::vector<std::string> texts;
  // The walk takes the dialog's direct children in their window order. The cancel is posted, so it
  // is handled only after this callback has gone through its remaining steps.
  RunWith(overlap, [&](HWND d) {
    for (HWND c = ::GetWindow(d, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      char text[64] = "";
      ::GetWindowTextA(c, text, sizeof text);
      texts.push_back(text);
    }
    EXPECT_EQ("ﾍﾙﾌﾟ(&H)", Text(d, 9));
    ::PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  std::map<char, std::string> keys;
  for (const std::string& t : texts) {
    const size_t amp = t.find('&');
    // Texts without a marked letter, or with the mark at their very end, have no access key to
    // compare.
    if (amp == std::string::npos || amp + 1 >= t.size()) continue;
    // Upper case makes &h and &H the same key. The cast keeps bytes above 127 from reaching
    // toupper as negative numbers.
    const char key = (char)::toupper((unsigned char)t[amp + 1]);
    // emplace refuses a key that is already there, and the message then names both texts that
    // claim it.
    EXPECT_TRUE(keys.emplace(key, t).second) << t << " and " << keys[key];
  }
  EXPECT_EQ(3u, keys.size()) << "左右, 上下 and Help";
}

}  // namespace
