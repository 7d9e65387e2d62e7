// The retouch program's document window is an MDI child.
#pragma once
#include "platform/classlib/TMDI.h"

using RDocWindBase = TMDIChild;
