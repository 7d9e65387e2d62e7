// The application side of the OLE 1 server: registration under the program's OLE class,
// the server callback table, blocking while the program is busy, and revocation.
#include "framework/RDocAppl.h"
#include "framework/RDocData.h"
#include "framework/OleRegistration.h"

#include <cstring>

namespace {

// The slot is the caller's static, so the name is registered on the first call and reused after
// that. A failed registration leaves 0 there and the next call tries again.
UINT RegisterFormatOnce(UINT& slot, const char* name) {
  if (!slot) slot = RegisterClipboardFormatA(name);
  return slot;
}

}  // namespace

UINT RDocAppl::NativeClipboardFormat() {
  static UINT f = 0;
  return RegisterFormatOnce(f, "Native");
}
UINT RDocAppl::OwnerLinkClipboardFormat() {
  static UINT f = 0;
  return RegisterFormatOnce(f, "OwnerLink");
}
UINT RDocAppl::ObjectLinkClipboardFormat() {
  static UINT f = 0;
  return RegisterFormatOnce(f, "ObjectLink");
}

// Equal paths ignoring case with double-byte awareness (CompareString under the ANSI code
// page), or equal short forms.
bool SamePath(const char* a, const char* b) {
  if (!a || !b) return false;
  if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL) return true;
  char sa[MAX_PATH], sb[MAX_PATH];
  DWORD na = GetShortPathNameA(a, sa, sizeof sa);
  DWORD nb = GetShortPathNameA(b, sb, sizeof sb);
  // GetShortPathName returns 0 for a path it cannot resolve and the needed size when the buffer is
  // too small. Either way the buffer holds no usable path, so the paths count as different.
  if (na == 0 || na >= sizeof sa || nb == 0 || nb >= sizeof sb) return false;
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, sa, -1, sb, -1) == CSTR_EQUAL;
}

// Registers with the library only when the program recorded for the class is the one now running;
// otherwise another program serves the class. Every failure returns 0, the value the other methods
// read as "no server".
ole1::LHServer RDocAppl::RegisterServer(const char* className) {
  char server[MAX_PATH];
  if (!ReadClassesRootValue(className, kServerSubKey, server, sizeof server)) return 0;
  char self[MAX_PATH];
  const char* program = (__argc > 0 && __argv && __argv[0]) ? __argv[0] : nullptr;
  if (!program) {
    DWORD n = ::GetModuleFileNameA(nullptr, self, sizeof self);
    // A result equal to the buffer size means the path was cut off, so it must not be compared.
    if (n == 0 || n >= sizeof self) return 0;
    program = self;
  }
  if (!SamePath(server, program)) return 0;
  ole1::LHServer handle = 0;
  if (OleRegisterServer(className, ServerRecord(), &handle, GetInstance(),
                        1) != ole1::kOk) {
    return 0;
  }
  return handle;
}

void PumpUntilReleased(const bool& flag, ole1::LHServer server) {
  while (!flag) {
    BOOL more = TRUE;
    while (server && more && OleUnblockServer(server, &more) == ole1::kOk && more) {
    }
    // Unblocking can run the Release callback, which sets the flag. Without this second look the
    // loop could go to sleep in WaitMessage with nothing left to wake it.
    if (flag) break;
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      WaitMessage();
    }
  }
}

void RDocAppl::RevokeServer() {
  if (!server_) return;
  ole1::LHServer handle = server_;
  // Cleared before the library is called because the Release callback reads server_: zero tells it
  // to mark the revocation as done, non-zero to consider quitting. It also makes a second
  // RevokeServer do nothing.
  server_ = 0;
  if (OleRevokeServer(handle) == ole1::kWaitForRelease) {
    serverReleased_ = false;
    PumpUntilReleased(serverReleased_, handle);
  }
}

void RDocAppl::OleServerBlock() {
  if (!server_) return;
  // Only the outermost block reaches the library. Two nested calls bring the count to 2; the first
  // unblock leaves 1 and returns early, the second reaches 0 and lets the queued requests through.
  if (blockCount_++ == 0) OleBlockServer(server_);
}

void RDocAppl::OleServerUnblock() {
  if (!server_ || blockCount_ <= 0) return;
  if (--blockCount_ != 0) return;
  BOOL more = TRUE;
  // Repeats while the library reports more queued requests; any status other than kOk also ends
  // the loop.
  while (more && OleUnblockServer(server_, &more) == ole1::kOk) {
  }
}

// ---- server callbacks ---------------------------------------------------------------

struct ROleServerCallbacks {
  static RDocAppl* App(ole1::Server* s) {
    // The cast holds because ROleServerRecord begins with the same table pointer as ole1::Server;
    // keep lpvtbl its first member.
    return s ? reinterpret_cast<ROleServerRecord*>(s)->owner : nullptr;
  }

  // A server started only for one request ends when that request fails.
  static ole1::Status AfterRequest(RDocAppl* app, ole1::Status status, bool hadDocuments) {
    if (status != ole1::kOk && !hadDocuments && app->IsEmbedding()) PostQuitMessage(0);
    return status;
  }

  static bool WrongClass(RDocAppl* app, LPCSTR cls) {
    // The comparison is exact, case included, and a missing name on either side counts as the
    // wrong class.
    const char* mine = app->GetOleClassName();
    return !mine || !cls || std::strcmp(mine, cls) != 0;
  }

  static ole1::Status CALLBACK Open(ole1::Server* s, ole1::LHServerDoc doc, LPCSTR path,
                                 ole1::ServerDoc** out) {
    RDocAppl* app = App(s);
    if (!app) return ole1::kErrorGeneric;
    RDocAppl::BlockOle guard(app);
    // Read before the request runs, since the request may itself create a document and would then
    // hide that the program was started for it alone.
    const bool had = app->DocumentsCreated() > 0;
    return AfterRequest(app, app->ServerOpen(doc, path, out), had);
  }

  static ole1::Status CALLBACK Create(ole1::Server* s, ole1::LHServerDoc doc, LPCSTR cls,
                                   LPCSTR name, ole1::ServerDoc** out) {
    RDocAppl* app = App(s);
    if (!app || WrongClass(app, cls)) return ole1::kErrorNew;
    RDocAppl::BlockOle guard(app);
    const bool had = app->DocumentsCreated() > 0;
    return AfterRequest(app, app->ServerCreate(doc, name, out), had);
  }

  static ole1::Status CALLBACK CreateFromTemplate(ole1::Server* s, ole1::LHServerDoc doc, LPCSTR cls,
                                               LPCSTR name, LPCSTR templ,
                                               ole1::ServerDoc** out) {
    RDocAppl* app = App(s);
    if (!app || WrongClass(app, cls)) return ole1::kErrorNew;
    RDocAppl::BlockOle guard(app);
    const bool had = app->DocumentsCreated() > 0;
    return AfterRequest(app, app->ServerCreateFromTemplate(doc, name, templ, out), had);
  }

  static ole1::Status CALLBACK Edit(ole1::Server* s, ole1::LHServerDoc doc, LPCSTR cls,
                                 LPCSTR name, ole1::ServerDoc** out) {
    RDocAppl* app = App(s);
    if (!app || WrongClass(app, cls)) return ole1::kErrorNew;
    RDocAppl::BlockOle guard(app);
    const bool had = app->DocumentsCreated() > 0;
    return AfterRequest(app, app->ServerEdit(doc, name, out), had);
  }

  // Quit when the server has nothing left to serve: no document, or only the one served.
  static void QuitWhenIdle(RDocAppl* app) {
    // With two documents the program stays even if both are served; with one it quits only if that
    // one is served and not the user's own.
    const int n = app->CountDocuments();
    if (n == 0 || (n == 1 && app->DocumentAt(0)->IsServed())) PostQuitMessage(0);
  }

  static ole1::Status CALLBACK Exit(ole1::Server* s) {
    RDocAppl* app = App(s);
    if (app && app->server_) QuitWhenIdle(app);
    return ole1::kOk;
  }

  static ole1::Status CALLBACK Release(ole1::Server* s) {
    RDocAppl* app = App(s);
    if (!app) return ole1::kOk;
    // Release has two meanings. While the server is registered it may end the program; after
    // RevokeServer has cleared server_ it ends the wait in PumpUntilReleased.
    if (app->server_) {
      QuitWhenIdle(app);
    } else {
      app->serverReleased_ = true;
    }
    return ole1::kOk;
  }

  static ole1::Status CALLBACK Execute(ole1::Server* s, HGLOBAL commands) {
    RDocAppl* app = App(s);
    if (!app) return ole1::kErrorCommand;
    // Blocked like the other requests, but the status skips AfterRequest, so a failed command does
    // not quit the program.
    RDocAppl::BlockOle guard(app);
    return app->ServerExecute(commands);
  }
};

void FillServerRecord(ROleServerRecord& record, RDocAppl* owner) {
  // The table pointer refers into the record itself, so a filled record must stay where it is: a
  // copy would still point at the first record's table.
  record.lpvtbl = &record.table;
  record.table.Open = ROleServerCallbacks::Open;
  record.table.Create = ROleServerCallbacks::Create;
  record.table.CreateFromTemplate = ROleServerCallbacks::CreateFromTemplate;
  record.table.Edit = ROleServerCallbacks::Edit;
  record.table.Exit = ROleServerCallbacks::Exit;
  record.table.Release = ROleServerCallbacks::Release;
  record.table.Execute = ROleServerCallbacks::Execute;
  record.owner = owner;
}
