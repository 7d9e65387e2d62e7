/*
 * Clamps and snaps slider values and converts them to thumb positions and back in integer
 * arithmetic. SliderSpan supplies the length of the range to both directions and turns an empty
 * range into 1, so SliderThumbOffset can divide by it.
 */
#include "rtx/controls/SliderGeometry.h"

int32_t SliderSpan(int32_t minimum, int32_t maximum) {
  const int64_t span = minimum > maximum ? int64_t(minimum) - maximum : int64_t(maximum) - minimum;
  return span == 0 ? 1 : int32_t(span);
}

int32_t SnapSliderValue(int32_t value, int32_t minimum, int32_t maximum, int32_t step, bool snap) {
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  if (!snap || step < 1) return value;
  // Ticks count from the minimum, and halfway rounds up: from 1 by 4, value 7 gives (6 + 2) / 4 =
  // 2 steps, so 9.
  return int32_t(minimum + int64_t(step) * ((int64_t(value) - minimum + step / 2) / step));
}

int32_t SliderThumbOffset(int32_t value, int32_t minimum, int32_t maximum, int32_t travel) {
  if (value > maximum) value = maximum;
  if (value < minimum) value = minimum;
  if (travel < 0) travel = 0;
  return int32_t((int64_t(value) - minimum) * travel / SliderSpan(minimum, maximum));
}

int32_t HSliderPointValue(int32_t x, int32_t half, int32_t minimum, int32_t maximum, int32_t travel) {
  if (travel <= 0) return minimum;
  const int64_t span = SliderSpan(minimum, maximum);
  // Truncating division, as the arithmetic of the position has always been.
  const int64_t v = minimum + (span * (int64_t(x) - half) + travel / 2 - 1) / travel;
  // The lower end is not limited here: a point left of half the thumb can give less than the
  // minimum.
  return int32_t(v > maximum ? maximum : v);
}

int32_t VSliderPointValue(int32_t y, int32_t half, int32_t minimum, int32_t maximum, int32_t travel) {
  if (travel <= 0) return minimum;
  const int64_t span = SliderSpan(minimum, maximum);
  return int32_t(minimum + (int64_t(y) - half) * span / travel);
}
