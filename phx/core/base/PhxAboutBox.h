// The album program's about box: dialog 10400 of the program's resources, centred in the
// usable screen area and owned by the main window, showing the product name and a second
// line beside bitmap 1000.
#pragma once
#include <windows.h>

enum PhxAboutIds : WORD {
  kAboutDialogId = 10400,
  kAboutBitmapControl = 10401,
  kAboutBitmap = 1000,
  kAboutProductText = 100,
  kAboutSecondText = 101,
};

constexpr const char* kProductName = "デジカメVelmora";
constexpr const char* kAboutSecondLine = "写真の整理・閲覧・出力ソフト";

// Runs the box modally; returns when the user closes it.
void ShowAboutBox();
