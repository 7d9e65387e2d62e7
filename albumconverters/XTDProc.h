// The album program reaches its converters through the suite's shared host.
#pragma once

#include "xtdhost/XTDProc.h"
