// Stamp-roller sets in section "StampRoller" of RTX.INI: "File", "Set", "Parts" and "Parm"
// followed by the set number in three digits, numbered from 0 without gaps.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/Sjis.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/files/parts/PartsLibrary.h"

namespace {

const char kRollerSection[] = "StampRoller";
// LoadStampRollerSet falls back on these values, one by one, for parameters out of bounds.
const RollerParams kDefaultParams;

// Three digits are the minimum width: "Set" and 7 give "Set007".
std::string RollerKey(const char* word, int n) {
  char key[32];
  std::snprintf(key, sizeof key, "%s%03d", word, n);
  return key;
}

// Copies a name up to the end of its text (blanks included: "my set" stays "my set"),
// cut to the field without splitting a double-byte character.
void CopyRollerName(char* out, const char* in, size_t inLength, int field) {
  // The field size counts the closing zero, so a field of 25 holds 24 bytes of text. A lead byte
  // that would land in the last of them is dropped, since its second byte no longer fits.
  size_t i = 0;
  while (i < inLength && in[i] && (int)i < field - 1) {
    const bool lead = sjis::IsLeadByte((unsigned char)in[i]);
    if (lead && ((int)i + 1 >= field - 1 || i + 1 >= inLength)) break;
    out[i] = in[i];
    if (lead) out[i + 1] = in[i + 1], ++i;
    ++i;
  }
  out[i] = 0;
}

// "%d,name": the count and the name after the first comma, read to the end of the text.
bool ParseSetValue(const char* text, int* count, char* name) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // "12,my set" gives 12 and "my set"; "12" and "12," are refused. Later commas stay part of the
  // name. The range of the count is left to the caller to check.
  if (end == text || *end != ',' || !end[1]) return false;
  *count = (int)v;
  CopyRollerName(name, end + 1, std::strlen(end + 1), 25);
  return name[0] != 0;
}

}  // namespace

// One zeroed block, owned by text_, holds the path and right behind it the parts. The parts can
// therefore start at an odd address: a path of 8 characters puts them at byte 9. Access to the
// record numbers has to go through memcpy, as in SetPart and GetPart.
SRollerSet::SRollerSet(int n, const char* libraryPath, const char* setName) {
  const size_t pathBytes = std::strlen(libraryPath ? libraryPath : "") + 1;
  // A count out of range throws the same exception as a failed allocation, so a caller has one
  // case to handle.
  if (n < 0 || n > 1000) throw std::bad_alloc();
  text_ = static_cast<char*>(std::calloc(pathBytes + sizeof(RollerPart) * (size_t)n + 1, 1));
  if (!text_) throw std::bad_alloc();
  std::memcpy(text_, libraryPath ? libraryPath : "", pathBytes);
  parts = reinterpret_cast<RollerPart*>(text_ + pathBytes);
  count = n;
  CopyRollerName(name, setName ? setName : "", std::strlen(setName ? setName : ""), 25);
}

SRollerSet::~SRollerSet() { std::free(text_); }

void SRollerSet::SetPart(int i, int record, const char* partName) {
  if (i < 0 || i >= count) return;
  // The part is put together in an aligned local and then copied as bytes. An index out of range
  // is ignored.
  RollerPart p{};
  p.record = record;
  CopyRollerName(p.name, partName ? partName : "", std::strlen(partName ? partName : ""), 25);
  std::memcpy(&parts[i], &p, sizeof p);
}

// The returned name points into the set's own block and is good only while the set lives.
const char* SRollerSet::GetPart(int i, int* record) const {
  if (i < 0 || i >= count) return nullptr;
  if (record) std::memcpy(record, &parts[i].record, sizeof(int32_t));
  return parts[i].name;
}

// The caller owns the returned set. Null stands for a missing or malformed "File", "Set" or
// "Parts" entry as well as for lack of memory; a missing "Parm" only leaves the defaults.
SRollerSet* LoadStampRollerSet(int n) {
  if (n < 0) return nullptr;
  std::vector<char> text(6144);
  char path[260] = {};
  char setName[25] = {};
  if (ReadIniString(kRollerSection, RollerKey("File", n).c_str(), path, sizeof path) < 2) return nullptr;
  int count = 0;
  if (ReadIniString(kRollerSection, RollerKey("Set", n).c_str(), text.data(), (int)text.size()) < 2 ||
      !ParseSetValue(text.data(), &count, setName) || count < 0 || count > 200)
    return nullptr;
  if (ReadIniString(kRollerSection, RollerKey("Parts", n).c_str(), text.data(), (int)text.size()) < 2)
    return nullptr;
  SRollerSet* set = nullptr;
  try {
    set = new SRollerSet(count, path, setName);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  const char* at = text.data();
  for (int i = 0; i < count; ++i) {
    const char* comma1 = std::strchr(at, ',');
    const char* comma2 = comma1 ? std::strchr(comma1 + 1, ',') : nullptr;
    char* end = nullptr;
    const long record = std::strtol(at, &end, 10);
    // Each part needs both commas, the last one too, as in "3,round,12,star,". The number must run
    // right up to its comma and the name must not be empty, so "3x,round," and "3,," reject the
    // whole set.
    if (!comma2 || end == at || end != comma1 || comma2 == comma1 + 1) {
      delete set;
      return nullptr;
    }
    char partName[25];
    CopyRollerName(partName, comma1 + 1, (size_t)(comma2 - comma1 - 1), 25);
    set->SetPart(i, (int)record, partName);
    at = comma2 + 1;
  }
  char parm[64];
  if (ReadIniString(kRollerSection, RollerKey("Parm", n).c_str(), parm, sizeof parm) >= 2) {
    // The values start from the set's own, so a short "Parm" such as "50" replaces the first and
    // keeps the other two.
    int32_t v[3] = {set->params.v[0], set->params.v[1], set->params.v[2]};
    std::sscanf(parm, "%d,%d,%d", &v[0], &v[1], &v[2]);
    std::memcpy(set->params.v, v, sizeof v);
  }
  // The top bit is masked off for the comparison only. A value of 0x80000032 passes as 50 and
  // keeps its top bit, while -5 becomes 0x7FFFFFFB and is replaced by the default.
  const int32_t bound[3] = {200, 200, 100};
  for (int i = 0; i < 3; ++i)
    if ((set->params.v[i] & 0x7FFFFFFF) > bound[i]) set->params.v[i] = kDefaultParams.v[i];
  return set;
}

// The search ends at the first number without a readable "Set" entry, so sets beyond a gap are not
// found. Names are compared byte by byte, and of two equal names the lower number wins.
int FindStampRollerSetIndex(const char* name) {
  if (!name) return -1;
  for (int n = 0; n < 1000; ++n) {
    char text[64];
    char setName[25];
    int count = 0;
    if (ReadIniString(kRollerSection, RollerKey("Set", n).c_str(), text, sizeof text) < 2 ||
        !ParseSetValue(text, &count, setName))
      return -1;
    if (std::strcmp(setName, name) == 0) return n;
  }
  return -1;
}

SRollerSet* FindStampRollerSet(const char* name) {
  const int n = FindStampRollerSetIndex(name);
  return n < 0 ? nullptr : LoadStampRollerSet(n);
}

void WriteStampRollerParams(int n, const RollerParams* params) {
  if (!params) {
    WriteIniString(kRollerSection, RollerKey("Parm", n).c_str(), nullptr);
    return;
  }
  char text[64];
  // The order and the commas must match the sscanf in LoadStampRollerSet.
  std::snprintf(text, sizeof text, "%d,%d,%d", params->v[0], params->v[1], params->v[2]);
  WriteIniString(kRollerSection, RollerKey("Parm", n).c_str(), text);
}

// A null set passes null for all four keys of the number, "Parm" included.
void SaveStampRollerSet(int n, const SRollerSet* set) {
  if (!set) {
    for (const char* word : {"File", "Set", "Parts"})
      WriteIniString(kRollerSection, RollerKey(word, n).c_str(), nullptr);
    WriteStampRollerParams(n, nullptr);
    return;
  }
  WriteIniString(kRollerSection, RollerKey("File", n).c_str(), set->LibraryPath());
  char text[64];
  std::snprintf(text, sizeof text, "%d,%s", set->count, set->name);
  WriteIniString(kRollerSection, RollerKey("Set", n).c_str(), text);
  std::string parts;
  for (int i = 0; i < set->count; ++i) {
    int record = 0;
    const char* partName = set->GetPart(i, &record);
    // An entry takes at most 37 characters, 11 for the number, 24 for the name and 2 commas, so 48
    // is enough. The comma after the name is needed even on the last part, as the loader looks for
    // it.
    char entry[48];
    std::snprintf(entry, sizeof entry, "%d,%s,", record, partName);
    if (parts.size() + std::strlen(entry) >= 6144) break;
    parts += entry;
  }
  WriteIniString(kRollerSection, RollerKey("Parts", n).c_str(), parts.c_str());
  // A set keeps its own roller parameters; only a new set starts from the defaults.
  WriteStampRollerParams(n, &set->params);
}

// Only "Parm" is rewritten; the parts and the library path of the set stay as stored. An unknown
// name writes nothing and gives false.
bool SaveStampRollerParams(const char* name, const RollerParams& params) {
  const int n = FindStampRollerSetIndex(name);
  if (n < 0) return false;
  WriteStampRollerParams(n, &params);
  return true;
}
