// The album program's pane needs no header beyond the shared one.
#pragma once
