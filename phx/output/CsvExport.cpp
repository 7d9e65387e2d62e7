/*
 * Writes the photo entries of an album or a group as CSV lines. WriteCsvFile tells by the id which
 * of the two it has, settles the title, opens the file, writes the header and then sends each
 * album through ensure_items and WriteCsvAlbumRows. Header and rows walk the same CsvColumnSet in
 * the same way, so their fields line up. CsvFieldText yields each value as text, and CsvLine adds
 * separators, quotes and line ends. Groups are walked by ForEachGroupAlbum both for counting and
 * for writing, which keeps the progress total equal to the albums written.
 */
#include "albumbase/PhxStrings.h"
#include "phx/output/CsvExport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "phx/controls/Progress.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/PhxShell.h"
#include "albumbase/ofile.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/ImageRecord.h"
#include "phx/output/HtmlText.h"
#include "phx/search/SearchResults.h"
#include "albumbase/PhxSjis.h"

namespace {

constexpr unsigned kNoAlbums = 16102;
// Ids in this range, both ends included, are groups; WriteCsvFile looks any other id up as an
// album.
constexpr uint32_t kFirstGroupId = 0x100000, kLastGroupId = 0x2FFFFF;
// Indexed by the values of Column, so both must keep the same order. The column dialog also
// identifies its rows by these texts, so they have to differ from one another.
const char* const kHeadings[kCsvColumns] = {"名前",   "拡張子", "ファイルサイズ", "ファイルパス", "画像サイズ",
                                            "画像幅", "画像高さ", "種類",         "日付",         "撮影日付",
                                            "撮影情報", "色数",   "解像度",       "メモ",         "キーワード"};
constexpr char kJoinedHeading[] = "名前＋拡張子";
enum Column { kName, kExtension, kSize, kPath, kPixelSize, kWidth, kHeight, kType, kDate, kShotDate, kExif,
              kColours, kResolution, kMemo, kKeywords };

std::string DateText(int year, int month, int day, int hour, int minute) {
  char text[40];
  // The hour is padded with a space and the minute with a zero: hour 9, minute 5 gives " 9:05".
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %2d:%02d", year, month, day, hour, minute);
  return text;
}

// The albums a group file covers, in catalog order, the group's own first, then with
// sub-groups those of each group below it, depth first.
template <class F>
void ForEachGroupAlbum(PhxData& catalog, PhxGroup& group, bool deep, F&& f) {
  // The list is gone through once for each group visited. The next album is fetched after f
  // returns, so f must not take the album out of the list.
  for (PhxCategory* a = catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
    if (a->GetGroupId() == group.Id()) f(*a);
  if (!deep) return;
  // The same f is passed down, so a counter it holds runs on through all levels.
  for (int i = 0; i < group.ChildCount(); ++i)
    if (PhxGroup* child = group.ChildGroup(i)) ForEachGroupAlbum(catalog, *child, true, f);
}

}  // namespace

void CsvColumnSet::Reset() {
  for (int i = 0; i < kCsvColumns; ++i) {
    enabled[i] = 1;
    column[i] = i;
  }
}

int CsvColumnSet::EnabledCount() const {
  int n = 0;
  for (uint8_t e : enabled) n += e ? 1 : 0;
  return n;
}

// Answers the first position holding the column, whether or not it is enabled.
int CsvColumnSet::PositionOf(int c) const {
  for (int i = 0; i < kCsvColumns; ++i)
    if (column[i] == c) return i;
  return -1;
}

int CsvColumnSet::FirstEnabled() const { return NextEnabled(-1); }

// The search starts after the given position, so -1 finds the first enabled one, and a loop can go
// on until -1 comes back.
int CsvColumnSet::NextEnabled(int position) const {
  for (int i = position + 1; i < kCsvColumns; ++i)
    if (enabled[i]) return i;
  return -1;
}

// Disabled columns in between do not matter: name, size, extension with size off is joined. An
// extension standing before the name is not.
bool CsvColumnSet::NameJoinsExtension() const {
  const int p = PositionOf(kName);
  if (p < 0 || p == kCsvColumns - 1 || !enabled[p]) return false;
  const int next = NextEnabled(p);
  return next >= 0 && column[next] == kExtension;
}

const char* CsvColumnName(int column) { return column >= 0 && column < kCsvColumns ? kHeadings[column] : nullptr; }

// A null text ends the loop at once and gives -1, as does the joined heading, which is not in the
// table.
int CsvColumnByName(const char* text) {
  for (int i = 0; text && i < kCsvColumns; ++i)
    if (!std::strcmp(text, kHeadings[i])) return i;
  return -1;
}

// Nothing sets first_ back to true, so every line of the file needs a CsvLine of its own.
void CsvLine::Separator() {
  if (!first_) file_.Write(",", 1);
  first_ = false;
}

void CsvLine::Text(const char* text) {
  Separator();
  std::string field(1, quote_);
  // A null text is written as an empty quoted field.
  for (const char* p = text ? text : ""; *p;) {
    // The second byte of a double-byte character can equal the quote: 83 5C with a backslash as
    // quote must not have its 5C doubled. A lead byte right before the end is copied alone, so the
    // loop cannot step over the null.
    if (sjis::IsLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
      field.append(p, 2);
      p += 2;
      continue;
    }
    if (*p == quote_) field += quote_;
    field += *p++;
  }
  field += quote_;
  file_.Write(field.data(), field.size());
}

void CsvLine::Number(int32_t value) {
  Separator();
  // The longest value, -2147483648, takes 11 characters and the null.
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(value));
  file_.WriteText(text);
}

void CsvLine::End() { file_.Write("\r\n", 2); }

std::string CsvFieldText(const PhxItemInfo& entry, int column, bool joined) {
  const ItemRecord& r = entry.Record();
  const std::string name = r.name;
  // Finds the last dot, stepping over double-byte characters whole: "a.b.jpg" splits into "a.b"
  // and "jpg".
  const size_t dot = [&] {
    size_t at = std::string::npos;
    for (size_t i = 0; i < name.size(); i += sjis::IsLeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1)
      if (name[i] == '.') at = i;
    return at;
  }();
  int32_t w = 0, h = 0;
  entry.GetPixelSize(w, h);
  char text[64];
  switch (column) {
    // When joined, the name keeps its extension because the callers leave out the extension
    // column. Parts are never split.
    case kName: return joined || entry.IsPart() || dot == std::string::npos ? name : name.substr(0, dot);
    case kExtension: return entry.IsPart() || dot == std::string::npos ? std::string() : name.substr(dot + 1);
    case kSize: return entry.IsPart() ? std::string() : std::to_string(r.fileSize);
    // A part gives its full path, any other entry its folder without the closing backslash.
    case kPath: return entry.IsPart() ? entry.GetFullPath() : WithoutBackslash(GetFolderOf(entry.GetFullPath().c_str()));
    case kPixelSize:
      std::snprintf(text, sizeof text, "%d x %d ﾄﾞｯﾄ", int(w), int(h));
      return text;
    case kWidth: return std::to_string(w);
    case kHeight: return std::to_string(h);
    case kType: return GetFileTypeName(entry.GetFullPath().c_str());
    case kDate:
      if (entry.IsPart()) return std::string();
      // Date and time are packed in the DOS way: year since 1980 in the top seven bits, then four
      // for the month and five for the day. A year field of 30 gives 2010. The seconds are
      // dropped.
      return DateText(1980 + (r.date >> 9), (r.date >> 5) & 15, r.date & 31, r.time >> 11, (r.time >> 5) & 63);
    case kShotDate:
      if (r.shotDate == 0 && r.shotTime == 0) return std::string();
      // Packed differently from the file date: the full year in the upper 16 bits, then a byte
      // each for month and day; hour and minute are the two top bytes of the time. Both words zero
      // mean no shooting date.
      return DateText(int(r.shotDate >> 16), int((r.shotDate >> 8) & 0xFF), int(r.shotDate & 0xFF), int(r.shotTime >> 24),
                      int((r.shotTime >> 16) & 0xFF));
    case kExif: {
      std::string exif = entry.GetExifText();
      // Tabs and carriage returns are turned into visible marks: "a", tab, "b", CR becomes "a:b,".
      for (char& c : exif) c = c == '\t' ? ':' : c == '\r' ? ',' : c;
      return exif;
    }
    case kColours: {
      char mode[32] = {};
      // Checked before the cast to unsigned, which would turn a negative type into a large number.
      if (r.colorType < 0 || r.colorType > 3) return std::string();
      return ColourModeText(uint32_t(r.colorType), uint32_t(r.colors), mode);
    }
    case kResolution:
      std::snprintf(text, sizeof text, "%d x %d dpi", int(r.xResolution), int(r.xResolution));
      return text;
    case kMemo: {
      // The whole memo, on one line.
      std::string memo = entry.Memo();
      // Replaced one for one, so CR LF becomes two spaces. Without the cast, bytes from 0x80 up
      // would be negative where char is signed, and Japanese text would be blanked.
      for (char& c : memo)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
      return memo;
    }
    case kKeywords: {
      std::string all;
      // The lambda captures nothing, so the string travels through the context pointer. Each
      // keyword gets a space before it, the first one too.
      entry.Keywords().ForEach(
          [](const std::string& k, void* context) {
            *static_cast<std::string*>(context) += " " + k;
            return true;
          },
          &all);
      return all;
    }
  }
  return std::string();
}

void WriteCsvHeader(ofile& file, char quote, const CsvColumnSet& columns, const std::string& title) {
  // An empty title writes no line at all, so the headings come first.
  if (!title.empty()) {
    CsvLine line(file, quote);
    line.Text(title.c_str());
    line.End();
  }
  const bool joined = columns.NameJoinsExtension();
  CsvLine line(file, quote);
  for (int p = columns.FirstEnabled(); p >= 0; p = columns.NextEnabled(p)) {
    const int c = columns.column[p];
    // WriteCsvAlbumRows has to leave out the same column, or headings and values would shift
    // against each other.
    if (joined && c == kExtension) continue;
    line.Text(joined && c == kName ? kJoinedHeading : CsvColumnName(c));
  }
  line.End();
}

void WriteCsvAlbumRows(PhxCategory& album, ofile& file, char quote, const CsvColumnSet& columns) {
  const bool joined = columns.NameJoinsExtension();
  for (PhxItemInfo* e = album.Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) {
    // A photo hidden by a removal that can still be taken back is not in the album for the user.
    if (!e->IsShown()) continue;
    CsvLine line(file, quote);
    for (int p = columns.FirstEnabled(); p >= 0; p = columns.NextEnabled(p)) {
      const int c = columns.column[p];
      if (joined && c == kExtension) continue;
      const std::string value = CsvFieldText(*e, c, joined);
      // A part has no file size; its empty text goes out as an empty quoted field, where Number
      // would write 0.
      const bool number = c == kWidth || c == kHeight || (c == kSize && !e->IsPart());
      if (number) {
        line.Number(int32_t(std::strtol(value.c_str(), nullptr, 10)));
      } else {
        line.Text(value.c_str());
      }
    }
    line.End();
  }
}

int CountGroupAlbums(PhxData& catalog, uint32_t groupId, bool withSubgroups, bool leaveOutReference) {
  PhxGroup* group = catalog.FindGroup(groupId);
  if (!group) return 0;
  int n = 0;
  ForEachGroupAlbum(catalog, *group, withSubgroups, [&](PhxCategory& a) {
    // WriteCsvFile leaves out the same albums when writing; the two conditions have to change
    // together.
    if (!(leaveOutReference && a.Kind() == kReferenceAlbum)) ++n;
  });
  return n;
}

namespace {

// The entries of an album no window shows, for the time its rows are written: read from its
// index file and brought up to date with its folder or library, so that the list names the
// photos there are now; written back when that changed them, and let go afterwards. (Entries
// kept in memory because they could not be written are newer than the file and are taken as
// they are.) A folder or library that cannot be reached without asking (a CD out of the drive,
// an offline share, a renamed folder) is not looked at: the update would take every photo for
// deleted and throw away their memos, keywords and turns; the stored entries are listed and
// nothing is written.
class ensure_items {
 public:
  explicit ensure_items(PhxCategory& album) : album_(album) {
    // The window's entries are used as they stand, and loaded_ stays false so that the destructor
    // does not release them under the window.
    if (GetSearchView().HasAlbumWindow(album)) return;
    loaded_ = true;
    if (!album.IsChanged()) album.LoadItems();
    if (album.CheckReachable(false)) album.Rescan(nullptr, nullptr, nullptr);
  }
  ~ensure_items() {
    if (!loaded_) return;
    album_.ReleaseItems();
  }
  ensure_items(const ensure_items&) = delete;
  ensure_items& operator=(const ensure_items&) = delete;

 private:
  PhxCategory& album_;
  bool loaded_ = false;
};

}  // namespace

bool WriteCsvFile(PhxData& catalog, const char* path, char quote, uint32_t targetId, bool withSubgroups,
                  const CsvColumnSet& columns, bool folderEntry) {
  auto rows = [&](PhxCategory& album, ofile& file) {
    Progress::SetMessage(album.Name(), Progress::kSave);
    // Lives until the rows are written; its destructor then releases the entries, so a group's
    // closed albums are held one at a time.
    ensure_items loaded(album);
    WriteCsvAlbumRows(album, file, quote, columns);
  };
  if (targetId >= kFirstGroupId && targetId <= kLastGroupId) {
    PhxGroup* group = catalog.FindGroup(targetId);
    if (!group) return false;
    std::string title;
    if (group != catalog.AlbumTreeRoot()) {
      title = group->GetPathText();
      // The last character of the path text is cut off. CharStart finds where it begins, so a
      // double-byte character is not cut in half.
      if (!title.empty()) title.resize(sjis::CharStart(title.c_str(), title.size() - 1));
    } else if (folderEntry) {
      title = "フォルダ";
    } else if (withSubgroups) {
      title = kAllAlbumsText;
    }
    // Counted before the file is opened, so a group with nothing to write leaves no file behind.
    const int count = CountGroupAlbums(catalog, targetId, withSubgroups, folderEntry);
    if (count == 0) {
      ShowMessageRes(kNoAlbums);
      return false;
    }
    Progress progress("", count);
    Progress::Step(0, count);
    ofile file(path);
    WriteCsvHeader(file, quote, columns, title);
    int done = 0;
    ForEachGroupAlbum(catalog, *group, withSubgroups, [&](PhxCategory& album) {
      // Skipped before the step is counted: five albums with two reference albums among them give
      // a count of 3, and done ends at 3.
      if (folderEntry && album.Kind() == kReferenceAlbum) return;
      rows(album, file);
      Progress::Step(++done, count);
    });
    file.Flush();
    Progress::Step(count, count);
    // Holds the finished progress for a second before it goes out of scope.
    Sleep(1000);
    return true;
  }
  PhxCategory* album = catalog.FindAlbum(int32_t(targetId));
  if (!album) return false;
  PhxGroup* group = album->GetGroup();
  // Here the group's path keeps its last character, which parts it from the album's name. An album
  // without a group has its name alone as the title.
  const std::string title = (group ? group->GetPathText() : std::string()) + album->Name();
  Progress progress("", 1);
  ofile file(path);
  WriteCsvHeader(file, quote, columns, title);
  rows(*album, file);
  file.Flush();
  Progress::Step(1, 1);
  Sleep(1000);
  return true;
}
