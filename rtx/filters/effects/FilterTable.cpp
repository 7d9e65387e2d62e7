/*
 * Turns menu commands, menu positions and filter ids into one index, and an index into its table
 * row or a filter object. Built-in rows come from a fixed array whose groups lie together, so a
 * group's first row plus a position gives the index; indexes from 58 up are passed on to the
 * installed plug-in list and maker, less 58. The lists and makers are plain globals set by the
 * registering functions. Until those have run, the table can be read but no filter object can be
 * made.
 */
#include "rtx/filters/effects/FilterTable.h"

#include <new>

// Row 24, the photo cut-out, supports every kind: the cut-out shapes the picture's mask
// and fill, which exist for every picture kind, so 12038 and 11062 are reachable on each.
const FilterTableEntry kFilterTable[kBuiltInFilterCount] = {
    {4000, "写真調整...", 0, 14},
    {4450, "ﾎﾜｲﾄﾊﾞﾗﾝｽ...", 0, 8},
    {4270, "ﾊﾞﾘｴｰｼｮﾝ(色み)...", 0, 10},
    {4300, "自動明るさ補正", 0, 10},
    {4310, "単色/赤目補正...", 0, 10},
    {3170, "ﾚﾍﾞﾙ補正(色み)...", 0, 10},
    {1070, "自動ﾚﾍﾞﾙ補正", 0, 10},
    {3240, "ﾄｰﾝｶｰﾌﾞ補正(色み)...", 0, 10},
    {3120, "ｶﾞﾝﾏ補正(色み)...", 0, 10},
    {4350, "同系色補正...", 0, 8},
    {1020, "ﾈｶﾞ･ﾎﾟｼﾞの反転", 0, 15},
    {1030, "白と黒を反転", 0, 15},
    {3050, "明るく(最大値に)...", 0, 15},
    {3060, "暗く(最小値に)...", 0, 15},
    {3190, "ﾁｬﾝﾈﾙｵﾌ(RGB)...", 0, 8},
    {3350, "ﾁｬﾝﾈﾙ(変換)...", 0, 8},
    {3020, "ｼｬｰﾌﾟ...", 1, 14},
    {4200, "ｼｬｰﾌﾟ(細かく)...", 1, 10},
    {3030, "ぼかし...", 1, 14},
    {4210, "ぼかし(細かく)...", 1, 10},
    {3200, "ぼかし(変形)...", 1, 10},
    {4250, "ぼかし(ｸﾛｽ)...", 1, 10},
    {3040, "すりｶﾞﾗｽ(ｶﾞｳｽ)...", 1, 10},
    {3300, "縁飾り...", 1, 10},
    {3330, "写真型抜き...", 1, 15},
    {3380, "枠付け...", 1, 14},
    {1060, "色調/ｾﾋﾟｱ調...", 2, 8},
    {1040, "ﾓﾉｸﾛ写真", 2, 8},
    {4430, "ﾃｸｽﾁｬﾗｲｽﾞ...", 2, 10},
    {3090, "浮き彫り", 2, 10},
    {3100, "油絵風", 2, 14},
    {3150, "版画風(ﾃﾞｨｻﾞ)...", 2, 14},
    {2110, "輪郭選択...", 2, 14},
    {2100, "鉛筆画風(輪郭抽出)", 2, 14},
    {1050, "階調の変更...", 2, 14},
    {3000, "ﾉｲｽﾞを加える...", 2, 14},
    {3010, "ﾉｲｽﾞを除く", 2, 14},
    {3070, "点で拡散する...", 2, 15},
    {3080, "ﾓｻﾞｲｸ...", 2, 15},
    {4230, "濡れたｶﾞﾗｽ...", 2, 10},
    {4410, "万華鏡...", 3, 8},
    {3400, "ｶｽﾀﾑ...", 3, 10},
    {3280, "風...", 3, 10},
    {4390, "ｸﾛｽ...", 3, 10},
    {2020, "ぶれ(ﾌﾗｸﾞﾒﾝﾄ)", 3, 14},
    {4080, "立体文字...", 3, 8},
    {2060, "さざなみ...", 3, 15},
    {2070, "渦巻き...", 3, 15},
    {2080, "波紋...", 3, 15},
    {2030, "ﾚﾝｽﾞ...", 3, 15},
    {3370, "浮き出し/くぼみ...", 3, 10},
    {4340, "置き換え...", 3, 10},
    {2050, "円状(極座標)", 3, 15},
    {2090, "ﾀｲﾙ...", 3, 10},
    {3220, "ｽｸﾛｰﾙ...", 3, 15},
    {3140, "重なり...", 3, 10},
    {2000, "ﾐﾗｰ(左右)", 3, 15},
    {2010, "ﾐﾗｰ(上下)", 3, 15},
};

namespace {

// The id each group's entries start with.
constexpr int32_t kGroupFirstId[4] = {4000, 3020, 1060, 4410};

// The pointer is kept, not a copy, so the installed list must stay alive until another or null is
// set. Null counts as no plug-ins.
const PluginFilterList* gPlugins = nullptr;
PluginFilterMaker gPluginMaker = nullptr;

// One maker a set: a handful, added once at start.
constexpr int32_t kMaxFilterMakers = 16;
// Filled from the front and not reordered, so the place in this array decides which maker is asked
// first.
FilterMaker gMakers[kMaxFilterMakers];
int32_t gMakerCount = 0;

// The first maker to answer non-null wins, so when two sets claim an id the one registered earlier
// makes the filter. Null when none knows the id.
FilterClass* MakeBuiltInFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup) {
  for (int32_t i = 0; i < gMakerCount; ++i)
    if (FilterClass* filter = gMakers[i](id, target, palette, backup)) return filter;
  return nullptr;
}

int32_t PluginCount() { return gPlugins && gPlugins->count ? gPlugins->count() : 0; }

// A linear search; -1 for an unknown id is what callers use as "no filter".
int32_t IndexOfId(int32_t id) {
  for (int32_t i = 0; i < kBuiltInFilterCount; ++i)
    if (kFilterTable[i].id == id) return i;
  return -1;
}

}  // namespace

void SetPluginFilterList(const PluginFilterList* list) { gPlugins = list; }
void SetPluginFilterMaker(PluginFilterMaker maker) { gPluginMaker = maker; }

// Null and a maker already held are ignored, which lets registration run twice without harm. Once
// 16 are held, a further one is not added.
void AddBuiltInFilterMaker(FilterMaker maker) {
  if (!maker) return;
  for (int32_t i = 0; i < gMakerCount; ++i)
    if (gMakers[i] == maker) return;
  if (gMakerCount < kMaxFilterMakers) gMakers[gMakerCount++] = maker;
}

int32_t FilterCount() { return kBuiltInFilterCount + PluginCount(); }

bool PluginScanRunning() { return gPlugins && gPlugins->scanning && gPlugins->scanning(); }

// Writes to out just before returning true, so a caller's entry is unchanged on false. Built-in
// names point into the table; plug-in names and categories are the pointers the list handed out.
bool GetFilterEntry(int32_t index, FilterEntry* out) {
  if (index < 0) return false;
  if (index < kBuiltInFilterCount) {
    const FilterTableEntry& e = kFilterTable[index];
    *out = FilterEntry{e.name, nullptr, e.group, e.kinds};
    return true;
  }
  const char* name = nullptr;
  const char* category = nullptr;
  int32_t modes = 0;
  if (!gPlugins || !gPlugins->describe || !gPlugins->describe(index - kBuiltInFilterCount, &name, &category, &modes))
    return false;
  // plug-ins run on grey and 24-bit pictures only
  *out = FilterEntry{name, category, 4, (modes & kFilterKindGrey) | (modes & kFilterKindRgb)};
  return true;
}

// Group 4 is tested before the -1 position, so position -1 means an id lookup for the other values
// of group alone. The position is not checked against the group's size: (0, 19) gives 19, a row of
// group 1.
int32_t FilterIndexOfMenuItem(int32_t group, int32_t position) {
  if (group == 4) return position + kBuiltInFilterCount;
  if (position == -1) return IndexOfId(group);  // a filter id instead of a group
  if (group < 0 || group > 3) return -1;
  const int32_t first = IndexOfId(kGroupFirstId[group]);
  return first < 0 ? -1 : first + position;
}

// The comparisons must run in rising order, since each tests just the upper bound of its range.
// 12087 lies 17 past the first transformation command 12070, and with that group starting at row
// 40 it becomes index 57. 12009 becomes position -1 in group 0, is looked up as id 0, and gives
// -1.
int32_t FilterIndexOfCommand(int32_t command) {
  if (command < CM_RTX_FIRST_SHARPEN_FILTER) return FilterIndexOfMenuItem(0, command - CM_RTX_FIRST_FILTER);
  if (command < CM_RTX_FIRST_TOUCH_FILTER) return FilterIndexOfMenuItem(1, command - CM_RTX_FIRST_SHARPEN_FILTER);
  if (command < CM_RTX_FIRST_TRANSFORM_FILTER) return FilterIndexOfMenuItem(2, command - CM_RTX_FIRST_TOUCH_FILTER);
  if (command < CM_RTX_FIRST_PLUGIN_FILTER) return FilterIndexOfMenuItem(3, command - CM_RTX_FIRST_TRANSFORM_FILTER);
  return FilterIndexOfMenuItem(4, command - CM_RTX_FIRST_PLUGIN_FILTER);
}

// The inverse of FilterIndexOfCommand. Each built-in group owns a block of 20 commands, so a group
// may not outgrow 20 rows. Index 57 in group 3: 12010 + 60 + 57 - 40 = 12087.
int32_t FilterCommandOfIndex(int32_t index) {
  if (index >= kBuiltInFilterCount) return CM_RTX_FIRST_PLUGIN_FILTER + index - kBuiltInFilterCount;
  if (index < 0) return -1;
  const int32_t group = kFilterTable[index].group;
  return CM_RTX_FIRST_FILTER + 20 * group + index - IndexOfId(kGroupFirstId[group]);
}

// The caller owns the object and ends it with DeleteFilter. The plug-in test comes first because
// the table has no row for those indexes.
FilterClass* CreateFilter(int32_t index, Colorpctldef* target, PalletDef* palette, void* backup) {
  if (index >= kBuiltInFilterCount)
    return gPluginMaker ? gPluginMaker(index - kBuiltInFilterCount, target, palette, backup) : nullptr;
  if (index < 0) return nullptr;
  return MakeBuiltInFilter(kFilterTable[index].id, target, palette, backup);
}

void DeleteFilter(FilterClass* filter) { delete filter; }

// For a built-in filter the answer comes from really making one and deleting it again, so the
// constructors run with an empty target and null palette and backup. For a plug-in the presence of
// the maker is enough.
bool FilterIsBuilt(int32_t index) {
  if (index < 0 || index >= FilterCount()) return false;
  if (index >= kBuiltInFilterCount) return gPluginMaker != nullptr;
  Colorpctldef none{};
  try {
    FilterClass* filter = CreateFilter(index, &none, nullptr, nullptr);
    DeleteFilter(filter);
    return filter != nullptr;
  } catch (...) {
    // A maker that fails has the filter: the run tells the user why it cannot go.
    return true;
  }
}

int32_t RunFilterDialog(FilterClass* filter, HWND parent) { return filter->RunDialog(parent); }

// The blend mixes the backup back in, so it has to follow Apply. Result 0 was stopped or failed
// and 2 brought a new mask; both leave the pixels as Apply left them.
int32_t ApplyFilter(FilterClass* filter, FilterProgress progress) {
  const int32_t r = filter->Apply(progress);
  if (r == 1 && filter->maskAfterApply) BlendOutsideMask(-1, filter->target, filter->backup);
  return r;
}

// A whole-document target passes -1, the same value ApplyFilter uses; other targets pass the
// filter's own fill.
int32_t MaskFilterResult(FilterClass* filter, Colorpctldef* picture, const uint8_t* backup) {
  return BlendOutsideMask(filter->wholeDocument ? -1 : filter->fill, picture, backup);
}
