// Where a picture goes on the printed page, apart from the printer: the printable rectangle
// inside the margins, the size at the picture's resolution or fitted to the paper in steps
// of 0.1 %, the centred destination with its clip, and the row and pixel mapping of the
// bands a large picture is sent in.
#pragma once
#include <cstdint>

// A picture's page settings, kept with the picture and stored in its file (64 bytes).
#pragma pack(push, 1)
struct PageSettings {
  int16_t orientation;   // 1 portrait, 2 landscape
  int16_t paperSize;     // the driver's paper code (9 = A4)
  int16_t paperWidth;    // tenths of a millimetre
  int16_t paperLength;
  int32_t marginLeft;    // hundredths of a millimetre
  int32_t marginRight;
  int32_t marginTop;
  int32_t marginBottom;
  uint8_t reserved[40];
};
#pragma pack(pop)
static_assert(sizeof(PageSettings) == 64, "PageSettings is stored as 64 bytes");

struct PrintRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const PrintRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// What the printer's context reports (device units).
struct PrinterMetrics {
  int32_t offsetX, offsetY;      // physical offsets
  int32_t physicalW, physicalH;  // physical paper
  int32_t pageW, pageH;          // printable page (HORZRES, VERTRES)
  int32_t dpiX, dpiY;
};

// A margin in hundredths of a millimetre in device units, rounded.
int32_t MarginToDevice(int32_t margin100mm, int32_t dpi);
// The printable rectangle in page coordinates; a margin inside the unprintable border
// gives an inset of 0.
PrintRect PrintableRect(const PrinterMetrics& m, int32_t marginLeft, int32_t marginRight,
                        int32_t marginTop, int32_t marginBottom);

struct PrintSize {
  int32_t width = 0;
  int32_t height = 0;
  bool ok = false;  // false: nothing can be printed (reported as a printing error)
};
// Fitted to the rectangle: grown in 0.1 % steps while both sides stay strictly smaller, or
// shrunk in 0.1 % steps until neither side is larger. With correctAspect the picture is first
// stretched for unequal device resolutions. A rectangle with a side of 0 or less gives size
// 0 and not ok, so the steps end in every case.
PrintSize FitToRect(int32_t width, int32_t height, int32_t rectW, int32_t rectH, int32_t dpiX,
                    int32_t dpiY, bool correctAspect);
// At the picture's resolution (0 takes fallbackDpi).
PrintSize NaturalPrintSize(int32_t width, int32_t height, int32_t xRes, int32_t yRes,
                           int32_t dpiX, int32_t dpiY, int32_t fallbackDpi);
// Centred in the rectangle (halves toward zero), and the part of it inside the rectangle.
void PlaceOnPage(const PrintRect& printable, int32_t width, int32_t height, PrintRect* destination,
                 PrintRect* clip);

// Row bands: the destination rows [first, end) (relative to the destination's top) that
// source row i of h fills in a destination of H rows; empty when a shrunk row is dropped
// (the first source row of each destination row wins).
void BandRows(int32_t i, int32_t h, int32_t H, int32_t* first, int32_t* end);
// The source pixel of destination pixel x when a row of w pixels is drawn n wide (the last
// source pixel of a destination pixel wins when shrinking).
int32_t BandSourcePixel(int32_t x, int32_t w, int32_t n);
