// The "BMP保存設定" dialog: colour depth and run-length compression of a saved BMP file.
#pragma once
#include <windows.h>

#include <cstdint>

namespace bmp {

// Shows the dialog preset with depth (1 full colour .. 4 monochrome) and compression
// (1 none, 2 run-length). True after OK with the choices written back; false after Cancel.
bool RunBmpSaveDialog(HINSTANCE module, HWND owner, uint32_t& depth, uint32_t& compression);

}  // namespace bmp
