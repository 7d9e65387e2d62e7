// The OLE 1 server interface as the framework uses it, and the records it hands to the
// server library: each begins with the pointer to its callback table, as the library
// expects, and carries the table and a back pointer to the object that answers the
// callbacks (null once that object is gone).
//
// The platform's OLE 1 header cannot be included beside the OLE 2 headers that <windows.h>
// brings in (both define LPOLEOBJECT), so the few types and calls of the server side are
// declared here under their own names, with the layouts and calling conventions of the
// server library (olesvr32).
#pragma once
#include <windows.h>

namespace ole1 {

using Status = int;
constexpr Status kOk = 0;
constexpr Status kWaitForRelease = 1;
constexpr Status kErrorGeneric = 19;
constexpr Status kErrorName = 29;
constexpr Status kErrorNew = 31;
constexpr Status kErrorCommand = 38;
constexpr Status kErrorShow = 39;
constexpr Status kErrorDoVerb = 40;

constexpr int kNotifyClosed = 2;  // the object was closed
using ClipFormat = WORD;
using LHServer = LONG_PTR;
using LHServerDoc = LONG_PTR;

struct Server;
struct ServerDoc;
struct Object;
struct Client;

struct ServerVtbl {
  Status(CALLBACK* Open)(Server*, LHServerDoc, LPCSTR, ServerDoc**);
  Status(CALLBACK* Create)(Server*, LHServerDoc, LPCSTR, LPCSTR, ServerDoc**);
  Status(CALLBACK* CreateFromTemplate)(Server*, LHServerDoc, LPCSTR, LPCSTR, LPCSTR, ServerDoc**);
  Status(CALLBACK* Edit)(Server*, LHServerDoc, LPCSTR, LPCSTR, ServerDoc**);
  Status(CALLBACK* Exit)(Server*);
  Status(CALLBACK* Release)(Server*);
  Status(CALLBACK* Execute)(Server*, HGLOBAL);
};

struct ServerDocVtbl {
  Status(CALLBACK* Save)(ServerDoc*);
  Status(CALLBACK* Close)(ServerDoc*);
  Status(CALLBACK* SetHostNames)(ServerDoc*, LPCSTR, LPCSTR);
  Status(CALLBACK* SetDocDimensions)(ServerDoc*, const RECT*);
  Status(CALLBACK* GetObject)(ServerDoc*, LPCSTR, Object**, Client*);
  Status(CALLBACK* Release)(ServerDoc*);
  Status(CALLBACK* SetColorScheme)(ServerDoc*, const LOGPALETTE*);
  Status(CALLBACK* Execute)(ServerDoc*, HGLOBAL);
};

// The server side of an object: the first ten entries of the object table.
struct ObjectVtbl {
  void*(CALLBACK* QueryProtocol)(Object*, LPCSTR);
  Status(CALLBACK* Release)(Object*);
  Status(CALLBACK* Show)(Object*, BOOL);
  Status(CALLBACK* DoVerb)(Object*, UINT, BOOL, BOOL);
  Status(CALLBACK* GetData)(Object*, ClipFormat, HANDLE*);
  Status(CALLBACK* SetData)(Object*, ClipFormat, HANDLE);
  Status(CALLBACK* SetTargetDevice)(Object*, HGLOBAL);
  Status(CALLBACK* SetBounds)(Object*, const RECT*);
  ClipFormat(CALLBACK* EnumFormats)(Object*, ClipFormat);
  Status(CALLBACK* SetColorScheme)(Object*, const LOGPALETTE*);
};

struct ClientVtbl {
  int(CALLBACK* CallBack)(Client*, int notification, Object*);
};

struct Server { ServerVtbl* lpvtbl; };
struct ServerDoc { ServerDocVtbl* lpvtbl; };
struct Object { ObjectVtbl* lpvtbl; };
struct Client { ClientVtbl* lpvtbl; };

}  // namespace ole1

extern "C" {
ole1::Status WINAPI OleRegisterServer(LPCSTR, ole1::Server*, ole1::LHServer*, HINSTANCE, int);
ole1::Status WINAPI OleRevokeServer(ole1::LHServer);
ole1::Status WINAPI OleBlockServer(ole1::LHServer);
ole1::Status WINAPI OleUnblockServer(ole1::LHServer, BOOL*);
ole1::Status WINAPI OleRegisterServerDoc(ole1::LHServer, LPCSTR, ole1::ServerDoc*, ole1::LHServerDoc*);
ole1::Status WINAPI OleRevokeServerDoc(ole1::LHServerDoc);
ole1::Status WINAPI OleRenameServerDoc(ole1::LHServerDoc, LPCSTR);
ole1::Status WINAPI OleSavedServerDoc(ole1::LHServerDoc);
}

class RDocAppl;
class RDocData;

struct ROleServerRecord {
  ole1::ServerVtbl* lpvtbl;
  ole1::ServerVtbl table;
  RDocAppl* owner;
};

struct ROleDocRecord {
  ole1::ServerDocVtbl* lpvtbl;
  ole1::ServerDocVtbl table;
  RDocData* owner;
};

struct ROleObjectRecord {
  ole1::ObjectVtbl* lpvtbl;
  ole1::ObjectVtbl table;
  RDocData* owner;
};

static_assert(sizeof(ole1::ServerVtbl) == 7 * sizeof(void*), "server table has seven entries");
static_assert(sizeof(ole1::ServerDocVtbl) == 8 * sizeof(void*), "document table has eight");
static_assert(sizeof(ole1::ObjectVtbl) == 10 * sizeof(void*), "object table has ten");

void FillServerRecord(ROleServerRecord& record, RDocAppl* owner);
void FillDocRecords(ROleDocRecord& doc, ROleObjectRecord& object, RDocData* owner);

// Until the flag is set: lets the OLE library handle what it queued, then handles one
// message of the queue or waits for one. No time limit.
void PumpUntilReleased(const bool& flag, ole1::LHServer server);
