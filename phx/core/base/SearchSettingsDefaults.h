// Start values of the find dialog's settings block (512 bytes, stored by the preferences
// file), in force until the preferences are read: an empty search text of 256 bytes, the
// options "大文字・小文字を区別する" (byte 256) and "あいまい処理" (byte 257) on, all else 0.
#pragma once
#include <cstddef>

constexpr size_t kSearchSettingsSize = 512;
void SetSearchSettingsDefaults(void* block);
