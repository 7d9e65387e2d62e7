// The file extensions PhxVideo offers: the three MPEG ones, then every extension the registry
// marks as video (its "Content Type" begins with "video"), in a 2,048-byte area of
// zero-terminated entries ended by an empty one.
#pragma once
#include <cstddef>
#include <cstdint>

namespace phxvideo {

constexpr size_t kExtensionArea = 2048;

// Fills `area` from HKEY_CLASSES_ROOT.
void BuildExtensionList(char (&area)[kExtensionArea]);
// Copies entry `index` into `buffer`; false past the last one.
bool ExtensionAt(const char (&area)[kExtensionArea], int32_t index, char* buffer);

}  // namespace phxvideo
