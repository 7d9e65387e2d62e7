// Helpers of the library's tests: folding a text with a fresh matcher, and running a search
// the way the album program does (create, set options with the drop-and-retry, reset, a
// kind-0 match of the whole text, evaluate).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "phx/search/qlas/CAimai4.h"
#include "phx/search/qlas/CQlas4System.h"
#include "phx/search/qlas/Qlas4.h"

struct Folded {
  std::wstring text;
  std::vector<int32_t> map;
};

inline Folded FoldText(uint32_t flags, const std::wstring& text) {
  CAimai4 matcher(-1, flags, nullptr);
  std::vector<QlasChar> buffer(text.begin(), text.end());
  buffer.push_back(0);
  NormalizeRequest request = {};
  request.text = buffer.data();
  request.length = int32_t(text.size());
  request.wantMap = 1;
  request.lastPiece = 1;
  request.forward = 1;
  Folded folded;
  if (!matcher.Normalize(request)) return folded;
  folded.text.assign(request.outText, request.outText + request.outLength);
  folded.map.assign(request.outMap, request.outMap + request.covered);
  return folded;
}

struct SystemDeleter {
  void operator()(CQlas4System* system) const { Qlas4SystemDelete(system); }
};
using SystemPtr = std::unique_ptr<CQlas4System, SystemDeleter>;

inline SystemPtr MakeSystem(const std::wstring& expression, int32_t* error = nullptr) {
  int32_t code = -1;
  SystemPtr system(Qlas4SystemCreate(expression.c_str(), -1, &code));
  if (error) *error = code;
  return system;
}

// Sets the options as the album does: on error 5 the listed bits are dropped and the options
// set again. Returns the flags finally accepted, or 0xFFFFFFFF when they were refused.
inline uint32_t SetOptionsAsAlbum(CQlas4System* system, uint32_t flags) {
  AimaiOptions options = {-1, flags};
  if (Qlas4SystemSetOptions(system, &options)) return flags;
  if (Qlas4SystemGetError(system) != kQlas4ErrConflict) return 0xFFFFFFFFu;
  int32_t count = 0;
  const Qlas4Conflict* conflicts = Qlas4SystemGetConflicts(system, &count);
  for (int32_t i = 0; i < count; ++i) options.flags &= ~conflicts[i].bits;
  return Qlas4SystemSetOptions(system, &options) ? options.flags : 0xFFFFFFFFu;
}

// One kind-0 match of a whole text with the kind list {1}; returns the match call's result.
inline int32_t MatchWhole(CQlas4System* system, std::wstring text, int32_t kind = 0,
                          const int32_t* positions = nullptr) {
  std::vector<QlasChar> buffer(32, 0);
  buffer.insert(buffer.end(), text.begin(), text.end());
  buffer.push_back(0);
  const int32_t kinds[1] = {1};
  Qlas4MatchRequest request = {1, kinds, buffer.data() + 32, int32_t(text.size()), 1, kind,
                               positions, nullptr};
  return Qlas4SystemMatch(system, &request);
}

// True when the expression finds the text the way the album's text condition asks.
inline bool AlbumFinds(const std::wstring& expression, uint32_t flags, const std::wstring& text) {
  SystemPtr system = MakeSystem(expression);
  if (!system || SetOptionsAsAlbum(system.get(), flags) == 0xFFFFFFFFu) return false;
  Qlas4SystemReset(system.get());
  if (MatchWhole(system.get(), text) <= 0) return false;
  const int32_t verdict = Qlas4SystemEvaluate(system.get());
  return verdict == 1 || verdict == 5;
}
