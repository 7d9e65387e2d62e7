// The album build's number field: emptying does nothing; the commit reads the whole text.
#include <gtest/gtest.h>

#include <vector>

#include "framework/NumEditCoreFake.h"

namespace {

TEST(NumEditCore, AlbumEmptyDoesNothingAndReadsFourDigits) {
  FakeField f;
  f.core.SetValue(30);
  f.Type("");
  EXPECT_FALSE(f.core.TimerRunning());
  f.Type("123456");
  f.Advance(900);
  EXPECT_FALSE(f.core.Clamping());
  // The commit reads the whole text; only the change check looks at four characters.
  EXPECT_EQ(std::vector<int>{123456}, f.announced);
}

}  // namespace
