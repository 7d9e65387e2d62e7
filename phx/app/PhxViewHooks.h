// The album program's answers to what the catalog asks of the windows above it: captions of
// album windows, the main frame's information and status panes, the monitoring and
// retouch-program preferences, and movies opened with their associated program.
#pragma once

// Puts the program's answers in place for the rest of the run (the catalog otherwise keeps
// its quiet defaults). Each answer looks the program up afresh, so none outlives its window.
void InstallProgramViewHooks();
