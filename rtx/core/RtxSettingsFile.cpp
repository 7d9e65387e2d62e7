/*
 * Moves the global settings blocks between memory and one sequential file, and puts values outside
 * their ranges back to factory ones. Loading sets defaults, reads the head, then either fills the
 * blocks directly or converts the older record layout, and both branches end in the same repair
 * pass. There are no seeks: each piece starts where the previous read or write stopped, so reader
 * and writer must handle the pieces in the same order and sizes. Values that belong to one run are
 * cleared or rebuilt after loading. Saving goes through a temporary file that takes the final name
 * at the end.
 */
#include "rtx/core/RtxSettingsFile.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rtx/core/AutoBackup.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtxcom3/rtxcom3.h"

namespace {

constexpr int kOldDrawSize = 247;
constexpr int kOldProgramSize = 762;
// The largest of the three old pieces, so it also sizes the one buffer they share. The 32 records
// of 28 bytes use its first 896 bytes; the rest is read but not converted.
constexpr int kOldPenSize = 2240;
constexpr int kOldPenRecordSize = 28;
constexpr int kOldPenRecords = 32;
constexpr int kMaxPenOptionSets = 255;

// Turns a failed read into a count of 0, so callers need only compare with the size they asked
// for. A short read leaves the tail of the buffer as it was.
int ReadBytes(int handle, void* buffer, int count) {
  const int n = wlread(handle, buffer, (unsigned)count);
  return n < 0 ? 0 : n;
}

// The working new-image values start from the ones kept with the New dialog.
void TakeRememberedNewImageValues() {
  NewImageResolutionX.Set(RememberedResolutionX.Get());
  NewImageResolutionY.Set(RememberedResolutionY.Get());
  NewImageWidth.Set(RememberedWidth.Get());
  NewImageHeight.Set(RememberedHeight.Get());
  NewImageBackground.Set(RememberedBackground.Get());
  NewImageColourKind.Set(RememberedColourKind.Get());
}

// The source is terminated first, so the full-length copy carries the terminator along even when
// the file filled the whole field.
void CopyRememberedPaletteName() {
  char* remembered = RememberedPaletteName();
  remembered[kPaletteNameLength - 1] = 0;
  std::memcpy(NewImagePaletteName(), remembered, kPaletteNameLength);
}

void SetDefaultPaletteNames() {
  std::memset(NewImagePaletteName(), 0, kPaletteNameLength);
  std::memset(RememberedPaletteName(), 0, kPaletteNameLength);
  std::strcpy(NewImagePaletteName(), kDefaultPaletteName);
  std::strcpy(RememberedPaletteName(), kDefaultPaletteName);
}

// Reads the count and the sets; the list comes back with the last written set in front.
void ReadPenOptionSets(int handle) {
  std::vector<PenOptionSet>& sets = PenOptionSets();
  // Cleared before the count is read, so a file that ends here, or a count such as 0, 256 or -1,
  // leaves an empty list rather than the previous one.
  sets.clear();
  int32_t count = 0;
  if (ReadBytes(handle, &count, 4) != 4 || count < 1 || count > kMaxPenOptionSets) return;
  for (int i = 0; i < count; ++i) {
    PenOptionSet set(kPenOptionSetSize, 0);
    // A set cut off by the end of the file is dropped, while the complete ones before it stay.
    if (ReadBytes(handle, set.data(), kPenOptionSetSize) != kPenOptionSetSize) break;
    std::memset(set.data() + 56, 0, 4);  // the list link carries no data
    // Inserting at the front reverses the order: sets stored as 1, 2, 3 come back as 3, 2, 1.
    sets.insert(sets.begin(), std::move(set));
  }
}

bool WritePenOptionSets(int handle) {
  const std::vector<PenOptionSet>& sets = PenOptionSets();
  // An empty list writes not even a count. The reader then fails to get its four bytes and also
  // ends with no sets.
  if (sets.empty()) return true;
  const int32_t count = (int32_t)sets.size();
  if (wlwrite(handle, &count, 4) != 4) return false;
  for (const PenOptionSet& set : sets) {
    // Starting from zeros and copying at most 56 bytes keeps the link bytes 56-59 zero in the file
    // and pads a set that is shorter than the full size.
    uint8_t bytes[kPenOptionSetSize] = {};
    std::memcpy(bytes, set.data(), std::min<size_t>(set.size(), 56));
    if (wlwrite(handle, bytes, kPenOptionSetSize) != kPenOptionSetSize) return false;
  }
  return true;
}

// Copies the field's bytes from the same offset of the factory image, so the image passed must
// belong to the same block as the field.
template <typename T>
void ResetField(const SettingsField<T>& field, const uint8_t* factory) {
  std::memcpy(field.block + field.offset, factory + field.offset, sizeof(T));
}

// An outside value is replaced by the factory value, not by the nearest bound: a RecentFilesShown
// of 0 with the range 1 to 9 becomes 5. Comparing as long long lets signed and unsigned fields
// share the same test.
template <typename T>
void ClampToFactory(const SettingsField<T>& field, const uint8_t* factory, long long low, long long high) {
  const long long v = (long long)field.Get();
  if (v < low || v > high) ResetField(field, factory);
}

}  // namespace

SettingsFileHooks& GetSettingsFileHooks() {
  static SettingsFileHooks hooks;
  return hooks;
}

std::string SettingsFilePath() { return DocFolderPath() + kSettingsFileName; }

void RepairSettingsFields() {
  const uint8_t* d = FactoryDrawSettings();
  const uint8_t* p = FactoryProgramSettings();
  ClampToFactory(ShapeMode, d, 0, 2);
  const char key = WriteModeKey.Get();
  if (key != '2' && key != '7' && key != '8' && key != '9') ResetField(WriteModeKey, d);
  ClampToFactory(ColourModel, d, 0, 1);
  ClampToFactory(AntiAliasQuality, d, 0, 1);
  ClampToFactory(FillGradationShape, d, 1, 6);
  // Two selectors share this field, and each may be 0 to 3: 0x23 passes, while 0x04 and 0x40 reset
  // the whole field.
  if ((GradationRampKind.Get() & 0x0F) > 3 || (GradationRampKind.Get() >> 4) > 3) ResetField(GradationRampKind, d);
  // With bit 0x80 set the value is accepted whatever its other bits are; without it, it must not
  // exceed 100.
  if (!(FillOpacity.Get() & 0x80) && FillOpacity.Get() > 100) ResetField(FillOpacity, d);
  ClampToFactory(GradationStartX, d, 0, 100);
  ClampToFactory(GradationStartY, d, 0, 100);
  ClampToFactory(GradationAngle, d, 0, 5759);
  ClampToFactory(TransparencyMethod, d, 0, 7);
  ClampToFactory(PartsSizeLimit, d, 100, 9999);
  // Indexes and counts of the option panels: a list entry, a tab, a grid's cells.
  ClampToFactory(FillGapCheck, d, 0, 4);
  ClampToFactory(DotSizeSetting, d, 0, 3);
  // Only the two low bits are cleared, so the other flags in byte 142 survive.
  if (GridUnit() > 2) DrawSettings[142] &= (uint8_t)~0x03;

  ClampToFactory(NewImageColourKind, p, 0, 4);
  ClampToFactory(RememberedColourKind, p, 0, 4);
  ClampToFactory(NewImageResolutionX, p, 10, 9999);
  ClampToFactory(NewImageResolutionY, p, 10, 9999);
  ClampToFactory(RememberedResolutionX, p, 10, 9999);
  ClampToFactory(RememberedResolutionY, p, 10, 9999);
  ClampToFactory(NewImageWidth, p, 1, 9999);
  ClampToFactory(NewImageHeight, p, 1, 9999);
  ClampToFactory(RememberedWidth, p, 1, 9999);
  ClampToFactory(RememberedHeight, p, 1, 9999);
  ClampToFactory(CenterPictureByte, p, 0, 1);
  ClampToFactory(FixedRotationAngle, p, 0, 5744);
  ClampToFactory(ColourRangeWidth, p, 0, 90);
  ClampToFactory(ColourRangeKind, p, 0, 3);
  ClampToFactory(PenPanelTab, p, 0, 3);
  ClampToFactory(PickUpColourCount, p, 1, 16);
  ClampToFactory(UndoCount, p, 2, 99);
  ClampToFactory(GradationRampOffset, p, 0, 199);
  ClampToFactory(ColourPalettePage, p, 0, 4);
  // The gradation pair of the colour palette: a damaged record becomes undefined.
  for (int i = 0; i < 2; ++i) RepairGradationRecord(ProgramSettings + kGradationSettingsOffset + 54 * i);
  ClampToFactory(SizeDialogUnit, p, 0, 3);
  // Has to come before the tool bar check below, which uses this count as its loop bound and would
  // otherwise run past the button list.
  ClampToFactory(ToolBarButtonCount, p, 0, kToolBarButtonsLength);
  ClampToFactory(ToolBarPosition, p, 0, 3);
  ClampToFactory(RecentFilesShown, p, 1, 9);
  ClampToFactory(MenuModeByte, p, 0, 2);
  const int32_t moveSize = SelectionMoveSize.Get();
  if (moveSize != 150 && moveSize != 300 && moveSize != 450 && moveSize != 600) ResetField(SelectionMoveSize, p);

  // The tool bar: indexes of the 40-entry command table or separators, each command once.
  bool toolBarValid = true;
  bool seen[40] = {};
  for (int i = 0; i < ToolBarButtonCount.Get(); ++i) {
    const uint8_t entry = ProgramSettings[kToolBarButtonsOffset + i];
    if (entry == 255) continue;
    // The range test stands first so that seen is not indexed beyond its 40 entries.
    if (entry >= 40 || seen[entry]) toolBarValid = false;
    else seen[entry] = true;
  }
  // Count and list go back together, because a factory count over a damaged list would still show
  // bad entries.
  if (!toolBarValid) {
    ResetField(ToolBarButtonCount, p);
    std::memcpy(ProgramSettings + kToolBarButtonsOffset, p + kToolBarButtonsOffset, kToolBarButtonsLength);
  }
  // The tool palette's order must name every tool once.
  bool placed[kToolPaletteOrderLength] = {};
  // As many entries as there are tools, all in range and none repeated, means none is missing, so
  // no separate search for absent tools is needed.
  bool orderValid = true;
  for (int i = 0; i < kToolPaletteOrderLength; ++i) {
    const uint8_t tool = ProgramSettings[kToolPaletteOrderOffset + i];
    if (tool >= kToolPaletteOrderLength || placed[tool]) orderValid = false;
    else placed[tool] = true;
  }
  if (!orderValid)
    std::memcpy(ProgramSettings + kToolPaletteOrderOffset, p + kToolPaletteOrderOffset, kToolPaletteOrderLength);
  // The filters' parameters within their dialogs' ranges.
  const uint8_t* f = FactoryFilterSettings();
  ClampToFactory(PosterizeLevels, f, 2, 256);
  ClampToFactory(SepiaHue, f, 0, 359);
  ClampToFactory(SepiaSaturation, f, 0, 255);
  for (int c = 0; c < 4; ++c) ClampToFactory(GammaCoefficient(c), f, 10, 400);
  ClampToFactory(GaussianRadius, f, 7, 100);
  ClampToFactory(SharpenStrength, f, 0, 2);
  ClampToFactory(BlurDetailStrength, f, 1, 10);
  ClampToFactory(SharpenDetailStrength, f, 1, 10);
  ClampToFactory(MinMaxSize, f, 1, 8);
  ClampToFactory(MosaicCellSize, f, 2, 100);
  for (int i = 0; i < 25; ++i) ClampToFactory(CustomKernelValue(i), f, -999, 999);
  ClampToFactory(CustomDivisor, f, -999, 999);
  ClampToFactory(CustomOffset, f, -999, 999);
  ClampToFactory(CustomListPosition, f, 0, 49);
  ClampToFactory(NoiseAmount, f, 1, 999);
  ClampToFactory(NoiseColour, f, 0, 1);
  ClampToFactory(DiffuseStrength, f, 1, 40);
  ClampToFactory(LensStrength, f, 1, 100);
  ClampToFactory(LensCutEdges, f, 0, 1);
  ClampToFactory(LensRippleAmplitude, f, 0, 20);
  ClampToFactory(WindLength, f, 1, 100);
  ClampToFactory(WindThreshold, f, 0, 255);
  ClampToFactory(WindDirection, f, 0, 1);
  ClampToFactory(TileWidth, f, 1, 32767);
  ClampToFactory(TileHeight, f, 1, 32767);
  // Only the low 14 bits must be nonzero; the top two bits alone do not make the value valid.
  if ((TileJoint.Get() & 0x3FFF) == 0) ResetField(TileJoint, f);
  {
    const int16_t size = UnfocusSize.Get();
    if (size != 3 && size != 5 && size != 7) ResetField(UnfocusSize, f);
  }
  ClampToFactory(RippleAmplitude, f, 1, 999);
  ClampToFactory(EdgeWidth, f, 1, 9999);
  ClampToFactory(EdgeDensity, f, 1, 255);
  ClampToFactory(EdgeBalance, f, -255, 255);
  ClampToFactory(RippleWavelength, f, 1, 999);
  ClampToFactory(ShapeFramePart, f, 0, 199);
  ClampToFactory(ShapeFrameBlur, f, 0, 3);
  // Texts of the block always end inside their fields.
  NewImagePaletteName()[kPaletteNameLength - 1] = 0;
  RememberedPaletteName()[kPaletteNameLength - 1] = 0;
}

bool ReadSettingsFile() {
  SettingsFileHooks& hooks = GetSettingsFileHooks();
  SetDefaultPaletteNames();
  if (hooks.resetPenSettingsGroups) hooks.resetPenSettingsGroups();
  // With MMX and no file to read, both bits set here remain at the end. The last step sets only
  // bit 0x01 again.
  if (HasMMX()) MmxFlags.Set((uint8_t)(MmxFlags.Get() | 0x81));

  bool result = true;
  const std::string path = SettingsFilePath();
  const int handle = wlopen(path.c_str(), 0);
  if (handle == -1) {
    // Fetched straight after the failed open, before another call can change it. Any other error,
    // such as a missing folder or a denied access, answers true and keeps the settings in memory.
    const DWORD error = GetLastError();
    result = error != ERROR_FILE_NOT_FOUND;
  } else {
    common_file_head head{};
    const int got = ReadBytes(handle, &head, sizeof head);
    // A short head or a version outside the range skips the repair as well, so the blocks stay as
    // they were before the call.
    if (got == (int)sizeof head && head.version >= 3 && head.version <= 254) {
      if (head.version == 3) {
        ReadOldSettingsFile(handle);
      } else {
        ReadBytes(handle, DrawSettings, kDrawSettingsSize);
        ReadBytes(handle, ProgramSettings, kProgramSettingsSize);
        // Must follow the program block, since it overwrites the working values just read: a
        // stored width of 99 with a remembered width of 1234 gives 1234.
        TakeRememberedNewImageValues();
        CopyRememberedPaletteName();
        ReadBytes(handle, PenSettings, kPenSettingsSize);
        ReadBytes(handle, FilterSettings, kFilterSettingsSize);
        // Cleared after the blocks are read, so a value left by the run that wrote the file does
        // not come back.
        PenTipPicture.Set(0);
        PenPanelPicture.Set(0);
        SaveOrLoadBackupSettings(handle, 0);
        ReadPenOptionSets(handle);
      }
      RepairSettingsFields();
    }
    wlclose(handle);
  }
  // The pattern slots never keep what a file held: the pattern loader fills them afresh.
  FillPatternPicture1.Set(0);
  FillPatternPicture2.Set(0);
  if (hooks.reloadFillPatterns) hooks.reloadFillPatterns();
  if (HasMMX()) MmxFlags.Set((uint8_t)(MmxFlags.Get() | 0x01));
  else MmxFlags.Set(0);
  return result;
}

bool ReadOldSettingsFile(int handle) {
  // Zeroed here and again before each later piece, so a truncated file yields zeros instead of
  // leftovers from the piece before.
  uint8_t* buffer = (uint8_t*)std::calloc(1, kOldPenSize);
  if (!buffer) return false;
  ReadBytes(handle, buffer, kOldDrawSize);
  // The first four bytes hold the block's size and keep their current value, as do the bytes from
  // 147 on.
  std::memcpy(DrawSettings + 4, buffer + 4, 143);  // bytes 4-146
  DrawSettings[25] = 0;
  DrawSettings[141] = 0;
  // The old steps are whole numbers and the new ones are scaled by 65536, so 5 becomes 327680. The
  // shift is done unsigned to avoid signed overflow.
  GridStepX.Set((int32_t)((uint32_t)GridStepX.Get() << 16));
  GridStepY.Set((int32_t)((uint32_t)GridStepY.Get() << 16));

  std::memset(buffer, 0, kOldPenSize);
  ReadBytes(handle, buffer, kOldProgramSize);
  // Only bytes 4-761 come from the old block; the longer current block keeps its size value and
  // its tail.
  std::memcpy(ProgramSettings + 4, buffer + 4, kOldProgramSize - 4);
  for (int off : {174, 176, 178, 180}) SettingsField<uint16_t>{ProgramSettings, off}.Set(0);
  TakeRememberedNewImageValues();
  CenterPictureByte.Set(1);
  ProgramSettings[211] = 0;
  ProgramSettings[213] = 0;
  ProgramSettings[224] = 0;
  // The same-colour tolerance reaches 90 on the hue basis (0) and 64 on the others.
  const uint16_t limit = ColourRangeKind.Get() == 0 ? 90 : 64;
  // Capping before the repair pass keeps the value near what was stored: 95 on basis 0 becomes 90,
  // where the repair alone would put the factory value.
  if (ColourRangeWidth.Get() > limit) ColourRangeWidth.Set(limit);
  for (int i = 0; i < 20; ++i) {
    SettingsField<uint16_t> value{ProgramSettings, kGridHistoryOffset + i * 2};
    // The history counts in sixteenths now, so 5 becomes 80 and 10 becomes 160.
    value.Set((uint16_t)(value.Get() * 16));
  }
  PanelFlags.Set(PanelFlags.Get() | 0x40);
  CopyRememberedPaletteName();
  DrawSettings[25] = 0;

  std::memset(buffer, 0, kOldPenSize);
  ReadBytes(handle, buffer, kOldPenSize);
  for (int i = 0; i < kOldPenRecords; ++i) {
    const uint8_t* old = buffer + i * kOldPenRecordSize;
    const uint8_t oldFlags = old[0];
    // A record without flags is skipped, leaving what the current list holds in that place.
    if (oldFlags == 0) continue;
    // Old records 0-15 go to the start of the first list and 16-31 to the start of the second, so
    // record 20 becomes entry 4 of the second.
    const bool second = i >= 16;
    uint8_t* record = PenSettings + (second ? kPenListLength * kPenRecordSize : 0) +
                      (second ? i - 16 : i) * kPenRecordSize;
    // The low six bits carry over and 0x80 moves to 0x8000. The source of 0x4000 differs by list:
    // 0x40 in the first, 0x08 in the second, where 0x08 is then removed. So 0xC1 gives 0xC001 in
    // the first list but 0x8001 in the second, and 0x89 in the second gives 0xC001.
    uint16_t flags = oldFlags & 0x3F;
    if (oldFlags & 0x80) flags |= 0x8000;
    if (!second && (oldFlags & 0x40)) flags |= 0x4000;
    if (second && (oldFlags & 0x08)) flags = (uint16_t)((flags & ~0x08) | 0x4000);
    std::memcpy(record, &flags, 2);
    record[8] = old[1];
    record[9] = old[2];
    record[10] = old[3];
    std::memcpy(record + 4, old + 4, 4);    // the two 16-bit values
    std::memcpy(record + 12, old + 8, 4);   // the 32-bit value
    std::memcpy(record + 24, old + 12, 16); // the name
  }
  // These 16 bytes arrived with the copy of bytes 4-146 and are not kept.
  std::memset(DrawSettings + 107, 0, 16);
  std::free(buffer);
  return true;
}

bool WriteSettingsFile() {
  const std::string path = SettingsFilePath();
  const std::string temp = path + ".$$$";
  common_file_head head{};
  makeCOMhead(&head);
  // Version, type and title are set after makeCOMhead, so they stand whatever it put there.
  head.version = kSettingsFileVersion;
  head.type = 1;
  std::memset(head.title, 0, sizeof head.title);
  std::strcpy(head.title, kSettingsFileTitle);
  // Brought up to date before the blocks are written.
  OneShotModeByte.Set(OneShotMode);

  const int handle = wlopen(temp.c_str(), 2);
  if (handle == -1) return false;
  struct Piece {
    const void* data;
    int size;
  };
  const Piece pieces[] = {{&head, (int)sizeof head},
                          {DrawSettings, kDrawSettingsSize},
                          {ProgramSettings, kProgramSettingsSize},
                          {PenSettings, kPenSettingsSize},
                          {FilterSettings, kFilterSettingsSize}};
  bool ok = true;
  // After the first failure the remaining pieces are skipped. A short write counts as a failure,
  // which is how a full disk shows.
  for (const Piece& piece : pieces)
    if (ok && wlwrite(handle, piece.data, (unsigned)piece.size) != piece.size) ok = false;
  if (ok && SaveOrLoadBackupSettings(handle, 1) != 0) ok = false;
  if (ok && !WritePenOptionSets(handle)) ok = false;
  // The file is closed whether or not the writes succeeded, and before the move, which an open
  // handle could block. A failing close also prevents the replacement.
  if (wlclose(handle) != 0) ok = false;
  // The move is not tried after a failure. In either case the temporary file is deleted and the
  // old settings file stays in place.
  if (!ok || !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temp.c_str());
    return false;
  }
  return true;
}
