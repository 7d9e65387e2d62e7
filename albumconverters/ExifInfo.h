// A photo's Exif information as the album program carries it, and the split of its text
// into the items that are shown.
//
// ExifInfo is the record a format converter fills through command 14: the packed shooting
// date and time and a text of items (CR between items, TAB between name and value). The
// text belongs to the record and is released with it. PhxExifItems keeps a private copy of
// a text and points its items into that copy.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/contract/ExifItemNames.h"
#include "plugins/contract/XtndInterface.h"

class ExifInfo : public ExifInfoRecord {
 public:
  ExifInfo();
  ~ExifInfo();
  ExifInfo(const ExifInfo&) = delete;
  ExifInfo& operator=(const ExifInfo&) = delete;

  void Reset();
  // After a converter filled the record: the text ends within what was allocated, and
  // textLength says how much that was (0 without text).
  void SealText();

  static ExifInfoRecord* XTND_CALL AllocText(ExifInfoRecord* record);
  static void XTND_CALL FreeText(ExifInfoRecord* record);

 private:
  void Install();
  // What AllocText handed out, so that a converter that changes textLength afterwards
  // cannot make the host read past the text.
  uint32_t allocated_ = 0;
  friend uint32_t& ExifAllocatedBytes(ExifInfoRecord* record);
};


// Program-wide word of hidden items (bit i set: known item i is not shown); kept by the
// preferences.
uint32_t ExifHiddenItems();
void SetExifHiddenItems(uint32_t hidden);

class PhxExifItems {
 public:
  struct Item {
    uint32_t flag;      // the item's bit, 0 for a name outside the table
    const char* name;
    const char* value;  // null when the item has none
  };

  explicit PhxExifItems(const char* text);  // throws ImagingError(12004) without memory
  ~PhxExifItems();
  PhxExifItems(const PhxExifItems&) = delete;
  PhxExifItems& operator=(const PhxExifItems&) = delete;

  int Count() const { return int(items_.size()); }
  const Item& At(int i) const { return items_[size_t(i)]; }
  bool IsShown(int i) const;
  std::string DisplayText() const;

 private:
  char* copy_ = nullptr;
  std::vector<Item> items_;
};

// All-zero FILETIME for date and time 0; otherwise the packed local date and time as they
// are, without time-zone conversion.
void PackedDateTimeToFileTime(uint32_t date, uint32_t time, FILETIME* out);
