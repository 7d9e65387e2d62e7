#include "rtx/core/base/RDataId.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/classlib/TXOwl.h"

namespace {

TEST(DataIds, NewObjectsCountUpAndStoredIdsAreKept) {
  RDataIdArray ids;
  RDataId a, b;
  EXPECT_EQ(a.Id(), 1u);
  EXPECT_EQ(b.Id(), 2u);
  RDataId stored(5);
  EXPECT_EQ(stored.Id(), 5u);
  RDataId low(1);  // below the counter: kept, the counter stays
  EXPECT_EQ(low.Id(), 1u);
  EXPECT_EQ(FindDataById(5), &stored);
  EXPECT_EQ(FindDataById(1), &a);  // the first registered of two with one id
  EXPECT_EQ(FindDataById(4), nullptr);
}

// Objects read back from a file keep their ids; new objects made afterwards must not
// take one of them.
TEST(DataIds, StoredIdsRaiseTheCounterPastThem) {
  RDataIdArray ids;
  RDataId first;
  RDataId loaded7(7), loaded3(3);
  RDataId fresh;
  EXPECT_EQ(fresh.Id(), 8u);
  EXPECT_EQ(FindDataById(8), &fresh);
  EXPECT_EQ(ids.NextId(), 9u);
}

TEST(DataIds, UnregisterAndFind) {
  RDataIdArray ids;
  auto a = std::make_unique<RDataId>();
  RDataId b;
  auto c = std::make_unique<RDataId>();
  a.reset();
  EXPECT_EQ(FindDataById(1), nullptr);
  EXPECT_EQ(FindDataById(2), &b);
  c.reset();
  EXPECT_EQ(FindDataById(3), nullptr);
  RDataId d;
  EXPECT_EQ(d.Id(), 4u);  // ids are not given twice
}

TEST(DataIds, OneRegistryAndExhaustion) {
  EXPECT_EQ(FindDataById(1), nullptr);
  EXPECT_THROW(RDataId orphan, TXOwl);
  {
    RDataIdArray ids;
    EXPECT_EQ(RDataIdArray::Current(), &ids);
    try {
      RDataIdArray second;
      FAIL() << "a second registry was made";
    } catch (const TXOwl& x) {
      EXPECT_EQ(x.GetResId(), 0x7FFFu);
    }
    EXPECT_EQ(RDataIdArray::Current(), &ids);
    RDataId last(0xFFFFFFFEu);
    EXPECT_THROW(RDataId none, TXOwl);  // the counter has reached -1
  }
  EXPECT_EQ(RDataIdArray::Current(), nullptr);
}

TEST(DataIds, ObjectsOutlivingTheRegistryLeaveQuietly) {
  RDataId* kept = nullptr;
  {
    RDataIdArray ids;
    kept = new RDataId;
  }
  RDataIdArray next;
  RDataId fresh;
  delete kept;  // must not unlink from the new registry
  EXPECT_EQ(FindDataById(fresh.Id()), &fresh);
}

}  // namespace
