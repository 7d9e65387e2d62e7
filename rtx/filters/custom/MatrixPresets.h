// The named 5 x 5 matrices of the custom filter and their file "RTX_CUST.PTN" in the DOC
// folder: 13 bytes "MatrixFilter" and a zero, then one 133-byte record a used slot, in
// slot order. At most 50 slots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#pragma pack(push, 1)
struct MatrixPreset {
  int32_t reserved;  // written 0, set to 0 when read
  int32_t offset;
  int32_t divisor;
  int32_t kernel[25];
  char name[21];  // Shift-JIS, at most 19 bytes and a zero
};
#pragma pack(pop)
static_assert(sizeof(MatrixPreset) == 133, "a preset record is 133 bytes");

constexpr int kMatrixPresetSlots = 50;
constexpr int kMatrixPresetNameBytes = 19;
extern const char kMatrixPresetFile[];   // "RTX_CUST.PTN"
extern const char kMatrixPresetMagic[13];

class MatrixPresets {
 public:
  // Empties the slots, then fills slots 0, 1, ... from the file in its order; a missing or
  // foreign file gives none, a truncated one the records before the break.
  void Load(const std::string& path);
  // Writes a new file beside path and puts it in place only when it is complete, so that a
  // failed write keeps the old file; false then.
  bool Save(const std::string& path) const;
  // The slot of the name (its first 19 bytes, cut between characters): the slot that holds
  // it already, else the first empty one. -1 when every slot is used (nothing changes).
  int Register(const char* name, int32_t offset, int32_t divisor, const int32_t kernel[25]);
  void Delete(int slot);
  const MatrixPreset* At(int slot) const;
  int Count() const;

 private:
  std::unique_ptr<MatrixPreset> slots_[kMatrixPresetSlots];
};

// A name cut to the record's 19 bytes, never inside a double-byte character.
std::string CutPresetName(const char* name);
