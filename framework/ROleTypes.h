// The OLE 1 records the framework hands to the server library: each begins with the
// pointer to its callback table, as the library expects, and carries the table and a back
// pointer to the object that answers the callbacks (null once that object is gone).
#pragma once
#ifndef FRAMEWORK_ALBUM_BUILD
#include <windows.h>
#ifndef SERVERONLY
#define SERVERONLY  // the object table of a server: ten entries
#endif
#include <ole.h>

class RDocAppl;
class RDocData;

struct ROleServerRecord {
  LPOLESERVERVTBL lpvtbl;
  OLESERVERVTBL table;
  RDocAppl* owner;
};

struct ROleDocRecord {
  LPOLESERVERDOCVTBL lpvtbl;
  OLESERVERDOCVTBL table;
  RDocData* owner;
};

struct ROleObjectRecord {
  LPOLEOBJECTVTBL lpvtbl;
  OLEOBJECTVTBL table;
  RDocData* owner;
};

static_assert(sizeof(OLEOBJECTVTBL) == 10 * sizeof(void*), "server object table has ten entries");
static_assert(sizeof(OLESERVERDOCVTBL) == 8 * sizeof(void*), "server document table");
static_assert(sizeof(OLESERVERVTBL) == 7 * sizeof(void*), "server table");

void FillServerRecord(ROleServerRecord& record, RDocAppl* owner);
void FillDocRecords(ROleDocRecord& doc, ROleObjectRecord& object, RDocData* owner);
#endif
