// A slide-show package: the data file and, when the player is wanted, what plays it on a
// machine without the album program (the player, the autorun file, the terms text, the
// browser archive and a web page made from the program's template). Files come from the
// program folder; none is copied onto itself.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "slidefiles/SlideSettings.h"

class ofile;
class PhxWind;

// What a package's progress display shows: a text (none keeps the text) and a step of a
// total.
using PackageProgress = std::function<void(const char* text, int64_t done, int64_t total)>;

struct PackageRequest {
  std::string path;         // the data file
  bool copyPlayer = true;
  bool forCd = false;       // staged for a CD-R: fixed names, no backup, folder removed on failure
  std::string programFolder;  // where the player's files come from (ends in '\')
  PackageProgress progress;   // none: nothing is shown
};

// Writes the package; every failure passes on after the package is undone: the stream is
// closed and the current folder restored first, then an earlier data file of that name
// takes the new one's place (for a CD-R the staging folder goes). writeData writes the data
// file with the package folder current. The player's files are copied under the text
// " 再生ｴﾝｼﾞﾝを保存中です..." with each copy stepping 0 to 100, and the display ends at
// (100, 100).
void WritePackage(const PackageRequest& request, const SlideSettings& settings,
                  const std::function<void(ofile&)>& writeData);
// The album window's slide show as a package.
void WriteAlbumPackage(const PackageRequest& request, PhxWind& album);

// One file of the program folder copied into the package folder under `target` (the same
// name when empty), with its times; an existing file is kept unless `replace`.
void CopyProgramFile(const PackageRequest& request, const char* name, bool replace, const char* target = nullptr);
// The web page from the template "playsqv.htm": named after the data file (".htm"),
// "phxslide.sqv" replaced by the data file's name, and the sound's embed line before each
// "<applet" when the show has a sound file. A missing or empty template writes nothing.
void WritePlayerWebPage(const PackageRequest& request, const SlideSettings& settings);
// Every `find` replaced by `replacement`, the search going on behind each replacement.
bool ReplaceAllIn(std::string& text, const std::string& find, const std::string& replacement);
