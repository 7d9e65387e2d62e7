// A slider and a numeric edit linked from either side: the slider follows the edit's range
// and value, and whichever goes first is forgotten by the other.
#include "rtx/controls/RSlider.h"

#include <gtest/gtest.h>

#include "framework/RNumEdit.h"

namespace {

TEST(SliderLink, LinkedFromEitherSideAndForgotten) {
  for (bool fromSlider : {true, false}) {
    RSlider* slider = new RSlider(nullptr, 56, 10, 50, 150, 24);
    RNumEdit* edit = new RNumEdit(nullptr, 55, 10, 10, 60, 20);
    if (fromSlider) {
      slider->AttachNumEdit(edit);
    } else {
      edit->AttachSlider(slider);
    }
    EXPECT_EQ(edit, slider->GetNumEdit()) << fromSlider;
    EXPECT_EQ(slider, edit->GetSlider()) << fromSlider;
    edit->SetRange(0, 200);
    EXPECT_EQ(200, slider->GetMaximum()) << fromSlider;
    edit->SetValue(77);
    EXPECT_EQ(77, slider->GetPosition()) << fromSlider;
    if (fromSlider) {
      delete edit;
      EXPECT_EQ(nullptr, slider->GetNumEdit());
      delete slider;
    } else {
      delete slider;
      EXPECT_EQ(nullptr, edit->GetSlider());
      delete edit;
    }
  }
}

}  // namespace
