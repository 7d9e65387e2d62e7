// The records of the filter plug-in interface as this host fills them: the filter record
// with its callback tables, the pixel map of displayPixels, the image planes of the
// resampling services and the colour services record. The field order is the interface's;
// on i686 every offset is the interface's own (checked below). In the 64-bit build the
// pointers are pointer-sized, so only plug-ins built for x86_64 against this layout run.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

using PluginFixed = int32_t;  // 16.16

// Vertical comes before horizontal, unlike the Win32 RECT, so a braced value reads {top, left,
// bottom, right}. Bottom and right are exclusive: the test plug-in takes bottom - top as the
// number of rows. Four int16_t need 2-byte alignment, which lets filterRect sit at offset 22
// without padding.
struct PluginRect16 {
  int16_t top, left, bottom, right;
};
// The row comes first, so a size is stored height before width, as OutsideMain does with
// wholeSize.
struct PluginPoint16 {
  int16_t v, h;
};
struct PluginRGB16 {
  uint16_t red, green, blue;
};

// The entry point gets one of these as its first argument. The test filters set their first
// rectangle on Start, work on the data on Continue and ask there for the next rectangle, until
// they leave an empty one.
enum : int16_t {
  kPluginSelectorParameters = 1,
  kPluginSelectorPrepare = 2,
  kPluginSelectorStart = 3,
  kPluginSelectorContinue = 4,
  kPluginSelectorFinish = 5,
};
// Negative values report an error through the entry's result word; RogueMain gives up with -50.
// CancelMain answers a positive 1 for the user's own cancel.
enum : int16_t { kPluginNoMemory = -108, kPluginBadParameter = -50 };

using PluginHandle = void*;
// Plug-ins reach the entries by offset, so their order and types must stay. __cdecl is part of the
// contract on i686: the caller clears the stack, and another convention would unbalance it. The
// two int16_t fill four bytes, so allocate lies at 4 on i686 and, after padding, at 8 on x86_64.
struct PluginBufferProcs {
  int16_t version, count;
  int16_t(__cdecl* allocate)(int32_t size, PluginHandle* buffer);
  void*(__cdecl* lock)(PluginHandle buffer, uint8_t moveHigh);
  void(__cdecl* unlock)(PluginHandle buffer);
  void(__cdecl* free)(PluginHandle buffer);
  int32_t(__cdecl* space)();
};
struct PluginHandleProcs {
  int16_t version, count;
  PluginHandle(__cdecl* newHandle)(int32_t size);
  void(__cdecl* dispose)(PluginHandle h);
  int32_t(__cdecl* getSize)(PluginHandle h);
  int16_t(__cdecl* setSize)(PluginHandle h, int32_t size);
  void*(__cdecl* lock)(PluginHandle h, uint8_t moveHigh);
  void(__cdecl* unlock)(PluginHandle h);
  void(__cdecl* recoverSpace)(int32_t size);
};
struct PluginImagePlane {
  void* data;
  PluginRect16 bounds;
  int32_t rowBytes;
  int32_t colBytes;
};
struct PluginImageServicesProcs {
  int16_t version, count;
  int16_t(__cdecl* interpolate1D)(PluginImagePlane* source, PluginImagePlane* destination, PluginRect16* area,
                                  PluginFixed* coords, int16_t method);
  // The coordinates are 16.16 pairs, row first. ServicesMain passes {0, 0x8000}, row 0 and column
  // 0.5, to get the value half way between 100 and 200.
  int16_t(__cdecl* interpolate2D)(PluginImagePlane* source, PluginImagePlane* destination, PluginRect16* area,
                                  PluginFixed* coords, int16_t method);
};
// The bounds are four int32_t here, not a PluginRect16. With rowBytes 12, colBytes 3 and
// planeBytes 1, as in ServicesMain, plane 2 of column 3 lies 3 * 3 + 2 = 11 bytes into its row.
struct PluginPixelMap {
  int32_t version;
  int32_t boundsTop, boundsLeft, boundsBottom, boundsRight;
  int32_t imageMode;
  int32_t rowBytes, colBytes, planeBytes;
  void* baseAddr;
};
struct PluginColorServicesInfo {
  // The caller sets this to the record's size, which depends on the build: 36 bytes on i686, 48 on
  // x86_64, where the pointers are wider and need padding before them.
  int32_t infoSize;
  int16_t selector;      // 4
  int16_t sourceSpace;   // 6
  int16_t resultSpace;   // 8
  int16_t resultGamutInfoValid;
  int16_t resultInGamut;
  int16_t reserved14;
  int32_t reservedSource;
  // Input and output share this array: the caller puts the source colour in and reads the
  // converted one from the same elements. An RGB colour takes the first three, CMYK all four.
  int16_t colorComponents[4];  // 20
  void* reserved;
  void* selectorParameter;
};

// Both sides write this one record. The plug-in asks by setting rectangles and plane ranges, and
// finds the matching buffers in inData, outData and maskData when it is next called. It can also
// overwrite fields the host filled, as RogueMain does with outRowBytes, so a value read back after
// a call may no longer be the host's.
struct FilterRecord {
  int32_t serialNumber;                        // 0
  uint8_t(__cdecl* abortProc)();               // 4
  void(__cdecl* progressProc)(int32_t done, int32_t total);  // 8
  PluginHandle parameters;                     // 12
  PluginPoint16 imageSize;                     // 16
  int16_t planes;                              // 20
  PluginRect16 filterRect;                     // 22
  PluginRGB16 background;                      // 30
  PluginRGB16 foreground;                      // 36
  int32_t maxSpace;                            // 44
  int32_t bufferSpace;                         // 48
  PluginRect16 inRect;                         // 52
  int16_t inLoPlane, inHiPlane;                // 60
  // An empty rectangle says that nothing more is wanted. InvertMain on 40 rows with 16-row tiles
  // asks for rows 0-16, 16-32 and 32-40, then sets {0, 0, 0, 0}.
  PluginRect16 outRect;                        // 64
  // The range is inclusive: an RGB picture is 0 to 2, and a high plane equal to planes is already
  // one too many.
  int16_t outLoPlane, outHiPlane;              // 72
  void* inData;                                // 76
  int32_t inRowBytes;                          // 80
  void* outData;                               // 84
  // The distance between rows can exceed the bytes of their pixels: OutsideMain expects it rounded
  // up to 4, so 5 RGB pixels take 16 bytes, not 15.
  int32_t outRowBytes;                         // 88
  uint8_t isFloating;                          // 92
  uint8_t haveMask;                            // 93
  uint8_t autoMask;                            // 94
  PluginRect16 maskRect;                       // 96
  void* maskData;                              // 104
  // The mask has its own stride, with one byte per pixel however many planes the picture has.
  int32_t maskRowBytes;                        // 108
  uint8_t backColor[4];                        // 112
  uint8_t foreColor[4];                        // 116
  int32_t hostSig;                             // 120
  void(__cdecl* hostProc)(int16_t selector, intptr_t* data);  // 124
  int16_t imageMode;                           // 128
  // The whole dots are the upper 16 bits: 72 is stored as 0x480000.
  PluginFixed imageHRes;                       // 132
  PluginFixed imageVRes;                       // 136
  PluginPoint16 floatCoord;                    // 140
  PluginPoint16 wholeSize;                     // 144
  uint8_t monitor[40];                         // 148
  void* platformData;                          // 188
  PluginBufferProcs* bufferProcs;              // 192
  void* resourceProcs;                         // 196
  void(__cdecl* processEvent)(void* event);    // 200
  int16_t(__cdecl* displayPixels)(const PluginPixelMap* source, const PluginRect16* rect, int32_t row, int32_t column,
                                  void* dc);   // 204
  PluginHandleProcs* handleProcs;              // 208
  uint8_t supportsDummyChannels, supportsAlternateLayouts;  // 212
  int16_t wantLayout;                          // 214
  int16_t filterCase;                          // 216
  int16_t dummyPlaneValue;                     // 218
  void* premiereHook;                          // 220
  int16_t(__cdecl* advanceState)();            // 224
  uint8_t reserved228[16];                     // 228
  uint8_t samplingSupport;                     // 244
  // 0x20000 is 2.0, input at half size, and inRect is then in reduced coordinates: for 100 rows by
  // 80 columns HalfMain asks for {0, 0, 50, 40}.
  PluginFixed inputRate;                       // 248
  PluginFixed maskRate;                        // 252
  int16_t(__cdecl* colorServices)(PluginColorServicesInfo* info);  // 256
  uint8_t reserved260[8];                      // 260
  int16_t inNonLayerPlanes;                    // 268
  // Declared as bytes because it starts at 270: an int32_t here would be aligned to 272 and push
  // the fields after it out of place.
  uint8_t reserved270[8];                      // 270
  int16_t outNonLayerPlanes;                   // 278
  uint8_t reserved280[8];                      // 280
  int16_t absNonLayerPlanes;                   // 288
  uint8_t reserved290[10];                     // 290
  int32_t inColumnBytes;                       // 300
  int32_t inPlaneBytes;                        // 304
  int32_t outColumnBytes;                      // 308
  int32_t outPlaneBytes;                       // 312
  PluginImageServicesProcs* imageServicesProcs;  // 316
  void* propertyProcs;                         // 320
  uint8_t reserved324[128];                    // 324
};

#if defined(__i386__)
// Checked on i686 alone because wider pointers move the fields: in the 64-bit build parameters
// already lies at 24 instead of 12. A field added, resized or reordered stops the build here
// instead of handing plug-ins a shifted record.
static_assert(sizeof(FilterRecord) == 452, "the filter record is 452 bytes");
static_assert(offsetof(FilterRecord, imageSize) == 16 && offsetof(FilterRecord, planes) == 20, "imageSize, planes");
static_assert(offsetof(FilterRecord, background) == 30 && offsetof(FilterRecord, maxSpace) == 44, "colours");
static_assert(offsetof(FilterRecord, inRect) == 52 && offsetof(FilterRecord, outRect) == 64, "rectangles");
static_assert(offsetof(FilterRecord, inData) == 76 && offsetof(FilterRecord, outRowBytes) == 88, "buffers");
static_assert(offsetof(FilterRecord, haveMask) == 93 && offsetof(FilterRecord, maskRect) == 96, "mask");
static_assert(offsetof(FilterRecord, maskRowBytes) == 108 && offsetof(FilterRecord, backColor) == 112, "mask rows");
static_assert(offsetof(FilterRecord, hostProc) == 124 && offsetof(FilterRecord, imageMode) == 128, "host");
static_assert(offsetof(FilterRecord, imageHRes) == 132 && offsetof(FilterRecord, wholeSize) == 144, "size");
static_assert(offsetof(FilterRecord, platformData) == 188 && offsetof(FilterRecord, bufferProcs) == 192, "procs");
static_assert(offsetof(FilterRecord, processEvent) == 200 && offsetof(FilterRecord, displayPixels) == 204, "display");
static_assert(offsetof(FilterRecord, handleProcs) == 208 && offsetof(FilterRecord, filterCase) == 216, "case");
static_assert(offsetof(FilterRecord, dummyPlaneValue) == 218 && offsetof(FilterRecord, advanceState) == 224, "advance");
static_assert(offsetof(FilterRecord, samplingSupport) == 244 && offsetof(FilterRecord, inputRate) == 248, "rates");
static_assert(offsetof(FilterRecord, maskRate) == 252 && offsetof(FilterRecord, colorServices) == 256, "colour");
static_assert(offsetof(FilterRecord, inNonLayerPlanes) == 268 && offsetof(FilterRecord, outNonLayerPlanes) == 278,
              "planes");
static_assert(offsetof(FilterRecord, absNonLayerPlanes) == 288 && offsetof(FilterRecord, inColumnBytes) == 300,
              "columns");
static_assert(offsetof(FilterRecord, outPlaneBytes) == 312 && offsetof(FilterRecord, imageServicesProcs) == 316,
              "services");
// Together with the total size this pins the tail: 320 + 4 + 128 = 452.
static_assert(offsetof(FilterRecord, propertyProcs) == 320, "properties");
#endif
