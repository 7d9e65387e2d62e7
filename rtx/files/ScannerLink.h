// Pictures from TWAIN scanners and cameras: the program starts the acquisition program
// RTXTWIO2.EXE hidden, waits for it with its windows disabled and only repainted, and opens
// every picture it hands over as a new document.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "rtxcom3/rtxcom3.h"

// True from just before the acquisition program starts until its wait ends.
bool IsScanInProgress();
// "TWAIN_32.DLL" in the Windows folder; looked at once per run.
bool TwainAvailable();
// Acquire ("-Scan2-") and choose the source ("-Select2-"): 1 when at least one picture
// mapping was read, else 0.
int TwainAcquire();
int TwainSelectSource();
int RunTwainHelper(const char* switchText);
// While a scan runs, the acquisition program's window comes to the front (the program was
// activated).
void BringTwainHelperToFront();

// One acquired picture, a packed DIB of at most available bytes, opened as a new document.
// A DIB whose header, colour table or rows reach beyond available, or of a depth other
// than 1, 4, 8 or 24 bits, opens nothing (16 and 32 bits are skipped as the acquisition
// program never sends them). True when a document was opened.
bool ImportScannedDib(const uint8_t* dib, size_t available);

// How a scanned picture becomes a document: the application opens image (top-down rows, 1,
// 8 or 24 bits) at the resolutions with the colour parameter (sign bit: grey ramp; other
// bits: colour count) and palette, in place of an untouched blank document. True when made.
using ScannedPictureOpener = bool (*)(const Colorpctldef& image, int32_t xDpi, int32_t yDpi,
                                      uint32_t colourParameter, const PalletDef* palette);
void SetScannedPictureOpener(ScannedPictureOpener opener);
