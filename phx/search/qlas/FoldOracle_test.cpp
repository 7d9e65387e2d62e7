// Compares the single-character folds of width, case and kana with a table that Python's
// unicodedata produced at build time, independently of the library's own tables.
#include <gtest/gtest.h>

#include "phx/search/qlas/QlasTestSupport.h"

namespace {

struct OracleRow {
  uint32_t flags;
  uint32_t source;
  uint32_t folded;
};

const OracleRow kOracle[] = {
#include "FoldOracle.inc"
};

TEST(FoldOracle, SingleCharactersFoldAsUnicodeSays) {
  ASSERT_GT(sizeof(kOracle) / sizeof(kOracle[0]), 600u);
  int32_t failures = 0;
  for (const OracleRow& row : kOracle) {
    const Folded f = FoldText(row.flags, std::wstring(1, wchar_t(row.source)));
    const std::wstring expected(1, wchar_t(row.folded));
    if (f.text != expected && ++failures < 20)
      ADD_FAILURE() << std::hex << "U+" << row.source << " under 0x" << row.flags << " gave U+"
                    << (f.text.empty() ? 0u : uint32_t(f.text[0])) << ", expected U+" << row.folded;
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
