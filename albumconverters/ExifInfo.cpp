// The Exif information record, its text callbacks and the split into shown items.
#include "albumconverters/ExifInfo.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "albumpicture/ImagingError.h"

namespace {
uint32_t gExifHiddenItems = 0;
}  // namespace

uint32_t ExifHiddenItems() { return gExifHiddenItems; }
void SetExifHiddenItems(uint32_t hidden) { gExifHiddenItems = hidden; }

ExifInfo::ExifInfo() {
  // The cast limits the clearing to the plain record and leaves allocated_ to its own initialiser.
  // It wipes the two callback pointers as well, so Install has to come after it.
  std::memset(static_cast<ExifInfoRecord*>(this), 0, sizeof(ExifInfoRecord));
  Install();
}

ExifInfo::~ExifInfo() { FreeText(this); }

void ExifInfo::Install() {
  allocate = &ExifInfo::AllocText;
  release = &ExifInfo::FreeText;
}

void ExifInfo::Reset() {
  // Freed before the memset, which would otherwise lose the pointer to the text.
  FreeText(this);
  std::memset(static_cast<ExifInfoRecord*>(this), 0, sizeof(ExifInfoRecord));
  Install();
}

// The callbacks are installed only by ExifInfo, so the record they get is one.
uint32_t& ExifAllocatedBytes(ExifInfoRecord* r) { return static_cast<ExifInfo*>(r)->allocated_; }

// Null means that memory ran out; a length of 0 gives the record back with a null text. An earlier
// text is freed first, and allocated_ stays 0 until the new one exists.
ExifInfoRecord* XTND_CALL ExifInfo::AllocText(ExifInfoRecord* r) {
  if (r->text) {
    std::free(r->text);
    r->text = nullptr;
  }
  ExifAllocatedBytes(r) = 0;
  if (r->textLength == 0) return r;
  r->text = static_cast<char*>(std::calloc(r->textLength, 1));
  if (!r->text) return nullptr;
  ExifAllocatedBytes(r) = r->textLength;
  return r;
}

void XTND_CALL ExifInfo::FreeText(ExifInfoRecord* r) {
  std::free(r->text);
  r->text = nullptr;
  ExifAllocatedBytes(r) = 0;
}

void ExifInfo::SealText() {
  const uint32_t allocated = ExifAllocatedBytes(this);
  if (text && allocated) {
    // If 10 bytes were allocated and the converter then set textLength to 50, text[9] becomes the
    // terminator and textLength goes back to 10.
    text[allocated - 1] = 0;
    textLength = allocated;
  } else {
    // A pointer the host did not hand out is not the host's to read or free.
    text = nullptr;
    textLength = 0;
  }
}

PhxExifItems::PhxExifItems(const char* text) {
  if (!text) return;
  const size_t length = std::strlen(text);
  copy_ = static_cast<char*>(std::malloc(length + 2));
  if (!copy_) ThrowNoMemory();
  std::memcpy(copy_, text, length);
  copy_[length] = copy_[length + 1] = 0;
  // Items are the non-empty stretches between CRs.
  size_t count = 0;
  for (char* p = copy_; *p;) {
    char* end = std::strchr(p, '\r');
    if (!end) end = p + std::strlen(p);
    if (end > p) ++count;
    p = *end ? end + 1 : end;
  }
  try {
    // Reserving the counted items here keeps the push_back calls below from allocating, so memory
    // can run out only at this point. The destructor does not run for an unfinished object, so
    // copy_ is freed by hand.
    items_.reserve(count);
  } catch (const std::bad_alloc&) {
    std::free(copy_);
    copy_ = nullptr;
    ThrowNoMemory();
  }
  for (char* p = copy_; *p;) {
    char* end = std::strchr(p, '\r');
    // Remembered now because the CR at end is overwritten with 0 below, after which the step to
    // the next item could not tell a CR from the end of the text.
    const bool last = end == nullptr;
    if (last) end = p + std::strlen(p);
    if (end > p) {
      *end = 0;
      char* name = p;
      while (*name == '\t') ++name;
      char* tab = std::strchr(name, '\t');
      const char* value = nullptr;
      if (tab) {
        *tab = 0;
        value = tab + 1;
        // The value is the second field only.
        if (char* more = std::strchr(tab + 1, '\t')) *more = 0;
      }
      uint32_t flag = 0;
      // The name's place in the table gives its bit: index 2 gives 4. An unknown name keeps 0, and
      // IsShown then hides it whatever the program-wide word says.
      for (int i = 0; i < kExifKnownItems; ++i)
        if (std::strcmp(name, kExifItemNames[i]) == 0) {
          flag = 1u << i;
          break;
        }
      items_.push_back(Item{flag, name, value});
    }
    p = last ? end : end + 1;
  }
}

PhxExifItems::~PhxExifItems() { std::free(copy_); }

bool PhxExifItems::IsShown(int i) const {
  const uint32_t flag = items_[size_t(i)].flag;
  return flag != 0 && (flag & ExifHiddenItems()) == 0;
}

std::string PhxExifItems::DisplayText() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    if (!IsShown(i)) continue;
    text += items_[size_t(i)].name;
    if (items_[size_t(i)].value) {
      text += '\t';
      text += items_[size_t(i)].value;
    }
    text += '\r';
  }
  return text;
}

void PackedDateTimeToFileTime(uint32_t date, uint32_t time, FILETIME* out) {
  out->dwLowDateTime = out->dwHighDateTime = 0;
  // A date of 0x07D10203 unpacks to year 2001, month 2, day 3. The lowest byte of time is not
  // used.
  if (date == 0 && time == 0) return;
  SYSTEMTIME st = {};
  st.wYear = WORD(date >> 16);
  st.wMonth = WORD((date >> 8) & 0xFF);
  st.wDay = WORD(date & 0xFF);
  st.wHour = WORD(time >> 24);
  st.wMinute = WORD((time >> 16) & 0xFF);
  st.wSecond = WORD((time >> 8) & 0xFF);
  SystemTimeToFileTime(&st, out);
}
