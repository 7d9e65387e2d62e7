/*
 * Checks one watch through its life on a real temporary folder: first report, silence, new file,
 * rename, end.
 */
#include "phx/core/base/FolderWatch.h"

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"

namespace {
// Tries every 20 ms, up to 250 times for 5000 ms, since the notification may come some time after
// the change.
bool PollFor(FolderWatch& w, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (w.Poll()) return true;
    Sleep(20);
  }
  return false;
}
}  // namespace

TEST(FolderWatch, ReportsOnceAtStartThenOnlyAfterAChange) {
  suitetest::TempFolder dir("表");
  FolderWatch watch;
  EXPECT_FALSE(watch.Poll());  // no watch
  watch.Watch(dir.Path().c_str());
  ASSERT_TRUE(watch.IsWatching());
  EXPECT_TRUE(watch.Poll());
  EXPECT_FALSE(watch.Poll());
  // Gives a late notification time to show, so the silence is not just a quick poll.
  Sleep(100);
  EXPECT_FALSE(watch.Poll());

  suitetest::WriteAll(dir.File("新しい写真.jpg"), "x", 1);
  EXPECT_TRUE(PollFor(watch));
  // Renaming is noticed too.
  while (watch.Poll()) Sleep(50);
  MoveFileA(dir.File("新しい写真.jpg").c_str(), dir.File("ソ.jpg").c_str());
  EXPECT_TRUE(PollFor(watch));

  watch.Watch(nullptr);
  EXPECT_FALSE(watch.IsWatching());
  EXPECT_FALSE(watch.Poll());
}
