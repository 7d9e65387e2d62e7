// The album window's commands on marked photos. Each entry is an EV_COMMAND or
// EV_COMMAND_ENABLE of a PhxWind member; the window searches this table after its own.
#include "phx/windows/PhxWind.h"

const ::TResponseTableEntry PhxWind::CommandEntries_[] = {
END_RESPONSE_TABLE;
