// The order in which a GIF's rows are stored: top to bottom, or the four interlace passes
// (every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1); a pass
// whose start lies at or beyond the height has no rows.
#pragma once
#include <cstdint>

namespace gif {

class InterlaceOrder {
 public:
  InterlaceOrder(int32_t height, bool interlaced) : height_(height), interlaced_(interlaced) {}

  // The picture row of the next stored row.
  int32_t Next() {
    if (!interlaced_) return row_++;
    static const int32_t kStart[4] = {0, 4, 2, 1};
    static const int32_t kStep[4] = {8, 8, 4, 2};
    while (pass_ < 4) {
      if (!started_) {
        row_ = kStart[pass_];
        started_ = true;
      } else {
        row_ += kStep[pass_];
      }
      if (row_ < height_) return row_;
      ++pass_;
      started_ = false;
    }
    return height_ - 1;  // more rows asked for than there are
  }

 private:
  int32_t height_;
  bool interlaced_;
  int32_t pass_ = 0;
  int32_t row_ = 0;
  bool started_ = false;
};

}  // namespace gif
