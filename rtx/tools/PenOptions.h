// The pen settings exchanged as one 40-byte record (PenOptionRecord, a layout stored in
// RTX.PRF): the named option sets of the pen and spray tables, and the slot each tool
// group keeps of its tip, opacity, fade and spacing.
#pragma once

#include <cstdint>
#include <string>

constexpr int kPenOptionRecordSize = 40;
constexpr int kToolGroupSlotOffset = 183;  // in the pen block: four 16-byte slots
constexpr int kToolGroupSlotSize = 16;

// Bits of a record's applies word.
enum : uint16_t {
  kApplySize = 0x0001,
  kApplyOpacity = 0x0002,
  kApplyFade = 0x0004,
  kApplySoft = 0x0008,
  kApplySpacing = 0x0010,
  kApplyShape = 0x0020,
  kApplyColours = 0x0040,
  kApplyPattern = 0x0080,
  kApplyDotSize = 0x0100,
  kApplySmudgeStrength = 0x4000,
  kApplySoftOn = 0x8000,
};

// The group of a tool's pen settings: 2 the shape tools, 1 the eraser, 3 the retouching
// tools, 0 every other.
int32_t PenToolGroup(int32_t toolId);
// Fills a record from the current settings and picture.
void CapturePenOptions(int32_t toolId, uint8_t* record);
// Applies a pen record; true when the tip image was made anew.
bool ApplyPenOptions(int32_t toolId, const uint8_t* record);
// Applies a spray record.
void ApplyAirbrushOptions(const uint8_t* record);
// Applies entry index of the pen or spray table (an empty entry: nothing) and answers its
// name, read within its 16 bytes.
std::string ApplyOptionSet(int32_t index, bool spray);
// The names of the non-empty entries of a table, in order.
void FillOptionSetNames(bool spray, std::string* names, int32_t* count);
// Stores the current group's settings in its slot and applies the slot of the tool's group;
// 0 when the group stays. -1 stores and forgets the group (the program's end).
int32_t SwitchPenSettingsGroup(int32_t toolId);
// The settings of each tablet cursor (the stylus's tip and its eraser end), kept as the
// records of PenOptionSets (60 bytes: cursor, tool id, pressure options, 0, a pen record,
// a link written as 0). When another cursor comes near the tablet the old cursor's record
// takes the current settings and the new cursor's record is applied (or, with keep while
// nothing was restored yet, takes the current settings); answers the new cursor's tool (0
// without a record, or when the stored id is no tool the factory makes).
int32_t SwitchTabletCursorSettings(int32_t newCursor, int32_t oldCursor, int32_t toolId, bool keep);
constexpr int kCursorRecordSize = 60;

// Slots 0-2 take pen option set 0 (slot 3 stays empty); no group is current.
void ResetPenSettingsGroups();
