// Checks for the catalog's own files (the catalog file and the album index files) on top
// of the buffered streams. Index files travel with photo folders and catalog files may be
// damaged, so no offset read from them is trusted: it must leave room for what is read
// there, or reading fails with 12001 before any seek.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class ifile;

[[noreturn]] void ThrowReadError();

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
