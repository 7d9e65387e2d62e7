// Every filter of the retouch program is reached through one index: 0 .. 57 for the
// built-in filters of a fixed table, 58 and up for the loaded plug-ins. The table, the
// mapping between menu commands, menu positions and indexes, the making of the filter
// object for an index (by the makers the built-in filter sets and the plug-in host
// register), and the filter base class through which the run driver works every filter.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/core/base/RtxIds.h"
#include "rtx/raster/PixelEngines.h"
#include "rtxcom3/rtxcom3.h"

// Picture kinds as the table's kind bits name them.
enum : int32_t {
  kFilterKindOneBit = 1,
  kFilterKindGrey = 2,
  kFilterKindPalette = 4,
  kFilterKindRgb = 8,
};

// Groups: 0 colour, 1 blur and sharpen, 2 touch, mosaic and noise, 3 transformation, 4 the
// plug-ins.
constexpr int32_t kFilterGroups = 5;
constexpr int32_t kBuiltInFilterCount = 58;
// The filter commands are CM_RTX_REPEAT_FILTER .. CM_RTX_LAST_FILTER (RtxIds.h).

struct FilterTableEntry {
  int32_t id;        // also the resource id of the filter's dialog, where it has one
  char name[32];     // Shift-JIS; "..." marks the filters with a dialog
  int32_t group;
  int32_t kinds;
};
static_assert(sizeof(FilterTableEntry) == 44, "a table row is 44 bytes");

extern const FilterTableEntry kFilterTable[kBuiltInFilterCount];

// What the menus, the palette and the enablers read of a filter.
struct FilterEntry {
  const char* name;
  const char* category;  // null for built-in filters
  int32_t group;
  int32_t kinds;
};

// 58 plus the loaded plug-ins.
int32_t FilterCount();
// The plug-ins the program knows of (none while a scan runs); the plug-in manager installs
// its list.
struct PluginFilterList {
  int32_t (*count)();
  // name, category and mode bits (2 grey, 8 RGB) of plug-in i; false when out of range
  bool (*describe)(int32_t i, const char** name, const char** category, int32_t* modes);
  // A scan of the plug-in folders runs (the list is empty meanwhile); null: never.
  bool (*scanning)();
};
void SetPluginFilterList(const PluginFilterList* list);
// false for an index below 0 or past the last filter (out then holds nothing).
bool GetFilterEntry(int32_t index, FilterEntry* out);
// The plug-in list is being made anew.
bool PluginScanRunning();
// group 4: position + 58. Groups 0 .. 3: the index of the group's first entry plus the
// position, -1 when not found; called with (filter id, -1) it finds that id's index.
int32_t FilterIndexOfMenuItem(int32_t group, int32_t position);
// The index a filter command names (12009 gives -1: the repeat is the driver's).
int32_t FilterIndexOfCommand(int32_t command);
// The menu command of an index.
int32_t FilterCommandOfIndex(int32_t index);

// The base of every filter worker. The driver sets the fields after construction, asks
// the dialog once and applies at most once.
class FilterClass {
 public:
  FilterClass(Colorpctldef* target, PalletDef* palette, void* backup)
      : target(target), palette(palette), backup(static_cast<uint8_t*>(backup)) {}
  virtual ~FilterClass() = default;
  FilterClass(const FilterClass&) = delete;
  FilterClass& operator=(const FilterClass&) = delete;

  // 0 cancel, 1 apply, 2 apply and also write the filter's mask into the layer's alpha.
  virtual int32_t RunDialog(HWND parent) {
    (void)parent;
    return 1;
  }
  // 0 stopped or failed, 1 done, 2 done with a new mask.
  virtual int32_t Apply(FilterProgress progress) = 0;

  Colorpctldef* target;
  PalletDef* palette;
  uint8_t* backup;
  int32_t fill = 0;
  int32_t paletteCount = 0;
  int32_t appliedByPreview = 0;
  int32_t grey = 0;
  int32_t maskAfterApply = 1;
  int32_t wholeDocument = 0;
  int32_t floating = 0;
};

// The filter object for an index; null for an unknown id. A failed construction throws on
// to the caller (the run driver tells the user).
FilterClass* CreateFilter(int32_t index, Colorpctldef* target, PalletDef* palette, void* backup);
void DeleteFilter(FilterClass* filter);
// Whether a registered maker makes a filter for the index (the table names filters whose
// sets are not part of every build).
bool FilterIsBuilt(int32_t index);
int32_t RunFilterDialog(FilterClass* filter, HWND parent);
// Applies; a result of exactly 1 with maskAfterApply set puts the unfiltered pixels back
// outside the mask.
int32_t ApplyFilter(FilterClass* filter, FilterProgress progress);
// The mask of a preview: the unfiltered pixels outside the selection for a whole-document
// target, the transparency pattern for a layer or floating target.
int32_t MaskFilterResult(FilterClass* filter, Colorpctldef* picture, const uint8_t* backup);

// How the filter classes of an id are made: each built-in filter set has one maker, which
// answers null for the ids it does not make.
using FilterMaker = FilterClass* (*)(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);
// Adds a set's maker; CreateFilter asks the makers in the order they were added. A maker
// added again changes nothing. The sets sit above this table, so the program registers
// them (RegisterBuiltInFilters) before it makes a filter.
void AddBuiltInFilterMaker(FilterMaker maker);
// The maker of the plug-in filters (index - 58 in the plug-in list), installed by the
// plug-in host; null until then.
using PluginFilterMaker = FilterClass* (*)(int32_t pluginIndex, Colorpctldef* target, PalletDef* palette,
                                            void* backup);
void SetPluginFilterMaker(PluginFilterMaker maker);
