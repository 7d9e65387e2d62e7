// The binding of the similar-picture library "simseek.dll": loaded from the program's own
// folder by full path the first time a search needs it, the eight functions the search
// uses bound by their decorated names, freed when the last feature set of a search ends.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

struct QimsSet;
struct QimsWeights;

class OvQims {
 public:
  using SetCreate = QimsSet*(WINAPI*)();
  using SetCalcValueByDib = int32_t(WINAPI*)(QimsSet*, const BITMAPINFO*, const void*);
  using SetDelete = int32_t(WINAPI*)(QimsSet*);
  using SetGetSingleScore = int32_t(WINAPI*)(QimsSet*, QimsSet*, int32_t, double*);
  using WeightsCreate = QimsWeights*(WINAPI*)();
  using WeightsSetValue = int32_t(WINAPI*)(QimsWeights*, int32_t, double);
  using SetGetScore = int32_t(WINAPI*)(QimsSet*, QimsSet*, QimsWeights*, double*);
  using WeightsDelete = int32_t(WINAPI*)(QimsWeights*);

  // Loads and binds the library unless it is loaded. Throws the library error (a TXOwl with
  // "%sが見つかりません。" or "%sのバージョンが違います。" for "simseek.dll"); a library that lacks a
  // name is freed again. The current directory is never touched.
  void Load();
  void Unload();
  bool IsLoaded() const { return module_ != nullptr; }

  SetCreate setCreate = nullptr;
  SetCalcValueByDib setCalcValueByDib = nullptr;
  SetDelete setDelete = nullptr;
  SetGetSingleScore setGetSingleScore = nullptr;
  WeightsCreate weightsCreate = nullptr;
  WeightsSetValue weightsSetValue = nullptr;
  SetGetScore setGetScore = nullptr;
  WeightsDelete weightsDelete = nullptr;

 private:
  HMODULE module_ = nullptr;
};

OvQims& GetOvQims();

// "simseek.dll".
const char* SimseekFileName();
// The folder the library is loaded from: the program's folder, or for tests the given one
// (empty: the program's folder again).
void SetSimseekFolderForTesting(const std::string& folder);

// Raises the call error "検索できませんでした。(%s %d)" for the library function `name` (without
// its leading underscore and "@" suffix) and the code it answered.
[[noreturn]] void ThrowSimseekCallError(const char* name, int32_t code);
