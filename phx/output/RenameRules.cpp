/*
 * Computes the new names of a pane's marked photos and renames the files one after the other. A
 * rule object collects the marked entries when it is built; Run lets Setup ask the user and then
 * Apply calls the rule's MakeName for each entry. The free functions make the parts of the names
 * and convert the settings to and from the fixed-size preference records. Apply handles name
 * clashes and logs failures per photo, so one failure does not end the run. The indices passed to
 * MakeName and Entry count marked photos, not pane positions.
 */
#include "phx/output/RenameRules.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/Progress.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxText.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/output/OutputShared.h"
#include "phx/search/PhxAlbumMatching.h"
#include "phx/windows/PhxPane.h"
#include "platform/Scoped.h"

namespace {

// 12914 .. 12916: their string block belongs to the slide output's texts.
constexpr char kAskOne[] = "%s '%s' の名前を変更します。元に戻すことはできません。\nよろしいですか？";
constexpr char kAskAll[] = "すべての%sの名前を変更します。元に戻すことはできません。\nよろしいですか？";
constexpr char kAskSome[] = "選択されている %d 個の%sの名前を変更します。元に戻すことはできません。\nよろしいですか？";
constexpr char kFileWord[] = "ファイル";
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// A text field of a record: up to its first NUL, at most `limit` bytes of whole characters.
std::string Field(const uint8_t* at, size_t size, size_t limit) {
  const char* p = reinterpret_cast<const char*>(at);
  size_t n = 0;
  while (n < size && p[n]) ++n;
  return std::string(p, sjis::WholeCharsLength(p, n, limit));
}

// Writes no ending NUL: the caller must have zeroed the record first, and size - 1 leaves one of
// those zeros at the end of the field.
void PutField(uint8_t* at, size_t size, const std::string& text) {
  std::memcpy(at, text.data(), sjis::WholeCharsLength(text.c_str(), text.size(), size - 1));
}

// Copied bytewise because a byte record promises no alignment for an int32_t.
int32_t Int(const uint8_t* at) {
  int32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

void PutInt(uint8_t* at, int32_t v) { std::memcpy(at, &v, 4); }

std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Looks the name up in the folder without opening anything, so a file locked by another program
// still counts, and so does a folder of that name.
bool AnyFileAt(const std::string& path) {
  WIN32_FIND_DATAA found;
  ScopedFindHandle h(::FindFirstFileA(path.c_str(), &found));
  if (h.Get() == INVALID_HANDLE_VALUE) return false;
  return true;
}

}  // namespace

TitleEnumSettings ReadTitleEnumSettings(const uint8_t (&r)[288]) {
  TitleEnumSettings s;
  s.title = Field(r, 256, 255);
  s.start = Int(r + 256);
  s.digits = Int(r + 260);
  // Values outside the range the dialog allows fall back to the defaults, so a damaged record
  // still gives a usable rule.
  if (s.start < 0 || s.start > 32767) s.start = 1;
  if (s.digits < 1 || s.digits > 10) s.digits = 3;
  return s;
}

void WriteTitleEnumSettings(const TitleEnumSettings& s, uint8_t (&r)[288]) {
  std::memset(r, 0, sizeof r);
  PutField(r, 256, s.title);
  PutInt(r + 256, s.start);
  PutInt(r + 260, s.digits);
}

StampSettings ReadStampSettings(const uint8_t (&r)[64]) {
  StampSettings s;
  s.source = Int(r) == 1 ? 1 : 0;
  s.format = Int(r + 4);
  if (s.format < 0 || s.format > 3) s.format = 2;
  s.decoration = Field(r + 8, 56, 31);
  return s;
}

void WriteStampSettings(const StampSettings& s, uint8_t (&r)[64]) {
  std::memset(r, 0, sizeof r);
  PutInt(r, s.source);
  PutInt(r + 4, s.format);
  PutField(r + 8, 32, s.decoration);
}

// Pads with zeros up to the wanted digits and lets larger numbers grow. Start 8, index 2 and 3
// digits give n = 10 and "010"; n = 1000 exceeds 999 and is written as "1000".
std::string TitleNumberText(const TitleEnumSettings& s, int index) {
  const uint32_t n = uint32_t(s.start) + uint32_t(index);
  // Ten digits make this 10000000000, which does not fit 32 bits.
  uint64_t widest = 1;
  for (int d = 0; d < s.digits; ++d) widest *= 10;
  const bool pad = s.digits >= 2 && uint64_t(n) <= std::min<uint64_t>(widest - 1, 4294967295u);
  return s.title + (pad ? Format("%0*u", int(s.digits), n) : Format("%u", n));
}

// Copies the decoration and puts the text in place of each '?': "(?)" with "20240315" gives
// "(20240315)". Without a '?' the text does not appear at all.
std::string InsertDecoration(const std::string& decoration, const std::string& text) {
  std::string out;
  const std::string d = decoration.substr(0, sjis::WholeCharsLength(decoration.c_str(), decoration.size(), 31));
  for (size_t i = 0; i < d.size();) {
    const unsigned char c = static_cast<unsigned char>(d[i]);
    if (sjis::IsLeadByte(c)) {
      if (i + 1 >= d.size()) break;
      out += d.substr(i, 2);
      i += 2;
    } else {
      if (c == '?')
        out += text;
      else
        out += char(c);
      ++i;
    }
  }
  return out;
}

void StripLeadingSpaces(std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // A text of nothing but spaces has no first other character and stays as it is.
  if (first != std::string::npos) text.erase(0, first);
}

std::string FormatRenameDate(int format, const SYSTEMTIME& t) {
  switch (format) {
    case 0: return Format("%4u%02u%02u", t.wYear, t.wMonth, t.wDay);
    // The slashes are full-width characters because '/' cannot stand in a file name; the colons of
    // the time formats are full-width for the same reason.
    case 1: return Format("%4u／%02u／%02u", t.wYear, t.wMonth, t.wDay);
    case 2: return Format("%u年%u月%u日", t.wYear, t.wMonth, t.wDay);
    // Maps month 1 to index 0 and 12 to 11; a month of 0, as in an empty stamp, gives 11 and stays
    // inside the table.
    default: return Format("%s %u, %u", kMonths[(t.wMonth + 11) % 12], t.wDay, t.wYear);
  }
}

std::string FormatRenameTime(int format, const SYSTEMTIME& t) {
  // Hour 0 becomes 12 am, 12 becomes 12 pm and 15 becomes 3 pm.
  const unsigned dial = t.wHour >= 12 ? t.wHour - 12 : t.wHour;
  const unsigned hour12 = dial == 0 ? 12 : dial;
  const bool pm = t.wHour >= 12;
  switch (format) {
    case 0: return Format("%02u%02u", t.wHour, t.wMinute);
    case 1: return Format("%u：%02u", t.wHour, t.wMinute);
    case 2: return Format("%s %u：%02u", pm ? "午後" : "午前", hour12, t.wMinute);
    default: return Format("%u：%02u %s", hour12, t.wMinute, pm ? "pm" : "am");
  }
}

SYSTEMTIME EntryStamp(const PhxItemInfo& entry, int source) {
  SYSTEMTIME t{};
  if (source == 1) {
    ::GetLocalTime(&t);
    return t;
  }
  const ItemRecord& r = entry.Record();
  // Either half being set is enough to use the shooting stamp. The date holds the year in its
  // upper 16 bits, then month and day: 0x07E8030F is 2024, 3, 15. The time has hour, minute and
  // second from the top byte down.
  if (r.shotDate != 0 || r.shotTime != 0) {
    t.wYear = WORD(r.shotDate >> 16);
    t.wMonth = WORD((r.shotDate >> 8) & 0xFF);
    t.wDay = WORD(r.shotDate & 0xFF);
    t.wHour = WORD(r.shotTime >> 24);
    t.wMinute = WORD((r.shotTime >> 16) & 0xFF);
    t.wSecond = WORD((r.shotTime >> 8) & 0xFF);
    return t;
  }
  FILETIME f{};
  // Neither call applies a time zone, so the file's DOS date and time come out as they were
  // stored. If the conversion fails, t stays all zero.
  if (::DosDateTimeToFileTime(r.date, r.time, &f)) ::FileTimeToSystemTime(&f, &t);
  return t;
}

std::string ChangeLetterCase(const std::string& name, bool upper) {
  std::string out = name;
  if (upper)
    sjis::ToUpper(&out[0]);
  else
    sjis::ToLower(&out[0]);
  return out;
}

// For "IMG.JPG" and first 2 it tries "IMG(2).JPG", then "IMG(3).JPG", until the folder has no such
// name. Returns the name without the folder.
std::string MakeFreeName(const std::string& path, unsigned first) {
  const std::string folder = sjis::FolderOf(path);
  const std::string file = path.substr(folder.size());
  const std::string name = StemOfName(file), ext = sjis::ExtensionOf(file);
  // The 64-bit counter cannot wrap round at the end of the 32-bit range.
  for (uint64_t k = first; k <= 4294967294u; ++k) {
    const std::string suffix = Format("(%u)", unsigned(k));
    size_t n = 0;
    while (n < name.size()) {
      const size_t step = sjis::IsLeadByte(static_cast<unsigned char>(name[n])) && n + 1 < name.size() ? 2 : 1;
      const size_t length = ext.size() + suffix.size() + n + step;
      // Only the stem is shortened, by whole characters; suffix and extension stay complete. With
      // a folder of 250 bytes, "(2)" and ".JPG", two stem bytes fit, as 250 + 7 + 2 is 259.
      if (length > 255 || folder.size() + length >= 260) break;
      n += step;
    }
    const std::string candidate = name.substr(0, n) + suffix + ext;
    if (!AnyFileAt(folder + candidate)) return candidate;
  }
  // No number was free: the unchanged name goes back, so a caller cannot take the result as free
  // in this case.
  return file;
}

std::string RenameCountText(int marked, int entries, const std::string& firstName) {
  if (marked <= 0) return std::string();
  // Tested before the "all" case, so a lone photo in the album is still called by its name.
  if (marked == 1) return Format("'%s'のﾌｧｲﾙ名を変更します。", TruncateWithEllipsis(firstName.c_str(), 50).c_str());
  if (marked == entries) return "すべてのﾌｧｲﾙ名を変更します。";
  return Format("選択されている%d個のﾌｧｲﾙ名を変更します。", marked);
}

// ---- the common run -------------------------------------------------------------------------

PhxRenameTo::PhxRenameTo(PhxPane& pane) : pane_(pane), album_(pane.Album()) {
  // Keeps the pane's order, which decides the sequence numbers. The pointers are not owned, so the
  // entries must outlive the rule.
  for (int i = 0; i < pane.Count(); ++i)
    if (PhxItemInfo* e = pane.Entry(i))
      if (e->IsMarked()) entries_.push_back(e);
}

void PhxRenameTo::Run() {
  if (Setup()) Apply();
}

std::string PhxRenameTo::CountText() const {
  return RenameCountText(Count(), pane_.Count(), Count() > 0 ? Entry(0).Record().name : "");
}

bool PhxRenameTo::Confirm() const {
  const int n = Count();
  if (n == 0) return false;
  if (n == 1)
    return AskYesNoFor(nullptr, MB_ICONEXCLAMATION, kAskOne, kFileWord,
                       TruncateWithEllipsis(Entry(0).Record().name, 50).c_str());
  if (n == pane_.Count()) return AskYesNoFor(nullptr, MB_ICONEXCLAMATION, kAskAll, kFileWord);
  return AskYesNoFor(nullptr, MB_ICONEXCLAMATION, kAskSome, n, kFileWord);
}

bool PhxRenameTo::ExistsInFolder(const std::string& name) const {
  std::string folder = album_ ? album_->PathText() : std::string();
  AddTrailingBackslash(folder);
  return AnyFileAt(folder + name);
}

// Searches the marked photos from `from` on by their current names, ignoring case; -1 means that
// none holds the name.
int PhxRenameTo::FindLaterEntry(const std::string& name, int from) const {
  for (int j = from; j < Count(); ++j)
    if (sjis::EqualsNoCase(Entry(j).Record().name, name.c_str())) return j;
  return -1;
}

// Reports a missing or protected file by throwing; Apply's attempt turns that into a line of the
// error list. The entry is reread after the rename, before its item is redrawn.
void PhxRenameTo::RenameAt(int i, const std::string& name) {
  PhxItemInfo& e = Entry(i);
  if (!e.FileExists()) ThrowMessage(kMsgNoSuchFile);
  if (!CanWrite(e.GetFullPath().c_str())) ThrowMessage(kMsgWriteProtected);
  RenameKeepingReferences(e, name.c_str(), false);
  e.RefreshFromFile(nullptr);
  const int at = pane_.IndexOf(&e);
  if (at >= 0) pane_.RedrawItem(at);
}

// Works in list order and moves a later photo aside when it holds the wanted name. With
// PHOTO002.JPG and PHOTO001.JPG marked and numbering from 1, the first wants PHOTO001.JPG, so the
// second becomes PHOTO001(2).JPG. On its own turn the second gets PHOTO002.JPG, which is free by
// then.
void PhxRenameTo::Apply() {
  PhxErrorLog errors;
  errors.SetTitle("以下の%sが名前変更できませんでした。", -1);
  errors.SetColumnTitles("画像名", "");
  Progress progress(" 画像名の変更中... ", 0);
  std::string folder = album_ ? album_->PathText() : std::string();
  AddTrailingBackslash(folder);
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    // Read afresh on each turn, since an earlier turn may have moved this photo aside.
    const std::string now = Entry(i).Record().name;
    const std::string wanted = MakeName(i);
    if (wanted != now) {
      const std::string item = now + " -> " + wanted;
      // Runs one step and tells whether it succeeded; a failure is logged under "old -> new" and
      // the loop goes on.
      auto attempt = [&](auto&& step) {
        try {
          step();
          return true;
        } catch (const std::exception& e) {
          errors.AddException(ExceptionText(e).c_str(), item.c_str());
        } catch (...) {
          errors.AddInternalError(item.c_str());
        }
        return false;
      };
      bool go = true;
      // A name may have 255 bytes, and the path with its ending NUL must fit the 260 of MAX_PATH.
      if (wanted.size() >= 256 || folder.size() + wanted.size() >= 260) {
        errors.Add(item.c_str(), kMsgNameTooLong);
        go = false;
      } else if (!sjis::EqualsNoCase(wanted.c_str(), now.c_str()) && ExistsInFolder(wanted)) {
        // A change of letter case alone does not get here, because the photo's own file would be
        // found as the holder of the name.
        const int j = FindLaterEntry(wanted, i + 1);
        if (j < 0) {
          // The holder is an unmarked file or a photo whose turn is over; neither is moved, so
          // this photo keeps its name.
          errors.Add(item.c_str(), kMsgSameNameExists);
          go = false;
        } else {
          // If the holder cannot be moved aside, go turns false and the rename below is not tried.
          go = attempt([&] { RenameAt(j, MakeFreeName(Entry(j).GetFullPath(), 2)); });
        }
      }
      if (go) attempt([&] { RenameAt(i, wanted); });
    }
    // Counts photos that needed no change or failed as well, so the progress reaches n.
    Progress::Step(i + 1, n);
  }
}

// ---- the rules --------------------------------------------------------------------------------

PhxRenameToTitleEnum::PhxRenameToTitleEnum(PhxPane& pane)
    : PhxRenameTo(pane), settings(ReadTitleEnumSettings(GetPreferenceBlocks().renameRules)) {}

std::string PhxRenameToTitleEnum::MakeName(int i) const {
  std::string name = TitleNumberText(settings, i);
  // The title replaces the whole old name, so the extension has to be put back; an entry that is a
  // part gets none.
  if (!Entry(i).IsPart()) name += sjis::ExtensionOf(Entry(i).Record().name);
  StripLeadingSpaces(name);
  return name;
}

PhxRenameToStamp::PhxRenameToStamp(PhxPane& pane, bool time)
    : PhxRenameTo(pane),
      settings(ReadStampSettings(time ? GetPreferenceBlocks().renameTime : GetPreferenceBlocks().renameDate)),
      time_(time) {}

// Takes the format as an argument so that the dialog can list all four without touching the
// settings.
std::string PhxRenameToStamp::StampTextIn(int format, int i) const {
  const SYSTEMTIME t = EntryStamp(Entry(i), settings.source);
  return time_ ? FormatRenameTime(format, t) : FormatRenameDate(format, t);
}

std::string PhxRenameToStamp::StampText(int i) const { return StampTextIn(settings.format, i); }

std::string PhxRenameToStamp::MakeName(int i) const {
  const std::string file = Entry(i).Record().name;
  // The stamp goes between stem and extension: "IMG.JPG" with "(?)" and date format 0 becomes
  // "IMG(20240315).JPG".
  return StemOfName(file) + InsertDecoration(settings.decoration, StampText(i)) + sjis::ExtensionOf(file);
}

// The extension changes case too, as the whole name is passed on.
std::string PhxRenameToCase::MakeName(int i) const { return ChangeLetterCase(Entry(i).Record().name, upper_); }

bool CanBatchRename(PhxPane* pane) {
  // The null tests come first, so a missing pane or a pane without an album simply gives false.
  return pane && pane->MarkedCount() > 0 && pane->Album() && pane->Album()->Kind() == kFolderAlbum;
}
