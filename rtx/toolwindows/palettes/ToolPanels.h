// The option panels of the tools made known to the panel registry: the pen panel (kinds
// 65, 67, 68 and 78) and the fill panel (72). The program registers them once at start.
#pragma once

void RegisterToolOptionPanels();
