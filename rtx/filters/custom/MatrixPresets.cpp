/*
 * Keeps a table of named 5 x 5 matrices in memory and moves it to and from one file. Load replaces
 * the whole table and Save writes out the used slots, while Register, Delete, At and Count work on
 * memory alone, so a change reaches the disk only with the next Save. An empty slot is a null
 * pointer.
 */
#include "rtx/filters/custom/MatrixPresets.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "platform/Sjis.h"
#include "rtxcom3/rtxcom3.h"

const char kMatrixPresetFile[] = "RTX_CUST.PTN";
const char kMatrixPresetMagic[13] = "MatrixFilter";

std::string CutPresetName(const char* name) {
  std::string text = name ? name : "";
  // A null name counts as an empty one.
  text.resize(sjis::WholeCharsLength(text.data(), text.size(), (size_t)kMatrixPresetNameBytes));
  return text;
}

void MatrixPresets::Load(const std::string& path) {
  for (auto& slot : slots_) slot.reset();
  const int handle = wlopen(path.c_str(), 0);
  if (handle == -1) return;
  char magic[13];
  // The comparison takes in the closing zero of the magic.
  if (wlread(handle, magic, sizeof magic) == (int)sizeof magic && !std::memcmp(magic, kMatrixPresetMagic, 13)) {
    for (int i = 0; i < kMatrixPresetSlots; ++i) {
      MatrixPreset record;
      if (wlread(handle, &record, sizeof record) != (int)sizeof record) break;
      record.reserved = 0;
      // a name that runs to the end of its field is ended inside it
      record.name[sizeof record.name - 1] = 0;
      slots_[i].reset(new (std::nothrow) MatrixPreset(record));
      if (!slots_[i]) break;
    }
  }
  wlclose(handle);
}

bool MatrixPresets::Save(const std::string& path) const {
  const std::string temp = path + ".$$$";
  const int handle = wlopen(temp.c_str(), 2);
  if (handle == -1) return false;
  bool ok = wlwrite(handle, kMatrixPresetMagic, 13) == 13;
  // Empty slots leave no gap in the file: presets in slots 0 and 2 come back from Load in 0 and 1.
  for (const auto& slot : slots_)
    if (ok && slot) ok = wlwrite(handle, slot.get(), sizeof(MatrixPreset)) == (int)sizeof(MatrixPreset);
  if (wlclose(handle) != 0) ok = false;
  if (ok && ::MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  wldelete(temp.c_str());
  return false;
}

int MatrixPresets::Register(const char* name, int32_t offset, int32_t divisor, const int32_t kernel[25]) {
  const std::string cut = CutPresetName(name);
  int slot = -1;
  // The name is sought in all slots before an empty one is taken. With slot 0 empty and the name
  // in slot 3, the result is 3, not a second entry in 0.
  for (int i = 0; i < kMatrixPresetSlots && slot < 0; ++i)
    if (slots_[i] && cut == slots_[i]->name) slot = i;
  for (int i = 0; i < kMatrixPresetSlots && slot < 0; ++i)
    if (!slots_[i]) slot = i;
  if (slot < 0) return -1;
  if (!slots_[slot]) {
    slots_[slot].reset(new (std::nothrow) MatrixPreset{});
    if (!slots_[slot]) return -1;
  }
  MatrixPreset& p = *slots_[slot];
  // Clearing the record keeps the tail of a longer old name out of the file.
  std::memset(&p, 0, sizeof p);
  p.offset = offset;
  p.divisor = divisor;
  std::memcpy(p.kernel, kernel, sizeof p.kernel);
  std::memcpy(p.name, cut.c_str(), cut.size() + 1);
  return slot;
}

void MatrixPresets::Delete(int slot) {
  if (slot >= 0 && slot < kMatrixPresetSlots) slots_[slot].reset();
}

const MatrixPreset* MatrixPresets::At(int slot) const {
  return slot >= 0 && slot < kMatrixPresetSlots ? slots_[slot].get() : nullptr;
}

int MatrixPresets::Count() const {
  int n = 0;
  for (const auto& slot : slots_) n += slot ? 1 : 0;
  return n;
}
