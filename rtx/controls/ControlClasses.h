// The window classes of the own controls that dialog templates name; the program registers
// them once before its first dialog.
#pragma once
#include <windows.h>

// "RHSlider", "RVSlider", "LatticeList", "QuorSelector", "QUORANGLECONTROL", "RGrayFrame" and "spacearea".
void RegisterControlClasses(HINSTANCE module);
