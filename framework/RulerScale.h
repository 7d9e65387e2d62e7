// The numbers behind the pane rulers: readable tick steps at any zoom, conversion between
// pane pixels and ruler values, and the labels of the major ticks.
//
// Values are in picture dots for unit 0 and in thousandths of a centimetre or an inch for
// units 1 and 2. Zoom is in sixteenths (16 = 100 %); resolution in dots per inch.
#pragma once
#include <string>

enum RulerUnit { kRulerDots = 0, kRulerCentimetres = 1, kRulerInches = 2 };

struct RulerSteps {
  int minor = 0;       // value between minor ticks
  int perMajor = 0;    // minor steps per major step (4 or 5)
  int Major() const { return minor * perMajor; }
};

// The smallest distance in ruler values that keeps ticks about 8 screen pixels apart.
int SmallestTickDistance(int zoom, int unit, int resolution);

// The 1-2-5 style minor step for a smallest distance d.
RulerSteps ChooseRulerSteps(int d);

long long PaneToRulerValue(long long a, int zoom, int unit, int resolution);
long long RulerValueToPane(long long v, int zoom, int unit, int resolution);

// The text written at a major tick.
std::string RulerLabel(long long value, int unit, int major);

// The unit names shown in the ruler's unit box.
const char* RulerUnitName(int unit);
