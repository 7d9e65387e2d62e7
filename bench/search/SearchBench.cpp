// Benchmark of the fuzzy text search, run under Wine: 100,000 synthetic catalog entries
// (a file name, a memo of a few dozen to a few hundred bytes mixing kanji, kana, half-width
// kana and Latin, and 0 to 5 keywords), stored as Shift-JIS, matched the way the album's
// text conditions do it per text: convert to UTF-16, reset the system, one kind-0 match of
// the whole text, evaluate. Each benchmark runs one expression under one option word over
// every text of the 100,000 entries; the counter "texts" is the number of texts it found.
// With PHX_BENCH_EXPORT set (a Windows path) the texts are also written there in UTF-8, one
// per line, so that grep and ugrep can be timed on the same texts (bench/search/run-bench.sh).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "phx/core/catalog/SearchText.h"
#include "phx/search/qlas/Qlas4.h"

namespace {

constexpr int kEntries = 100000;

struct Rng {
  uint32_t state = 12345;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int Below(int n) { return int(Next() % uint32_t(n)); }
};

const wchar_t* const kWords[] = {
    L"国立公園", L"國立", L"東京", L"京都", L"写真", L"寫眞", L"旅行", L"海辺", L"海邊", L"桜",
    L"家族", L"誕生日", L"運動会", L"佐々木", L"佐佐木", L"犬", L"猫", L"山", L"川", L"駅",
    L"学校", L"學校", L"かめら", L"カメラ", L"ｶﾒﾗ", L"ねこ", L"ネコ", L"ﾈｺ", L"いぬ", L"さくら",
    L"サクラ", L"こんぴゅーた", L"コンピューター", L"コンピュータ", L"バイオリン", L"ヴァイオリン",
    L"デジカメ", L"デジ カメ", L"ﾃﾞｼﾞｶﾒ", L"tokyo", L"Tokyo", L"TOKYO", L"ｔｏｋｙｏ", L"Kyoto",
    L"camera", L"Camera", L"IMG", L"DSC", L"photo", L"2024年", L"ｽﾅｯﾌﾟ", L"花火", L"夏休み",
    L"お祭り", L"紅葉", L"雪", L"富士山", L"ﾊﾟｰﾃｨｰ", L"パーティー", L"京都駅"};
const wchar_t* const kJoins[] = {L"の", L"と", L"で", L"を", L"は", L"、", L"。", L" ", L"・", L"（",
                                 L"）", L"ー", L"に", L"から"};
const wchar_t* const kNames[] = {L"IMG_%04d.JPG", L"DSC%05d.jpg", L"カメラ_%d.jpg", L"旅行%d.JPG",
                                 L"ｶﾒﾗ%d.jpg", L"tokyo_%d.jpg", L"國立%d.jpg", L"写真%04d.jpg",
                                 L"ねこ%d.png", L"P%07d.JPG"};

std::string ToCodePage(const std::wstring& text, UINT codePage) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(codePage, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(codePage, 0, text.c_str(), int(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// Every text of every entry, in Shift-JIS: file name, memo, keywords.
const std::vector<std::string>& Texts() {
  static std::vector<std::string> texts;
  if (!texts.empty()) return texts;
  Rng rng;
  const int words = int(sizeof(kWords) / sizeof(kWords[0]));
  const int joins = int(sizeof(kJoins) / sizeof(kJoins[0]));
  for (int e = 0; e < kEntries; ++e) {
    wchar_t name[64];
    swprintf(name, 64, kNames[rng.Below(10)], rng.Below(100000));
    texts.push_back(ToCodePage(name, 932));
    std::wstring memo;
    const size_t target = size_t(30 + rng.Below(270));
    while (ToCodePage(memo, 932).size() < target) {
      memo += kWords[rng.Below(words)];
      memo += kJoins[rng.Below(joins)];
    }
    texts.push_back(ToCodePage(memo, 932));
    const int keywords = rng.Below(6);
    for (int k = 0; k < keywords; ++k) texts.push_back(ToCodePage(kWords[rng.Below(words)], 932));
  }
  if (const char* path = std::getenv("PHX_BENCH_EXPORT")) {
    if (FILE* f = std::fopen(path, "wb")) {
      std::wstring wide;
      for (const std::string& t : texts) {
        SjisToSearchText(t.c_str(), int32_t(t.size()), &wide);
        const std::string utf8 = ToCodePage(wide, CP_UTF8);
        std::fwrite(utf8.data(), 1, utf8.size(), f);
        std::fputc('\n', f);
      }
      std::fclose(f);
    }
  }
  return texts;
}

// Options as the album sets them: on a conflict the listed bits are dropped and set again.
uint32_t SetAlbumOptions(CQlas4System* system, uint32_t flags) {
  AimaiOptions options = {-1, flags};
  if (Qlas4SystemSetOptions(system, &options)) return flags;
  int32_t count = 0;
  const Qlas4Conflict* conflicts = Qlas4SystemGetConflicts(system, &count);
  for (int32_t i = 0; i < count; ++i) options.flags &= ~conflicts[i].bits;
  Qlas4SystemSetOptions(system, &options);
  return options.flags;
}

void MatchTexts(benchmark::State& state, const wchar_t* expression, uint32_t flags) {
  const std::vector<std::string>& texts = Texts();
  int32_t error = 0;
  CQlas4System* system = Qlas4SystemCreate(expression, -1, &error);
  if (!system) {
    state.SkipWithError("expression refused");
    return;
  }
  const uint32_t accepted = SetAlbumOptions(system, flags);
  std::wstring wide;
  std::vector<wchar_t> buffer;
  const int32_t kinds[1] = {1};
  int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const std::string& t : texts) {
      SjisToSearchText(t.c_str(), int32_t(t.size()), &wide);
      buffer.assign(32, 0);
      buffer.insert(buffer.end(), wide.begin(), wide.end());
      buffer.push_back(0);
      Qlas4SystemReset(system);
      Qlas4MatchRequest request = {1, kinds, buffer.data() + 32, int32_t(wide.size()), 1, 0, nullptr, nullptr};
      if (Qlas4SystemMatch(system, &request) > 0) {
        const int32_t verdict = Qlas4SystemEvaluate(system);
        if (verdict == 1 || verdict == 5) ++found;
      }
    }
  }
  state.counters["texts"] = double(found);
  state.counters["all"] = double(texts.size());
  state.counters["flags"] = double(accepted);
  Qlas4SystemDelete(system);
}

struct Expression {
  const char* label;
  const wchar_t* text;
};
const Expression kExpressions[] = {
    {"kana-kamera", L"かめら"},
    {"latin-tokyo", L"tokyo"},
    {"variant-koku", L"國"},
    {"wildcard-kyoto*shashin", L"京都\\*写真"},
    {"or-inu|neko", L"犬\\|ねこ"},
};

int RegisterAll() {
  for (uint32_t flags : {0x1FFFFB4u, 0x1FFFFFCu, 0u})
    for (const Expression& e : kExpressions) {
      char name[96];
      std::snprintf(name, sizeof(name), "Match100k/%s/0x%X", e.label, flags);
      benchmark::RegisterBenchmark(name, MatchTexts, e.text, flags)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
    }
  return 0;
}
const int kRegistered = RegisterAll();

}  // namespace
