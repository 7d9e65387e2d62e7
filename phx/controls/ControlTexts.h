// Fixed texts of the album program's controls and dialog toolkit (Shift-JIS once compiled).
#pragma once

namespace controltexts {

// The error list.
inline constexpr const char kErrorListCaption[] = "ｴﾗｰ一覧";
inline constexpr const char kErrorNameColumn[] = "ｴﾗｰ名";
inline constexpr const char kErrorTextColumn[] = "ｴﾗｰ内容";
inline constexpr const char kErrorOutOfMemory[] =
    "ﾒﾓﾘが不足しています。他のｱﾌﾟﾘｹｰｼｮﾝを終了してください。";
// The kinds of items an operation names in its error list, and their column titles.
inline constexpr const char kKindFile[] = "ファイル";
inline constexpr const char kKindPicture[] = "画像";
inline constexpr const char kKindPart[] = "部品";
inline constexpr const char kColumnFile[] = "ﾌｧｲﾙ名";
inline constexpr const char kColumnPicture[] = "画像名";
inline constexpr const char kColumnPart[] = "部品名";

}  // namespace controltexts
