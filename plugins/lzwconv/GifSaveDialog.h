// The "GIF保存設定" dialog: interlace, 16 or 256 colours, transparency and table
// compression of a saved GIF file.
#pragma once
#include <windows.h>

#include "GifWriter.h"

namespace gif {

// `colourType` and `colours` describe the picture (the dialog alone treats it as full
// colour). True after OK with `choice` rewritten; false after Cancel.
bool RunGifSaveDialog(HINSTANCE module, HWND owner, int32_t colourType, int32_t colours,
                      GifWriteChoice& choice);

}  // namespace gif
