// The graphics family's parts files ("PRT", "PTS", "PT3", "PA3", "PTM") are drawn by the
// family's own parts library, which this library does not carry: without it, no object of
// these files opens and their clip data cannot be had.
#include "rtxcom3/PartsInternal.h"

LibraryAccess* OpenFamilyLibrary(const char*, int) { return nullptr; }
LibraryAccess* OpenFamilyLibraryTitle(const char*, char*) { return nullptr; }

extern "C" long GetCorvClipdata(LibraryAccess*, int) { return -1; }
