/*
 * Checks, through the filter table, which ids give a filter object and which give null once the
 * built-in sets are registered.
 */
#include "rtx/filters/FilterFactory.h"

#include <gtest/gtest.h>

#include "rtx/filters/effects/FilterTable.h"

namespace {

TEST(FilterFactory, MakesTheFiltersWithoutDialogAndNothingForUnbuiltIds) {
  RegisterBuiltInFilters();
  RegisterBuiltInFilters();  // a second call changes nothing
  Colorpctldef p{};
  // The record is all zeros and the backup null, so making these filters must not need pixels.
  for (int32_t index : {10, 27, 33, 36, 44, 56, 57}) {
    FilterClass* f = CreateFilter(index, &p, nullptr, nullptr);
    ASSERT_NE(f, nullptr) << index;
    EXPECT_EQ(f->maskAfterApply, 1);
    EXPECT_EQ(RunFilterDialog(f, nullptr), index >= 56 ? 2 : 1);
    DeleteFilter(f);
  }
  // the 3-D text filter is made without loading anything
  FilterClass* text3d = CreateFilter(45, &p, nullptr, nullptr);
  EXPECT_NE(text3d, nullptr);
  DeleteFilter(text3d);
  EXPECT_EQ(CreateFilter(58, &p, nullptr, nullptr), nullptr);  // no plug-in host
}

TEST(FilterFactory, EveryRowOfTheTableIsMadeBySomeSet) {
  // Registers again, so the test does not depend on the one above having run.
  RegisterBuiltInFilters();
  for (int32_t index = 0; index < kBuiltInFilterCount; ++index) EXPECT_TRUE(FilterIsBuilt(index)) << index;
}

}  // namespace
