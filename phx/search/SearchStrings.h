// Message strings of the search (SearchStrings.rc), shared by the find and the similar search.
#pragma once
#include <string>

constexpr unsigned kStrLibraryMissing = 11521;     // "%sが見つかりません。"
constexpr unsigned kStrLibraryVersion = 11522;     // "%sのバージョンが違います。"
constexpr unsigned kStrSimilarCallFailed = 11524;  // "検索できませんでした。(%s %d)"
constexpr unsigned kStrSimilarUnknown = 11525;     // "類似度がわかりません。"
constexpr unsigned kStrSimilarNoDetail = 11526;    // "検索条件の詳細を選択してください。"
constexpr unsigned kStrSimilarCancelled = 11527;   // "類似検索を中止しました。"

// The string with its one "%s" filled in (a library's file name).
std::string FormatSearchText(unsigned id, const char* text);
