// The stand-in for the graphics family's parts library: ordinals 10 to 16 over the
// stand-in's own parts files. Handles are small numbers; the picture a drawing call
// returns stays valid until the next drawing call. Calls are counted (exported by name
// for tests: PtsCallCount).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Scoped.h"
#include "platform/standins/ovptsimg/OvPtsImg.h"

namespace {

struct PartsFile {
  bool used = false;
  OvPtsFileHead head;
  std::vector<OvPtsFileRecord> records;
};
PartsFile gFiles[8];
std::vector<unsigned char> gPicture;
long gCalls[17];

PartsFile* FileOf(int handle) {
  if (handle < 1 || handle > 8 || !gFiles[handle - 1].used) return nullptr;
  return &gFiles[handle - 1];
}

// Rows top to bottom (exclusive) of the record drawn at width x height.
intptr_t Draw(int handle, int record, int width, int height, int top, int bottom) {
  PartsFile* f = FileOf(handle);
  if (!f || record < 0 || record >= (int)f->records.size() || width <= 0 || height <= 0 || top < 0 ||
      bottom > height || bottom <= top)
    return 0;
  const OvPtsFileRecord& r = f->records[record];
  const uint32_t rowBytes = ((uint32_t)width * 3 + 3) & ~3u;
  const uint32_t rows = (uint32_t)(bottom - top);
  gPicture.assign(sizeof(OvPtsPictureBlock) + (size_t)rowBytes * rows, 0);
  OvPtsPictureBlock* b = reinterpret_cast<OvPtsPictureBlock*>(gPicture.data());
  b->one = 1;
  b->width = (uint32_t)width;
  b->height = rows;
  b->rowBytes = rowBytes;
  b->bits = 24;
  b->data = sizeof(OvPtsPictureBlock);
  for (uint32_t y = 0; y < rows; ++y) {
    unsigned char* row = gPicture.data() + b->data + (size_t)y * rowBytes;
    const int py = top + (int)y;
    for (int x = 0; x < width; ++x) {
      const bool inside = x >= width / 4 && x < width - width / 4 && py >= height / 4 && py < height - height / 4;
      row[3 * x] = inside ? r.blue : 255;
      row[3 * x + 1] = inside ? r.green : 255;
      row[3 * x + 2] = inside ? r.red : 255;
    }
  }
  // A record whose pad byte is 1 comes in the address form: the rows' address in the block.
  if (r.pad == 1) {
    b->inlineData = 1;
    b->data = (uint32_t)(uintptr_t)(gPicture.data() + sizeof(OvPtsPictureBlock));
  }
  return (intptr_t)gPicture.data();
}

}  // namespace

extern "C" {

int PtsOpen(const char* path) {
  ++gCalls[10];
  FILE* file = std::fopen(path, "rb");
  if (!file) return -1;
  int slot = 0;
  while (slot < 8 && gFiles[slot].used) ++slot;
  PartsFile f;
  const bool ok = std::fread(&f.head, sizeof f.head, 1, file) == 1 && std::memcmp(f.head.magic, "OVPTSTST", 8) == 0;
  if (ok) {
    f.records.resize(f.head.count);
    if (f.head.count && std::fread(f.records.data(), sizeof(OvPtsFileRecord), f.head.count, file) != f.head.count)
      f.records.clear();
  }
  std::fclose(file);
  if (!ok) return -2;
  if (slot == 8) return 0;
  f.used = true;
  gFiles[slot] = f;
  return slot + 1;
}

int PtsLibraryInfo(int handle, char* info, short* count) {
  ++gCalls[11];
  PartsFile* f = FileOf(handle);
  if (!f) return 0;
  std::memset(info, 0, 172);
  std::memcpy(info, f->head.title, 64);
  *count = (short)f->head.count;
  return 1;
}

int PtsRecordInfo(int handle, int record, char* info) {
  ++gCalls[12];
  PartsFile* f = FileOf(handle);
  if (!f || record < 0 || record >= (int)f->records.size()) return -1;
  const OvPtsFileRecord& r = f->records[record];
  if (r.width == 0) return 0;
  std::memset(info, 0, 40);
  std::memcpy(info, &r.width, 4);
  std::memcpy(info + 4, &r.height, 4);
  std::memcpy(info + 8, r.name, 24);
  return 1;
}

intptr_t PtsDrawIcon(int handle, int record, int width, int height) {
  ++gCalls[13];
  return Draw(handle, record, width, height, 0, height);
}

void PtsClose(int handle) {
  ++gCalls[14];
  if (PartsFile* f = FileOf(handle)) *f = PartsFile();
}

intptr_t PtsClipData(int handle, int record) {
  ++gCalls[15];
  PartsFile* f = FileOf(handle);
  if (!f || record < 0 || record >= (int)f->records.size()) return -1;
  // The clip data is the record itself, in a movable block the caller owns.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(OvPtsFileRecord));
  if (!block) return 0;
  std::memcpy(ScopedGlobalLock(block).Get(), &f->records[record], sizeof(OvPtsFileRecord));
  return (intptr_t)block;
}

intptr_t PtsDraw(int handle, int record, int width, int height, int left, int top, int right, int bottom) {
  ++gCalls[16];
  if (left != 0 || right != width) return 0;
  return Draw(handle, record, width, height, top, bottom);
}

__declspec(dllexport) long PtsCallCount(int ordinal) { return ordinal >= 10 && ordinal <= 16 ? gCalls[ordinal] : 0; }

}  // extern "C"
