// The album program's icon bitmap is a static control that takes part in its dialog's
// transfer buffer.
#pragma once
#include "platform/classlib/TControl.h"

using IconbitmapBase = TStatic;
