// The album program's document window is a plain child of the main window's client.
#pragma once
#include "platform/classlib/TWindow.h"

using RDocWindBase = TWindow;
