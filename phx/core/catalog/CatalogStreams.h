// Checks for the catalog's own files (the catalog file and the album index files) on top
// of the buffered streams. Index files travel with photo folders and catalog files may be
// damaged, so no offset read from them is trusted: it must leave room for what is read
// there, or reading fails with 12001 before any seek.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ifile;

[[noreturn]] void ThrowReadError();

// A catalog or index file read whole, to be walked in memory through an ifile. Under the
// emulation layer the system calls, not the bytes, are what a walk pays for: reading the
// whole file in one call costs about what reading the file does, while the stream's window
// pays a call for each record it seeks to. (A mapped view of the file would copy nothing, but
// the emulation layer serves each page of a view through its fault handler: measured six
// times slower than reading.)
class WholeFileBytes {
 public:
  // kThreadBuffer reads into a buffer kept for the thread up to a size (a block this large
  // taken from and given back to the heap per file costs more than the copy): the bytes
  // stay valid only until the thread reads the next file so. kOwnBuffer reads into a block
  // of the object's own, for a reader during whose walk other files are read.
  enum Buffer { kThreadBuffer, kOwnBuffer };
  // Opens the file and reads it whole when it is a plain file not too large; Opened() tells
  // whether it could be opened at all, Bytes() is null when it was not read (the caller then
  // walks it through the stream, which also names the failure to open).
  WholeFileBytes(const std::string& path, Buffer buffer);
  ~WholeFileBytes();
  WholeFileBytes(const WholeFileBytes&) = delete;
  WholeFileBytes& operator=(const WholeFileBytes&) = delete;

  bool Opened() const { return opened_; }
  uint32_t Attributes() const { return attributes_; }
  const char* Bytes() const { return bytes_; }
  int32_t Size() const { return size_; }
  // Gives the object's own block back before the object ends.
  void Close();

 private:
  char* BufferFor(size_t size, Buffer buffer);

  std::unique_ptr<char[]> own_;
  const char* bytes_ = nullptr;
  bool opened_ = false;
  uint32_t attributes_ = 0xFFFFFFFFu;
  int32_t size_ = 0;
};

// The size of the file behind the stream; the read position is kept.
int64_t FileLength(ifile& file);

// Reads a 32-bit file offset at which at least minBytes lie inside a file of fileLength
// bytes; anything else fails with 12001.
int64_t ReadOffset(ifile& file, int64_t fileLength, size_t minBytes);

// A file position as the signed 32-bit offset that the catalog file and the index files
// store. A file grown past what such an offset can name cannot be written (12002): writing
// on would leave a table whose offsets point elsewhere, and the old file would be gone.
int32_t StoredOffset(int64_t position);

// A probe that the catalog and index-file writers call after each record written; a test
// puts one in place that throws to play a failure part-way through writing (a full disk, a
// lost network share). None is in place in the program.
using CatalogWriteProbe = void (*)(int recordIndex);
void SetCatalogWriteProbe(CatalogWriteProbe probe);
void ProbeCatalogWrite(int recordIndex);

// A name beside path that no file has yet: path + ".OLD", then ".OLD2" ... A damaged or
// older-format file is kept under it before the catalog writes its own in its place.
std::string FreeAsideName(const std::string& path);
