// The retouch program's pane holds its two rulers by value.
#pragma once
#include "framework/PaneRuler.h"
