#include "phx/core/catalog/PhxColumnHeader.h"

#include <windows.h>

#include <cstdlib>

#include "albumbase/ifile.h"
#include "albumbase/ofile.h"

namespace {

struct DefaultColumn {
  int id;
  int units;
};
const DefaultColumn kDefaultDetails[PhxColumnHeader::kDetailsCount] = {
    {0, 5}, {1, 9}, {2, 6}, {3, 8}, {4, 7}, {5, 10}, {10, 10}, {6, 5}, {7, 7}};
const DefaultColumn kDefaultMemo[PhxColumnHeader::kMemoCount] = {
    {0, 7}, {1, 9}, {11, 26}, {8, 26}, {9, 26}};

bool IsMemoMode(int mode) { return mode == 10323; }

}  // namespace

int PhxColumnHeader::Unit() {
  static int unit = [] {
    LOGFONTA font{};
    int h = 0;
    if (SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0)) h = std::abs(font.lfHeight);
    return h == 0 ? 12 : h;
  }();
  return unit;
}

PhxColumnHeader::PhxColumnHeader() { ResetColumns(); }

void PhxColumnHeader::ResetColumns() {
  const int h = Unit();
  for (int i = 0; i < kDetailsCount; ++i) columns[i] = {kDefaultDetails[i].id, kDefaultDetails[i].units * h};
  for (int i = 0; i < kMemoCount; ++i)
    columns[kDetailsCount + i] = {kDefaultMemo[i].id, kDefaultMemo[i].units * h};
}

PhxColumn* PhxColumnHeader::ColumnAt(int mode, int i) {
  if (mode == 10322 && i >= 0 && i < kDetailsCount) return &columns[i];
  if (mode == 10323 && i >= 0 && i < kMemoCount) return &columns[kDetailsCount + i];
  return nullptr;
}

PhxColumn* PhxColumnHeader::ColumnAtWrapped(int mode, int i) {
  if (i < 0) return nullptr;
  if (mode == 10322) return &columns[i % kDetailsCount];
  return &columns[kDetailsCount + i % kMemoCount];
}

PhxColumn* PhxColumnHeader::Find(int mode, int id) {
  const int first = IsMemoMode(mode) ? kDetailsCount : 0;
  const int count = IsMemoMode(mode) ? kMemoCount : kDetailsCount;
  for (int i = first; i < first + count; ++i)
    if (columns[i].id == id) return &columns[i];
  return nullptr;
}

int PhxColumnHeader::DefaultWidth(int mode, int id) const {
  const DefaultColumn* list = IsMemoMode(mode) ? kDefaultMemo : kDefaultDetails;
  const int count = IsMemoMode(mode) ? kMemoCount : kDetailsCount;
  for (int i = 0; i < count; ++i)
    if (list[i].id == id) return list[i].units * Unit();
  return -1;
}

int PhxColumnHeader::TotalWidth(int mode) const {
  const int first = IsMemoMode(mode) ? kDetailsCount : 0;
  const int count = IsMemoMode(mode) ? kMemoCount : kDetailsCount;
  int sum = 0;
  for (int i = first; i < first + count; ++i) sum += columns[i].width;
  return sum;
}

bool PhxColumnHeader::operator==(const PhxColumnHeader& other) const {
  for (int i = 0; i < kDetailsCount + kMemoCount; ++i)
    if (columns[i].id != other.columns[i].id || columns[i].width != other.columns[i].width) return false;
  return true;
}

namespace {

PhxColumn ReadColumn(ifile& file) {
  PhxColumn c;
  c.id = file.ReadInt();
  c.width = file.ReadInt();
  return c;
}

void WriteColumn(ofile& file, const PhxColumn& c) {
  file.WriteInt(c.id);
  file.WriteInt(c.width);
}

// Reads the position and the pair of the column that older layouts lack and inserts it
// into the view of `count` columns starting at `view`: the columns from that place on move
// one place back over the last one. A position outside the view inserts nothing.
void ReadInsertedColumn(ifile& file, PhxColumn* view, int count) {
  const int32_t pos = file.ReadInt();
  const PhxColumn c = ReadColumn(file);
  if (pos < 0 || pos >= count) return;
  for (int i = count - 1; i > pos; --i) view[i] = view[i - 1];
  view[pos] = c;
}

}  // namespace

namespace {

// A view is usable only when it holds exactly its own column ids, each once, and no negative
// width: the header, the cells and the sort commands index their tables by id. A view that
// fails gets its default columns back; the other view keeps what was read.
bool ViewIsSound(const PhxColumn* view, const DefaultColumn* defaults, int count) {
  for (int i = 0; i < count; ++i) {
    if (view[i].width < 0) return false;
    int seen = 0;
    for (int j = 0; j < count; ++j)
      if (view[j].id == defaults[i].id) ++seen;
    if (seen != 1) return false;
  }
  return true;
}

void ResetView(PhxColumn* view, const DefaultColumn* defaults, int count) {
  const int h = PhxColumnHeader::Unit();
  for (int i = 0; i < count; ++i) view[i] = {defaults[i].id, defaults[i].units * h};
}

}  // namespace

// Reading starts from the layout as it stands (a new album's default one); what an older
// version lacks goes last in its view with its default width.
void ReadColumnLayout(PhxColumnHeader& layout, ifile& file, int version) {
  const int h = PhxColumnHeader::Unit();
  PhxColumn* details = layout.columns;
  PhxColumn* memo = layout.columns + PhxColumnHeader::kDetailsCount;
  for (int i = 0; i < PhxColumnHeader::kDetailsCount - 1; ++i) details[i] = ReadColumn(file);
  for (int i = 0; i < PhxColumnHeader::kMemoCount - 1; ++i) memo[i] = ReadColumn(file);
  if (version <= 1)
    details[PhxColumnHeader::kDetailsCount - 1] = {PhxColumnHeader::kShotDateId, 10 * h};
  else
    ReadInsertedColumn(file, details, PhxColumnHeader::kDetailsCount);
  if (version <= 2)
    memo[PhxColumnHeader::kMemoCount - 1] = {PhxColumnHeader::kShotInfoId, 26 * h};
  else
    ReadInsertedColumn(file, memo, PhxColumnHeader::kMemoCount);
  if (!ViewIsSound(details, kDefaultDetails, PhxColumnHeader::kDetailsCount))
    ResetView(details, kDefaultDetails, PhxColumnHeader::kDetailsCount);
  if (!ViewIsSound(memo, kDefaultMemo, PhxColumnHeader::kMemoCount))
    ResetView(memo, kDefaultMemo, PhxColumnHeader::kMemoCount);
}

namespace {

// Writes a view without the one column that the stored form keeps apart, and returns that
// column's position and pair. A layout that lacks it (only a damaged one can) is written
// with the view's last column in its place so that the stored form keeps its size.
void WriteViewWithout(ofile& file, const PhxColumn* view, int count, int apartId, int32_t& pos,
                      PhxColumn& apart) {
  pos = -1;
  for (int i = 0; i < count; ++i)
    if (view[i].id == apartId) { pos = i; break; }
  if (pos < 0) pos = count - 1;
  apart = view[pos];
  for (int i = 0; i < count; ++i)
    if (i != pos) WriteColumn(file, view[i]);
}

}  // namespace

void WriteColumnLayout(const PhxColumnHeader& layout, ofile& file) {
  int32_t pos10, pos11;
  PhxColumn c10, c11;
  WriteViewWithout(file, layout.columns, PhxColumnHeader::kDetailsCount, PhxColumnHeader::kShotDateId,
                   pos10, c10);
  WriteViewWithout(file, layout.columns + PhxColumnHeader::kDetailsCount, PhxColumnHeader::kMemoCount,
                   PhxColumnHeader::kShotInfoId, pos11, c11);
  file.WriteInt(pos10);
  WriteColumn(file, c10);
  file.WriteInt(pos11);
  WriteColumn(file, c11);
}
