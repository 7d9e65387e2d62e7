// The entry sort orders: one table of pairs for every sort key, then the Shell sort.
#include "phx/app/EntrySort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "phx/core/catalog/PhxKeyword.h"

namespace {

// A stand-alone album entry for the tests. It owns the storage the sort key refers to: Key() hands
// out the addresses of record and of the keyword list, so an Entry has to outlive its keys and
// must not be moved while they are in use.
struct Entry {
  // Value-initialised, so the fields a case does not set are zero and compare equal; the field a
  // case sets, or the name, then decides.
  ItemRecord record{};
  std::string memo;
  // Each Entry starts with an empty list, so a case can call Add at once. In these cases no
  // keywords means a list with no elements, not a null pointer.
  std::unique_ptr<PhxKeyword> keywords = std::make_unique<PhxKeyword>();
  std::string exif;
  std::string location;

  explicit Entry(const char* name) { std::strcpy(record.name, name); }
  // The strings are copied into the key, while record and keywords remain pointers into this
  // Entry. A change to the record after this call still shows through the key; a change to memo,
  // exif or location does not.
  SortKey Key() const {
    SortKey k;
    k.record = &record;
    k.memo = memo;
    k.keywords = keywords.get();
    k.exif = exif;
    k.ownLocation = location;
    return k;
  }
};

// One case: the comparison of `id` puts `first` before `second` (and never the other way).
struct Case {
  // Printed with each failing check, since all the cases run inside one test and the line number
  // alone would not tell them apart.
  const char* what;
  int id;
  void (*first)(Entry&);
  void (*second)(Entry&);
  // The names are chosen against the key: most cases that test another key call the first entry z
  // and the second a, so a comparison that wrongly fell through to the name would give the
  // opposite sign. The tie cases use a and b, where the name has to decide.
  const char* firstName;
  const char* secondName;
};

// Makes a lambda without captures, which converts to the plain function pointer a Case holds. An
// empty body gives an entry with nothing but its name. Statements are parted by semicolons; a
// comma outside parentheses would split the macro's argument.
#define SET(body) [](Entry& e) { body; }

// Some values are picked for the arithmetic. 0x80000000 read as a signed number would be negative
// and sort before 10. 70000 x 70000 is 4,900,000,000; cut to 32 bits it becomes 605,032,704, less
// than 60000 x 30000 = 1,800,000,000, and the two pictures would change places. The colour types
// rank 0, 2, 1, 3, so comparing the raw numbers would put grey before indexed.
const Case kCases[] = {
    // name: without extension, no case; then the extension.
    {"name no case", CM_SORT_NAME, SET(), SET(), "apple.jpg", "BANANA.bmp"},
    {"name before extension", CM_SORT_NAME, SET(), SET(), "ab.zzz", "abc.aaa"},
    {"extension breaks name tie", CM_SORT_NAME, SET(), SET(), "photo.BMP", "PHOTO.jpg"},
    {"double-byte names", CM_SORT_NAME, SET(), SET(), "あ.jpg", "い.jpg"},
    // type: files before parts, then extension, then name.
    {"files before parts", CM_SORT_TYPE, SET(), SET(e.record.flags = 1), "z.zzz", "a.aaa"},
    {"type by extension", CM_SORT_TYPE, SET(), SET(), "z.bmp", "a.jpg"},
    {"part extension from its location", CM_SORT_TYPE, SET(e.record.flags = 1; e.location = "C:\\lib.DLB"),
     SET(e.record.flags = 1; e.location = "C:\\lib.PST"), "z", "a"},
    {"type tie by name", CM_SORT_TYPE, SET(), SET(), "a.jpg", "b.JPG"},
    // file size, unsigned, smaller first.
    {"smaller file first", CM_SORT_FILE_SIZE, SET(e.record.fileSize = 10), SET(e.record.fileSize = 0x80000000u), "z", "a"},
    {"size tie by name", CM_SORT_FILE_SIZE, SET(e.record.fileSize = 5), SET(e.record.fileSize = 5), "a", "b"},
    // date: newer first, the time deciding within a day.
    {"newer date first", CM_SORT_DATE, SET(e.record.date = 0x3000), SET(e.record.date = 0x2000), "z", "a"},
    {"newer time first", CM_SORT_DATE, SET(e.record.date = 0x3000; e.record.time = 9),
     SET(e.record.date = 0x3000; e.record.time = 8), "z", "a"},
    // colours: depth, then type rank mono < indexed < grey < full, then colour count.
    {"fewer bits first", CM_SORT_COLOURS, SET(e.record.bitsPerPixel = 8), SET(e.record.bitsPerPixel = 24), "z", "a"},
    {"mono before indexed", CM_SORT_COLOURS, SET(e.record.bitsPerPixel = 8; e.record.colorType = 0),
     SET(e.record.bitsPerPixel = 8; e.record.colorType = 2), "z", "a"},
    {"indexed before grey", CM_SORT_COLOURS, SET(e.record.bitsPerPixel = 8; e.record.colorType = 2),
     SET(e.record.bitsPerPixel = 8; e.record.colorType = 1), "z", "a"},
    {"grey before full", CM_SORT_COLOURS, SET(e.record.bitsPerPixel = 8; e.record.colorType = 1),
     SET(e.record.bitsPerPixel = 8; e.record.colorType = 3), "z", "a"},
    {"unknown type ranks as full", CM_SORT_COLOURS, SET(e.record.bitsPerPixel = 8; e.record.colorType = 1),
     SET(e.record.bitsPerPixel = 8; e.record.colorType = 7), "z", "a"},
    {"fewer colours first", CM_SORT_COLOURS, SET(e.record.bitsPerPixel = 8; e.record.colorType = 2; e.record.colors = 16),
     SET(e.record.bitsPerPixel = 8; e.record.colorType = 2; e.record.colors = 256), "z", "a"},
    // picture size: pixel count.
    {"fewer pixels first", CM_SORT_PICTURE_SIZE, SET(e.record.width = 100; e.record.height = 100),
     SET(e.record.width = 20; e.record.height = 1000), "z", "a"},
    {"column header size alike", CM_SORT_COLUMN_SIZE, SET(e.record.width = 1; e.record.height = 1),
     SET(e.record.width = 2; e.record.height = 1), "z", "a"},
    {"large pictures do not overflow", CM_SORT_PICTURE_SIZE, SET(e.record.width = 60000; e.record.height = 30000),
     SET(e.record.width = 70000; e.record.height = 70000), "z", "a"},
    // memo: none first, then the text without case.
    {"no memo first", CM_SORT_MEMO, SET(), SET(e.memo = "a"), "z", "a"},
    {"memo no case", CM_SORT_MEMO, SET(e.memo = "apple"), SET(e.memo = "Banana"), "z", "a"},
    // keywords: element by element, a prefix first; none falls to the name.
    {"keyword order", CM_SORT_KEYWORDS, SET(e.keywords->Add("海")), SET(e.keywords->Add("山")), "z", "a"},
    {"keyword no case", CM_SORT_KEYWORDS, SET(e.keywords->Add("alps")), SET(e.keywords->Add("Beach")), "z", "a"},
    {"keyword prefix first", CM_SORT_KEYWORDS, SET(e.keywords->Add("x")),
     SET(e.keywords->Add("x"); e.keywords->Add("a")), "z", "a"},
    {"no keywords by name", CM_SORT_KEYWORDS, SET(), SET(e.keywords->Add("a")), "a", "z"},
    {"no keywords by name either way", CM_SORT_KEYWORDS, SET(e.keywords->Add("z")), SET(), "a", "z"},
    // resolution: signed, smaller first.
    {"lower resolution first", CM_SORT_RESOLUTION, SET(e.record.xResolution = -1), SET(e.record.xResolution = 72), "z", "a"},
    // shooting date: with a date first, newer first.
    {"with shooting date first", CM_SORT_SHOOTING_DATE, SET(e.record.shotDate = 0x07D00101), SET(), "z", "a"},
    {"newer shooting date first", CM_SORT_SHOOTING_DATE, SET(e.record.shotDate = 0x07D10101),
     SET(e.record.shotDate = 0x07D00101), "z", "a"},
    {"newer shooting time first", CM_SORT_SHOOTING_DATE, SET(e.record.shotDate = 1; e.record.shotTime = 0x0A000000),
     SET(e.record.shotDate = 1; e.record.shotTime = 0x09000000), "z", "a"},
    {"no shooting dates by name", CM_SORT_SHOOTING_DATE, SET(), SET(), "a", "b"},
    // Exif: none first, then the text without case.
    {"no Exif first", CM_SORT_EXIF, SET(), SET(e.exif = "a"), "z", "a"},
    {"Exif no case", CM_SORT_EXIF, SET(e.exif = "canon"), SET(e.exif = "Nikon"), "z", "a"},
    // other ids sort by name.
    {"unknown id by name", 99999, SET(e.record.fileSize = 9), SET(), "a", "b"},
};

// Each pair is compared both ways round, because a comparison that answers negative whatever the
// order would pass the first check alone. Comparing an entry with itself must give exactly zero.
// The comparison is looked up by command id, so the choice made by GetEntryComparison is tested
// too.
TEST(EntrySort, EveryKeyOrdersAsTheTableSays) {
  for (const Case& c : kCases) {
    Entry a(c.firstName), b(c.secondName);
    c.first(a);
    c.second(b);
    const EntryComparison compare = GetEntryComparison(c.id);
    EXPECT_LT(compare(a.Key(), b.Key()), 0) << c.what;
    EXPECT_GT(compare(b.Key(), a.Key()), 0) << c.what;
    EXPECT_EQ(0, compare(a.Key(), a.Key())) << c.what;
  }
}

// Sorts pointers to keys and leaves the entries where they are, so a second call on the same
// entries starts from the same unsorted order.
std::vector<std::string> Sorted(std::vector<Entry>& entries, int id, bool descending, bool* changed) {
  std::vector<SortKey> keys;
  for (Entry& e : entries) keys.push_back(e.Key());
  std::vector<const SortKey*> order;
  // Taken in a second loop, when keys has its final size: push_back may move the elements, and
  // pointers taken earlier would dangle.
  for (SortKey& k : keys) order.push_back(&k);
  *changed = ShellSortKeys(order, id, descending);
  std::vector<std::string> names;
  for (const SortKey* k : order) names.push_back(k->record->name);
  return names;
}

// Seven entries give the gaps 3 and 1. Ascending, the pairs at gap 3 (d/e, B/C, a/f, e/g) are in
// order already, so the moves come at gap 1. The mixed case of the names shows that B sorts
// between a and C.
TEST(EntrySort, ShellSortOrdersAscendingDescendingAndReportsChange) {
  std::vector<Entry> entries;
  const char* names[] = {"d.jpg", "B.jpg", "a.jpg", "e.jpg", "C.jpg", "f.jpg", "g.jpg"};
  for (const char* n : names) entries.emplace_back(n);
  bool changed = false;
  EXPECT_EQ((std::vector<std::string>{"a.jpg", "B.jpg", "C.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg"}),
            Sorted(entries, CM_SORT_NAME, false, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ((std::vector<std::string>{"g.jpg", "f.jpg", "e.jpg", "d.jpg", "C.jpg", "B.jpg", "a.jpg"}),
            Sorted(entries, CM_SORT_NAME, true, &changed));

  std::vector<Entry> sorted;
  for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) sorted.emplace_back(n);
  Sorted(sorted, CM_SORT_NAME, false, &changed);
  EXPECT_FALSE(changed) << "an album already in order leaves nothing to undo";
}

// The entries of size 100 go in as c, a, b and come out as a, b, c. Keeping the input order of
// equal entries would not give this; the comparison's fall through to the name does.
TEST(EntrySort, EqualKeysKeepNameOrder) {
  std::vector<Entry> entries;
  for (const char* n : {"c.jpg", "a.jpg", "b.jpg", "d.jpg"}) {
    entries.emplace_back(n);
    entries.back().record.fileSize = 100;
  }
  // The last name gets the smallest size, so d.jpg in front shows that the size decides before the
  // name does.
  entries[3].record.fileSize = 50;
  bool changed = false;
  EXPECT_EQ((std::vector<std::string>{"d.jpg", "a.jpg", "b.jpg", "c.jpg"}),
            Sorted(entries, CM_SORT_FILE_SIZE, false, &changed));
}

}  // namespace
