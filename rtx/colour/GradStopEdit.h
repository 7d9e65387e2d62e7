// Editing a gradation's stops: the one set of operations every editor of a gradation uses.
// Positions are percent 0..100 and rise strictly with the stop index; the first and the
// last stop can be recoloured but never moved or removed; at most ten stops; the
// logarithmic bit survives every operation.
#pragma once
#include <cstdint>

#include "rtx/raster/FillEngine.h"

constexpr uint32_t kGradationStopCountMask = 0xFF;
constexpr uint32_t kGradationLogarithmic = 0x8000;
constexpr int kGradationMaxStops = 10;
// FindStop's answer when a stop sits exactly at the position.
constexpr uint32_t kStopFound = 0x80000000u;

class GradStopEdit {
 public:
  void Bind(GradationDef* gradation);
  int Count() const { return count_; }
  GradationDef* Gradation() const { return gradation_; }

  // The stop at exactly position, with kStopFound; else the last stop below it (0 when
  // none is), after which a new stop would go.
  uint32_t FindStop(int position) const;
  // A stop at position recoloured, or a new one there; false at ten stops.
  bool InsertStop(int position, uint32_t colour);
  bool SetStopColor(int position, uint32_t colour);
  // False for no stop there, and for the first and the last stop.
  bool RemoveStop(int position);
  // Two stops, at 0 and 100, in the current picture's background colour.
  void Reset();
  // Inner stops spread evenly between the first and the last (three stops or more).
  void SpaceEvenly();

 private:
  void SetCount(int count);
  GradationDef* gradation_ = nullptr;
  int count_ = 0;
};
