/*
 * Checks the surround colour for two settings bytes with the active flag on and off, then puts
 * 0x04 back.
 */
#include "rtx/document/PictureSurround.h"

#include <gtest/gtest.h>

#include "rtx/core/FrameworkSettings.h"

namespace {

TEST(PictureSurround, SchemeAndActivity) {
  SetSurroundColor(0x04);
  EXPECT_EQ(RGB(0, 0, 0), PictureSurroundColour(true));
  SetSurroundColor(0x0C);  // grey wins over black
  EXPECT_EQ(RGB(150, 150, 150), PictureSurroundColour(true));
  EXPECT_EQ(RGB(0x33, 0x33, 0x33), PictureSurroundColour(false));
  SetSurroundColor(0x04);
}

}  // namespace
