// The names of the known Exif items, in their order: item i owns bit 1 << i of the album
// program's flag and hidden-items words. Converters that answer the Exif command write
// these names into the Exif text; the album program matches them exactly.
#pragma once

constexpr int kExifKnownItems = 17;
inline constexpr const char* kExifItemNames[kExifKnownItems] = {
    "向き", "撮影日", "機種", "圧縮モード", "露出時間", "Ｆ", "露出", "ＩＳＯスピードレート",
    "シャッタースピード", "絞り値", "露光補正", "レンズ最小Ｆ値", "距離", "測光", "光源",
    "フラッシュ", "レンズ焦点距離"};
