/*
 * Moves pen and spray settings between the live option objects, the current picture and packed
 * 40-byte records. Capturing fills a record. Applying reads its applies word first and touches
 * only the settings whose bits are set, so a zero word marks an empty entry. Named sets go from
 * the tables through ApplyOptionSet, while a tool change first stores the outgoing group's
 * settings in its slot and then applies the incoming group's. The tablet cursor records wrap the
 * same layout. The current group and the tool it was entered with are shared state, which
 * ResetPenSettingsGroups clears.
 */
#include "rtx/tools/PenOptions.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/PenHeadBase.h"
#include "rtx/raster/PenTips.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/PaintTools.h"

namespace {

constexpr int32_t kSmudgeTool = 'Q';

// -1 while no group is current, in which case a switch has nothing to store. The tool beside it is
// the one the group was entered with; the capture needs it to know how the fade word is packed.
int32_t gCurrentGroup = -1;
int32_t gLastSwitchTool = 0;

// Fields are copied bytewise because records and slots may start at odd addresses: slot 0 lies at
// offset 183 of its block.
uint16_t Get16(const uint8_t* r, int at) {
  uint16_t v;
  std::memcpy(&v, r + at, 2);
  return v;
}
int32_t Get32(const uint8_t* r, int at) {
  int32_t v;
  std::memcpy(&v, r + at, 4);
  return v;
}
void Put16(uint8_t* r, int at, uint16_t v) { std::memcpy(r + at, &v, 2); }
void Put32(uint8_t* r, int at, uint32_t v) { std::memcpy(r + at, &v, 4); }

uint8_t* Slot(int32_t group) { return DrawSettings + kToolGroupSlotOffset + group * kToolGroupSlotSize; }
// The spray table follows directly after the kPenListLength pen records. The index is not checked
// here; the callers keep it in range.
const uint8_t* TableEntry(int32_t index, bool spray) {
  return PenSettings + (spray ? kPenListLength * kPenRecordSize : 0) + index * kPenRecordSize;
}

// Written to the picture and to the option byte alike: readers prefer the picture's copy and fall
// back to the option byte when no picture is current.
void SetPenFlagBit(uint8_t bit, bool on) {
  if (vdatadef* p = gCurrentPicture) p->drawColours[25] = (uint8_t)(on ? p->drawColours[25] | bit : p->drawColours[25] & ~bit);
  DrawOptionByte.Set((uint8_t)(on ? DrawOptionByte.Get() | bit : DrawOptionByte.Get() & ~bit));
}

uint16_t SprayFlags() {
  if (const vdatadef* p = gCurrentPicture) {
    uint16_t v;
    std::memcpy(&v, p->drawColours + 30, 2);
    return v;
  }
  return PenOptionWord.Get();
}

void SetSprayFlags(uint16_t flags) {
  if (vdatadef* p = gCurrentPicture) std::memcpy(p->drawColours + 30, &flags, 2);
  PenOptionWord.Set(flags);
}

constexpr int kPatternCodeOffset = 725;  // ProgramSettings: the registered-pattern code
constexpr int kLibraryTipNumber = 223;   // ProgramSettings: the pen-tip library's tip
constexpr int kBuiltInPattern = 13;      // DrawSettings: the built-in pattern number
// Shares its byte with the tip source in the low three bits, so a change to either must mask the
// other out and keep it.
constexpr uint8_t kPatternFromTile = 0x10;
constexpr uint16_t kBuiltInPatternCode = 0x4000;

int16_t RegisteredPatternCode() {
  int16_t v;
  std::memcpy(&v, ProgramSettings + kPatternCodeOffset, 2);
  return v;
}
void SetRegisteredPatternCode(int16_t v) { std::memcpy(ProgramSettings + kPatternCodeOffset, &v, 2); }

// The pattern a record names: the registered pattern while one is in use, else the built-in
// pattern number with bit 14.
uint16_t CurrentPatternCode() {
  const int16_t code = RegisteredPatternCode();
  if (code < 0 || (PenTipSource.Get() & kPatternFromTile)) return (uint16_t)code;
  return (uint16_t)(DrawSettings[kBuiltInPattern] | kBuiltInPatternCode);
}

// The colours of a record (the 24-bit values and the nearest palette entries) and its
// pattern; true when either applied.
bool ApplyColourAndPattern(const uint8_t* r) {
  vdatadef* p = gCurrentPicture;
  const uint16_t applies = Get16(r, 0);
  bool applied = false;
  // One-bit pictures keep their colours. On the others the palette indexes are set along with the
  // 24-bit values, so that both describe the same colours.
  if (p && p->bits != 1 && (applies & kApplyColours)) {
    const uint32_t basic = (uint32_t)Get32(r, 16) & 0xFFFFFF, ground = (uint32_t)Get32(r, 20) & 0xFFFFFF;
    std::memcpy(p->drawColours, &basic, 4);
    std::memcpy(p->drawColours + 4, &ground, 4);
    p->drawColours[20] = FindPaletteIndex(basic);
    p->drawColours[21] = FindPaletteIndex(ground);
    if (p->bits == 24) DrawingColour.Set(basic);
    applied = true;
  }
  if (applies & kApplyPattern) {
    const uint16_t code = Get16(r, 2);
    if (code & kBuiltInPatternCode) {
      DrawSettings[kBuiltInPattern] = (uint8_t)code;
      PenTipSource.Set((uint8_t)(PenTipSource.Get() & ~kPatternFromTile));
      SetRegisteredPatternCode((int16_t)(RegisteredPatternCode() & ~kBuiltInPatternCode));
    } else {
      SetRegisteredPatternCode((int16_t)code);
      PenTipSource.Set((uint8_t)(PenTipSource.Get() | kPatternFromTile));
    }
    ReloadFillPattern();
    applied = true;
  }
  return applied;
}

// The tip of that number in the pen-tip library becomes the library tip image.
bool LoadLibraryTip(uint16_t number) {
  const std::string name = std::to_string(number);
  Colorpctldef* block = LoadRegisteredTip(1, name.c_str(), 0);
  if (!block) return false;
  block->dispKind = 50;
  const bool kept = SetLibraryTipImage(block);
  // The loaded block is freed here whether or not the image was accepted.
  FreeBlock(block);
  return kept;
}

}  // namespace

int32_t PenToolGroup(int32_t id) {
  switch (id) {
    case 'A': case 'E': case 'F': case 'G': case 'M': case 'W': return 2;
    case 'K': return 1;
    case 'N': case 'O': case 'P': case 'Q': case 'R': return 3;
    default: return 0;
  }
}

// Of the applies word only the soft-on bit is set here. A caller whose record is to be applied
// later adds the bits it wants, as SwitchPenSettingsGroup does.
void CapturePenOptions(int32_t toolId, uint8_t* r) {
  std::memset(r, 0, kPenOptionRecordSize);
  const vdatadef* p = gCurrentPicture;
  if (toolId == kSprayTool) {
    r[8] = SprayDensity.Get();
    r[9] = (uint8_t)SpraySize.Get();
    r[10] = DotSizeSetting.Get();
    Put32(r, 12, (uint32_t)SpraySpacing.Get());
    Put16(r, 4, PenOptionWord.Get());
    Put16(r, 6, (uint16_t)PenFadeLength.Get());
    if (SprayFlags() & 0x8000) Put16(r, 0, kApplySoftOn);
  } else {
    r[8] = FillOpacity.Get();
    Put32(r, 12, (uint32_t)ArcStep.Get());
    const Colorpctldef* tip = CurrentPenTip();
    r[9] = tip ? (uint8_t)tip->width : 16;
    r[10] = tip ? (uint8_t)tip->height : 16;
    if (tip && tip->bits == 8) Put16(r, 0, kApplySoftOn);
    const uint8_t source = PenTipSource.Get() & 7;
    // A library tip number comes from one byte, so it is at most 255 and cannot collide with the
    // round and square codes.
    Put16(r, 4, source == kTipRound ? 0x8000 : source == kTipSquare ? 0x4000 : ProgramSettings[223]);
    if (toolId == kSmudgeTool) {
      const uint8_t strength = SmudgeStrength.Get();
      // Bit 7 of the strength moves to bit 15, where the other tools keep their fade switch: 0xB2
      // is stored as 0x8032, and ApplyPenOptions folds it back to 0xB2.
      Put16(r, 6, (uint16_t)((strength & 0x7F) | ((strength & 0x80) ? 0x8000 : 0)));
    } else {
      const bool fade = p ? (p->drawColours[25] & kPenFade) != 0 : (DrawOptionByte.Get() & kPenFade) != 0;
      Put16(r, 6, (uint16_t)((PenFadeLength.Get() & 0x7FFF) | (fade ? 0x8000 : 0)));
    }
  }
  Put16(r, 2, CurrentPatternCode());
  if (p) {
    uint32_t basic, ground;
    std::memcpy(&basic, p->drawColours, 4);
    std::memcpy(&ground, p->drawColours + 4, 4);
    Put32(r, 16, basic & 0xFFFFFF);
    Put32(r, 20, ground & 0xFFFFFF);
  }
}

bool ApplyPenOptions(int32_t toolId, const uint8_t* r) {
  const vdatadef* p = gCurrentPicture;
  const uint16_t applies = Get16(r, 0);
  const Colorpctldef* tip = CurrentPenTip();
  // The present tip size is the default, so a record that changes only shape or softness keeps it;
  // 25 x 25 serves when there is no tip.
  int32_t w = tip ? (int32_t)tip->width : 25, h = tip ? (int32_t)tip->height : 25;
  // Softness, shape and size only mark the tip for remaking; it is then made once at the end, from
  // all the new values together.
  bool remake = false;
  if (applies & kApplySpacing) ArcStep.Set(Get32(r, 12));
  if (PenWorksInBytes(p)) {
    if (applies & kApplyOpacity) FillOpacity.Set(r[8]);
    const uint16_t fade = Get16(r, 6);
    if ((applies & kApplyFade) && toolId != kSmudgeTool) {
      SetPenFlagBit(kPenFade, (fade & 0x8000) != 0);
      // A record that turns the fade off leaves the stored length alone, ready for when it is
      // turned on again.
      if (fade & 0x8000) PenFadeLength.Set((int16_t)(fade & 0x7FFF));
    }
    if (toolId == kSmudgeTool && (applies & kApplySmudgeStrength))
      SmudgeStrength.Set((uint8_t)((fade & 0x7F) | ((fade & 0x8000) ? 0x80 : 0)));
    if (applies & kApplySoft) {
      SetPenFlagBit(0x80, (applies & kApplySoftOn) != 0);
      remake = true;
    }
  }
  if (applies & kApplyShape) {
    const uint16_t shape = Get16(r, 4);
    if (shape == 0x8000 || shape == 0x4000) {
      PenTipSource.Set((uint8_t)((PenTipSource.Get() & ~7) | (shape == 0x8000 ? kTipRound : kTipSquare)));
      remake = true;
    } else if (LoadLibraryTip(shape)) {
      // A tip the pen-tip library does not hold keeps the previous source.
      PenTipSource.Set((uint8_t)((PenTipSource.Get() & ~7) | kTipFromLibrary));
      ProgramSettings[kLibraryTipNumber] = (uint8_t)shape;
      remake = true;
    }
  }
  // The call stands left of && so that a record with only a pattern is applied too. Gradation is
  // switched off only when the record asks for colours.
  if (ApplyColourAndPattern(r) && (applies & kApplyColours)) SetPenFlagBit(kPenGradation, false);
  if (applies & kApplySize) {
    // Sizes from the file are taken as 1-255.
    w = std::clamp<int32_t>(r[9], 1, 255);
    h = std::clamp<int32_t>(r[10], 1, 255);
    remake = true;
  }
  return remake && MakePenTip(true, w, h);
}

void ApplyAirbrushOptions(const uint8_t* r) {
  const uint16_t applies = Get16(r, 0);
  const uint16_t shape = Get16(r, 4);
  // Bits 0 and 6 stay as they are: shape 0x0043 over current flags 0x0001 gives 0x0003. Bit 6 is
  // the fade switch, which the next step takes from the same word only if the fade applies.
  if (applies & kApplyShape) SetSprayFlags((uint16_t)((shape & 0xFFBE) | (SprayFlags() & 0x0041)));
  if (PenWorksInBytes(gCurrentPicture) && (applies & kApplyFade)) {
    SetSprayFlags((uint16_t)((SprayFlags() & ~0x40) | (shape & 0x40)));
    if (shape & 0x40) PenFadeLength.Set((int16_t)(Get16(r, 6) & 0x7FFF));
  }
  if (applies & kApplySize) SpraySize.Set((int16_t)std::max<int32_t>(1, r[9]));
  if (applies & kApplyOpacity) SprayDensity.Set(r[8]);
  if (applies & kApplyDotSize) DotSizeSetting.Set((uint8_t)std::min<int32_t>(r[10], 3));
  if (applies & kApplySpacing) SpraySpacing.Set(Get32(r, 12));
  // kApplySoftOn has the same value as the spray's soft flag, so it is copied across unshifted.
  // This comes after the shape step, whose word also carries bit 15, so the softness bits decide.
  if (applies & kApplySoft) SetSprayFlags((uint16_t)((SprayFlags() & ~0x8000) | (applies & kApplySoftOn)));
  ApplyColourAndPattern(r);
  NotifyToolPenChanged();
}

std::string ApplyOptionSet(int32_t index, bool spray) {
  if (index < 0 || index >= kPenListLength) return std::string();
  const uint8_t* r = TableEntry(index, spray);
  if (Get16(r, 0) == 0) return std::string();
  if (spray) {
    ApplyAirbrushOptions(r);
    DrawSettings[86] = (uint8_t)index;
  } else {
    // The tool and the ghost image are refreshed only when a tip was made anew; the index below is
    // stored either way.
    if (ApplyPenOptions(ToolEvents.toolId, r)) {
      NotifyToolPenChanged();
      BuildGhostImage();
    }
    DrawSettings[85] = (uint8_t)index;
  }
  // The name is read within its 16 bytes, ended or not.
  const char* name = reinterpret_cast<const char*>(r + 24);
  return std::string(name, strnlen(name, 16));
}

// The names array needs room for kPenListLength strings. Empty entries leave no gap, so with
// entries 0 and 2 filled, entry 2 is names[1] and a list position is not a table index.
void FillOptionSetNames(bool spray, std::string* names, int32_t* count) {
  *count = 0;
  for (int32_t i = 0; i < kPenListLength; ++i) {
    const uint8_t* r = TableEntry(i, spray);
    if (Get16(r, 0) == 0) continue;
    const char* name = reinterpret_cast<const char*>(r + 24);
    names[(*count)++] = std::string(name, strnlen(name, 16));
  }
}

int32_t SwitchPenSettingsGroup(int32_t toolId) {
  const int32_t group = PenToolGroup(toolId);
  // PenToolGroup answers 0 for -1 as well, so without the first test the closing call would return
  // early while group 0 is current and its settings would not be stored.
  if (toolId != -1 && group == gCurrentGroup) return 0;
  if (gCurrentGroup >= 0) {
    uint8_t r[kPenOptionRecordSize];
    CapturePenOptions(gLastSwitchTool, r);
    // Size, opacity, fade, softness, spacing and shape are marked to apply, and for the smudge
    // tool its strength too (0x4000). The OR keeps the soft-on bit from the capture.
    Put16(r, 0, (uint16_t)(Get16(r, 0) | (gLastSwitchTool == kSmudgeTool ? 0x403F : 0x003F)));
    Put16(r, 2, 0);
    std::memcpy(Slot(gCurrentGroup), r, kToolGroupSlotSize);
  }
  if (toolId == -1) {
    gCurrentGroup = -1;
    return 1;
  }
  // A slot holds only the first 16 bytes of a record; the colours and the name beyond them are
  // zero here.
  uint8_t r[kPenOptionRecordSize] = {};
  std::memcpy(r, Slot(group), kToolGroupSlotSize);
  Put16(r, 2, 0);
  ApplyPenOptions(toolId, r);
  gCurrentGroup = group;
  gLastSwitchTool = toolId;
  BuildGhostImage();
  return 1;
}

void ResetPenSettingsGroups() {
  // Slot 3 is left with a zero applies word, so the first switch to a retouching tool changes no
  // setting and goes on with those in force.
  for (int32_t g = 0; g < 4; ++g) std::memset(Slot(g), 0, kToolGroupSlotSize);
  for (int32_t g = 0; g < 3; ++g) {
    std::memcpy(Slot(g), TableEntry(0, false), kToolGroupSlotSize);
    Put16(Slot(g), 2, 0);
  }
  // With no group current, the next switch does not write the old settings over the fresh slots,
  // and it applies its slot even for the group used before.
  gCurrentGroup = -1;
  gLastSwitchTool = 0;
}

namespace {

PenOptionSet* CursorRecord(int32_t cursor) {
  // The size is tested before the number is read, as a shorter record could not hold the fields.
  // The answer points into PenOptionSets, so it must not be held across an insert.
  for (PenOptionSet& r : PenOptionSets())
    if (r.size() >= (size_t)kCursorRecordSize && (int32_t)Get32(r.data(), 0) == cursor) return &r;
  return nullptr;
}

void CaptureCursorSettings(int32_t toolId, PenOptionSet& r) {
  Put32(r.data(), 4, (uint32_t)toolId);
  Put32(r.data(), 8, PressureOptions.Get());
  Put32(r.data(), 12, 0);
  // The pen record fills bytes 16 to 55, between the four leading words and the link at 56.
  CapturePenOptions(toolId, r.data() + 16);
  Put32(r.data(), 56, 0);
}

}  // namespace

int32_t SwitchTabletCursorSettings(int32_t newCursor, int32_t oldCursor, int32_t toolId, bool keep) {
  // The old cursor's record is written first, because applying the new one overwrites the live
  // settings it is captured from.
  if (PenOptionSet* old = CursorRecord(oldCursor)) CaptureCursorSettings(toolId, *old);
  PenOptionSet* r = CursorRecord(newCursor);
  // A cursor seen for the first time starts from the settings in force, and the 0 answered names
  // no tool to change to.
  if (!r) {
    PenOptionSet made(kCursorRecordSize, 0);
    Put32(made.data(), 0, (uint32_t)newCursor);
    CaptureCursorSettings(toolId, made);
    PenOptionSets().insert(PenOptionSets().begin(), std::move(made));
    RestoreCursorSettings() = false;
    return 0;
  }
  if (keep && !RestoreCursorSettings()) {
    CaptureCursorSettings(toolId, *r);
  } else {
    // A record read from the settings file names any number: only a tool the factory makes
    // is answered (and its settings applied as that tool's).
    int32_t stored = (int32_t)Get32(r->data(), 4);
    if (!ToolCanBeMade(stored)) stored = 0;
    if (stored == kSprayTool) ApplyAirbrushOptions(r->data() + 16);
    else if (ApplyPenOptions(stored ? stored : toolId, r->data() + 16)) NotifyToolPenChanged();
    PressureOptions.Set((uint8_t)Get32(r->data(), 8));
  }
  // The restore request counts for one switch: it is cleared on this path and on the one that
  // makes a new record.
  RestoreCursorSettings() = false;
  // Read again because the keep branch has just stored toolId there, which is then the tool
  // answered.
  int32_t answer = (int32_t)Get32(r->data(), 4);
  return ToolCanBeMade(answer) ? answer : 0;
}
