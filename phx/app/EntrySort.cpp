/*
 * Orders album entries for the sort commands. SortKeyOf gathers what the comparisons need from one
 * entry, GetEntryComparison turns a command id into a comparison, and ShellSortKeys applies it to
 * a vector of key pointers. A comparison returns a negative number when its first key goes first,
 * and those on other properties fall back to ByName when the property ties. Keys point into their
 * entries, so the entries must stay alive and in place until the sort is over.
 */
#include "phx/app/EntrySort.h"

#include <cstring>

#include "phx/core/base/PathInfo.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumbase/PhxSjis.h"
#include "phx/core/catalog/PhxKeyword.h"

namespace {

constexpr uint32_t kEntryIsPart = 0x01;

// Reducing a result to -1, 0 or 1 also makes it safe to negate, which ShellSortKeys does for a
// descending sort.
int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The start of the extension (its dot) in a name, or its end when it has none.
const char* ExtensionOf(const char* name) {
  const char* dot = sjis::ExtensionDot(name);
  return dot ? dot : name + std::strlen(name);
}

int CompareNoCase(const std::string& a, const std::string& b) { return Sign(sjis::CompareNoCase(a.c_str(), b.c_str())); }

// The stem decides before the extension, so "photo.jpg" is compared with "photo-1.jpg" as "photo"
// against "photo-1", and the dot never competes with the hyphen.
int ByName(const SortKey& a, const SortKey& b) {
  const char* na = a.record->name;
  const char* nb = b.record->name;
  const char* ea = ExtensionOf(na);
  const char* eb = ExtensionOf(nb);
  if (int c = CompareNoCase(std::string(na, ea), std::string(nb, eb))) return c;
  return CompareNoCase(ea, eb);
}

int ByType(const SortKey& a, const SortKey& b) {
  const bool pa = (a.record->flags & kEntryIsPart) != 0;
  const bool pb = (b.record->flags & kEntryIsPart) != 0;
  // Entries with the part flag follow all others, whatever their extensions.
  if (pa != pb) return pa ? 1 : -1;
  auto extension = [](const SortKey& k, bool part) {
    const char* source = part && !k.ownLocation.empty() ? k.ownLocation.c_str() : k.record->name;
    return std::string(ExtensionOf(source));
  };
  if (int c = CompareNoCase(extension(a, pa), extension(b, pb))) return c;
  return ByName(a, b);
}

int ByFileSize(const SortKey& a, const SortKey& b) {
  if (a.record->fileSize != b.record->fileSize) return a.record->fileSize < b.record->fileSize ? -1 : 1;
  return ByName(a, b);
}

int ByDate(const SortKey& a, const SortKey& b) {
  // The date sits above the time in one number, so the time matters only on equal dates. The
  // larger value goes first: ascending means newest first.
  const uint32_t da = (uint32_t)a.record->date << 16 | a.record->time;
  const uint32_t db = (uint32_t)b.record->date << 16 | b.record->time;
  if (da != db) return da > db ? -1 : 1;
  return ByName(a, b);
}

// Ranks the stored types 0, 2, 1 in that order; ByColours asks only when the bit depths are equal,
// so 8-bit indexed precedes 8-bit grey.
int ColourRank(int32_t type) {
  switch (type) {
    case 0: return 0;  // monochrome
    case 2: return 1;  // indexed
    case 1: return 2;  // grey
    default: return 3;  // full colour and anything else
  }
}

int ByColours(const SortKey& a, const SortKey& b) {
  const uint32_t ba = (uint32_t)a.record->bitsPerPixel, bb = (uint32_t)b.record->bitsPerPixel;
  if (ba != bb) return ba < bb ? -1 : 1;
  const int ra = ColourRank(a.record->colorType), rb = ColourRank(b.record->colorType);
  if (ra != rb) return ra < rb ? -1 : 1;
  const uint32_t ca = (uint32_t)a.record->colors, cb = (uint32_t)b.record->colors;
  if (ca != cb) return ca < cb ? -1 : 1;
  return ByName(a, b);
}

int ByPictureSize(const SortKey& a, const SortKey& b) {
  // Widened before multiplying, so large dimensions don't overflow an int. Only the area counts:
  // 100x50 and 50x100 tie and go by name.
  const long long sa = (long long)a.record->width * a.record->height;
  const long long sb = (long long)b.record->width * b.record->height;
  if (sa != sb) return sa < sb ? -1 : 1;
  return ByName(a, b);
}

int ByMemo(const SortKey& a, const SortKey& b) {
  const bool ea = a.memo.empty(), eb = b.memo.empty();
  if (ea != eb) return ea ? -1 : 1;
  if (int c = CompareNoCase(a.memo, b.memo)) return c;
  return ByName(a, b);
}

int ByKeywords(const SortKey& a, const SortKey& b) {
  const int na = a.keywords ? a.keywords->Count() : 0;
  const int nb = b.keywords ? b.keywords->Count() : 0;
  if (na > 0 && nb > 0) {
    for (int i = 0; i < na && i < nb; ++i)
      if (int c = CompareNoCase(a.keywords->At(i), b.keywords->At(i))) return c;
    // All shared positions matched, so the shorter list goes first: "sea" before "sea, sun".
    if (na != nb) return na < nb ? -1 : 1;
  }
  return ByName(a, b);
}

int ByResolution(const SortKey& a, const SortKey& b) {
  if (a.record->xResolution != b.record->xResolution) return a.record->xResolution < b.record->xResolution ? -1 : 1;
  return ByName(a, b);
}

int ByShootingDate(const SortKey& a, const SortKey& b) {
  const bool ha = a.record->shotDate != 0, hb = b.record->shotDate != 0;
  // Entries with a shooting date precede those without; past this line both have one or neither
  // does.
  if (ha != hb) return ha ? -1 : 1;
  if (ha) {
    if (a.record->shotDate != b.record->shotDate) return a.record->shotDate > b.record->shotDate ? -1 : 1;
    if (a.record->shotTime != b.record->shotTime) return a.record->shotTime > b.record->shotTime ? -1 : 1;
  }
  return ByName(a, b);
}

int ByExif(const SortKey& a, const SortKey& b) {
  const bool ea = a.exif.empty(), eb = b.exif.empty();
  if (ea != eb) return ea ? -1 : 1;
  if (int c = CompareNoCase(a.exif, b.exif)) return c;
  return ByName(a, b);
}

}  // namespace

SortKey SortKeyOf(const PhxItemInfo& entry) {
  SortKey k;
  k.record = &entry.Record();
  k.memo = entry.Memo();
  k.keywords = &entry.Keywords();
  k.exif = entry.GetExifText();
  if (entry.OwnLocation()) k.ownLocation = entry.OwnLocation()->Path();
  return k;
}

EntryComparison GetEntryComparison(int commandId) {
  switch (commandId) {
    case CM_SORT_TYPE: return ByType;
    case CM_SORT_FILE_SIZE: return ByFileSize;
    case CM_SORT_DATE: return ByDate;
    case CM_SORT_COLOURS: return ByColours;
    case CM_SORT_PICTURE_SIZE:
    case CM_SORT_COLUMN_SIZE: return ByPictureSize;
    case CM_SORT_MEMO: return ByMemo;
    case CM_SORT_KEYWORDS: return ByKeywords;
    case CM_SORT_RESOLUTION: return ByResolution;
    case CM_SORT_SHOOTING_DATE: return ByShootingDate;
    case CM_SORT_EXIF: return ByExif;
    default: return ByName;
  }
}

// Sorts in place and returns whether anything moved; false means the keys were already in order.
// Ten keys are passed over with gaps 5, 2 and 1, while none or one gives gap 0 and no pass.
bool ShellSortKeys(std::vector<const SortKey*>& keys, int commandId, bool descending) {
  const EntryComparison compare = GetEntryComparison(commandId);
  const int n = (int)keys.size();
  bool changed = false;
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < n; ++i) {
      for (int j = i - gap; j >= 0; j -= gap) {
        int c = compare(*keys[j], *keys[j + gap]);
        // Negation reverses the whole comparison, including the name tie-break and the place of
        // empty memos.
        if (descending) c = -c;
        // The keys before j in this gap's chain are already ordered, so the first pair in order
        // ends the walk. Equal keys stop here too and don't count as a change.
        if (c <= 0) break;
        std::swap(keys[j], keys[j + gap]);
        changed = true;
      }
    }
  }
  return changed;
}
