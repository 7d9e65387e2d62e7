// The retouch program's icon bitmap is a plain control outside its dialog's transfer buffer.
#pragma once
#include "platform/classlib/TControl.h"

using IconbitmapBase = TControl;
