// Message strings of photo transfers (TransferDialogs.rc); their ids are the album program's
// (albumbase/PhxStrings.h).
#pragma once
#include "albumbase/PhxStrings.h"
