// The album window's slide show written as a slide-show data file: the photos the show
// takes (the marked ones, or all), the album's settings and title records, the frame from
// the slide frame library and the photos as JPEG pictures written through the album's
// format converters.
#pragma once

#include <cstdint>
#include <functional>

class ofile;
class PhxWind;

// Writes into a stream open at its start, with the current folder set to the data file's
// folder. Nothing to show (or every photo unreachable) ends with SqvWriteCancelled, as does
// Cancel to the sound-file question. forCd names the sound file "sound" for a CD-R. The
// sound's copy ("音声ﾌｧｲﾙを保存中...") and the pictures ("画像ﾃﾞｰﾀを保存中...", a step per
// photo) are reported to `progress`.
void WriteSlideDataFile(ofile& file, PhxWind& album, bool forCd,
                        const std::function<void(const char* text, int64_t done, int64_t total)>& progress = {});
