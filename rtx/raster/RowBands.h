// One filter call's rows split into bands and worked on by a few threads at once: the
// calling thread takes bands too, and it alone reports progress and hears the stop button
// between its bands; no worker is still on one of its bands when the call returns (the
// workers then sleep until the next call). A picture too small to repay waking them is
// worked through on the calling thread alone. The work on one band must read nothing
// another band writes, so the bytes never depend on the threads.
#pragma once

#include <cstdint>
#include <functional>

#include "rtx/raster/PixelEngines.h"

// Rows top .. bottom - 1 of the picture.
using RowBandWork = std::function<void(int32_t top, int32_t bottom)>;

// Reports (0, rows) first, then (rows done, rows) after each band the calling thread
// finished, and last (rows, rows) once the workers' bands are done too. rowBytes (the bytes a row reads and writes) decides how many threads are worth
// starting. 1 when every row is done; 0 when stopped or when the work on a band threw
// (some bands are then left undone).
int32_t RunRowBands(int32_t rows, int64_t rowBytes, FilterProgress progress, const RowBandWork& work);

// Sets how many threads RunRowBands uses, the calling one counted, whatever the picture's
// size (tests compare 1 with several); 0 gives back the choice by size and the machine.
void SetRowBandThreads(int32_t threads);
