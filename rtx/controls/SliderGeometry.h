// The arithmetic of the sliders, kept apart from their windows: snapping, the span of a
// range, and where a value puts the thumb along the track and back.
#pragma once
#include <cstdint>

// max - min (either order); 1 for an empty range.
int32_t SliderSpan(int32_t minimum, int32_t maximum);
// Clamped to the range, then to the nearest tick when snapping with a step of 1 or more
// (a smaller step has no ticks to snap to). The snapped value is not clamped again.
int32_t SnapSliderValue(int32_t value, int32_t minimum, int32_t maximum, int32_t step, bool snap);
// Offset of the thumb along a track of `travel` pixels (track length less the thumb); the
// value is clamped into the range first, so a position left outside by a new range is
// laid out at the nearer end.
int32_t SliderThumbOffset(int32_t value, int32_t minimum, int32_t maximum, int32_t travel);
// The value under a point of a horizontal slider (x in client pixels, half the thumb
// width h), at most the maximum.
int32_t HSliderPointValue(int32_t x, int32_t half, int32_t minimum, int32_t maximum, int32_t travel);
// The value under a point of a vertical slider (the value grows downwards).
int32_t VSliderPointValue(int32_t y, int32_t half, int32_t minimum, int32_t maximum, int32_t travel);
