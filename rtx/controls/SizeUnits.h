// Sizes of the size dialogs: kept in sixteenths of a pixel (16 is one pixel), shown in
// hundredths of dots, centimetres, inches or percent. SizeUnitBlock is the logic behind a
// width edit, a height edit and a unit list that the new-image, resize, canvas-size, grid
// and library-size dialogs embed.
#pragma once
#include <windows.h>

#include <cstdint>

class RFixNumEdit;

enum SizeUnit : int32_t { kUnitDots = 0, kUnitCentimetres = 1, kUnitInches = 2, kUnitPercent = 3 };

// 1 to 9999 pixels.
constexpr int32_t kMinSixteenths = 16;
constexpr int32_t kMaxSixteenths = 159984;

// reference: the resolution in pixels per inch, or for percent the starting size in
// sixteenths. A reference of 0 or less converts to 0 (no scale to measure by).
int32_t ToUnit(int32_t sixteenths, int32_t unit, int32_t reference);
int32_t FromUnit(int32_t shown, int32_t unit, int32_t reference);
// The other side of a pair kept in its starting proportions, rounded; 0 without a start.
int32_t ProportionalSide(int32_t startThis, int32_t startOther, int32_t other);
// The whole percentage of the starting size, rounded; 0 without a start.
int32_t SizePercent(int32_t size, int32_t start);

struct SizeUnitBlock {
  RFixNumEdit* widthEdit = nullptr;
  RFixNumEdit* heightEdit = nullptr;
  HWND unitList = nullptr;
  int32_t updating = 0;
  uint8_t linkMode = 0;  // 0 independent, 1 starting proportions, 2 equal
  int32_t unit = kUnitDots;
  int32_t lastUnit = kUnitInches;  // kUnitPercent when percent is offered
  int32_t startWidth = 0;
  int32_t startHeight = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t resolutionX = 72;
  int32_t resolutionY = 72;

  void Reset();
  void Init();
  void UpdateUnits();
  void ShowValues();
  void SetSize(int32_t w, int32_t h);
  void ShowPercentPair(int32_t a, int32_t b);
  void OnWidthEdited();
  void OnHeightEdited();
  int32_t WidthPercent() const { return SizePercent(width, startWidth); }
  int32_t HeightPercent() const { return SizePercent(height, startHeight); }

 private:
  int32_t ReferenceX() const { return unit == kUnitPercent ? startWidth : resolutionX; }
  int32_t ReferenceY() const { return unit == kUnitPercent ? startHeight : resolutionY; }
  void Edited(bool widthSide);
};
