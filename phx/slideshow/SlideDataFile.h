// The album window's slide show written as a slide-show data file: the photos the show
// takes (the marked ones, or all), the album's settings and title records, the frame from
// the slide frame library and the photos as JPEG pictures written through the album's
// format converters.
#pragma once

class ofile;
class PhxWind;

// Writes into a stream open at its start, with the current folder set to the data file's
// folder. Nothing to show (or every photo unreachable) ends with SqvWriteCancelled, as does
// Cancel to the sound-file question. forCd names the sound file "sound" for a CD-R.
void WriteSlideDataFile(ofile& file, PhxWind& album, bool forCd);
