// The built-in filter sets, registered with the filter table: each set adds the maker of
// its ids in FilterFactory.cpp. The table sits below the sets and their dialogs, so it
// makes no built-in filter until the program has called this once (ids no registered set
// makes give null, and the driver then does nothing).
#pragma once

// Adds every built-in set's maker to the table, in the order the table asks them; a
// second call changes nothing.
void RegisterBuiltInFilters();
