// The document side of the OLE 1 server: the server-document and object callback tables
// and the document operations behind them.
#include "framework/FrameworkHost.h"
#include "framework/FrameworkIds.h"
#include "framework/RDocAppl.h"
#include "framework/RDocData.h"
#include "framework/RDocWind.h"
#include "platform/Scoped.h"
#include "platform/classlib/TFrameWindow.h"

#include <cstdio>
#include <cstring>

// ---- registration -----------------------------------------------------------------

ole1::Status RDocData::RegisterOleDocument(ole1::LHServerDoc handle, const char* servedName, bool linked) {
  servedName_ = servedName ? servedName : "";
  ole1::Status status = ole1::kOk;
  // A document that already has a handle keeps it: a further call changes the served name and the
  // two flags but registers nothing. Otherwise a nonzero handle from the caller is adopted as it
  // is, and zero makes the document register itself.
  if (!serverDoc_) {
    if (handle) {
      serverDoc_ = handle;
    } else {
      // The library writes to a local, so serverDoc_ stays 0 when registration fails and a later
      // call can try again.
      ole1::LHServerDoc made = 0;
      const ole1::LHServer server = application_ ? application_->ServerHandle() : 0;
      status = OleRegisterServerDoc(server, servedName_.c_str(), ServerDocRecord(), &made);
      if (status == ole1::kOk) serverDoc_ = made;
    }
  }
  if (status == ole1::kOk) {
    served_ = true;
    linked_ = linked;
  }
  return status;
}

void RDocData::NotifyClient(int notification) {
  // There is a client from OleGetObject until ObjRelease; outside that span a notification is
  // dropped silently.
  if (client_ && client_->lpvtbl && client_->lpvtbl->CallBack) {
    client_->lpvtbl->CallBack(client_, notification, ObjectRecord());
  }
}

void RDocData::OleRename() {
  // A document without a path has no name to pass on, so its registration keeps the old one.
  if (serverDoc_ && !path_.empty()) OleRenameServerDoc(serverDoc_, path_.c_str());
}

void RDocData::OleSaved() {
  if (serverDoc_) OleSavedServerDoc(serverDoc_);
}

ole1::Status RDocData::RevokeServerDocument() {
  if (!serverDoc_) return ole1::kOk;
  const ole1::Status status = OleRevokeServerDoc(serverDoc_);
  // The handle is forgotten whatever the status, so a second call answers kOk without reaching the
  // library. This method does not wait: kWaitForRelease goes back to the caller.
  serverDoc_ = 0;
  return status;
}

void RDocData::RevokeAndWait() {
  if (!serverDoc_) return;
  // Unlike RevokeServerDocument, this stays here when the library still has clients to let go. The
  // wait is on released_, which the Release callback sets.
  if (OleRevokeServerDoc(serverDoc_) == ole1::kWaitForRelease) {
    released_ = false;
    PumpUntilReleased(released_, application_ ? application_->ServerHandle() : 0);
  }
}

// ---- the document's OLE operations -------------------------------------------------

ole1::Status RDocData::OleSave() { return ole1::kErrorGeneric; }
// These defaults refuse to supply or take data, while the calls below that merely pass on sizes,
// colours or commands are accepted and ignored.
ole1::Status RDocData::OleGetData(ole1::ClipFormat, HANDLE*) { return ole1::kErrorGeneric; }
ole1::Status RDocData::OleSetData(ole1::ClipFormat, HANDLE) { return ole1::kErrorGeneric; }
ole1::Status RDocData::OleSetDocDimensions(const RECT*) { return ole1::kOk; }
ole1::Status RDocData::OleSetDocColorScheme(const LOGPALETTE*) { return ole1::kOk; }
ole1::Status RDocData::OleExecute(HGLOBAL) { return ole1::kOk; }
// Format 0 ends an enumeration, so this default offers no formats.
ole1::ClipFormat RDocData::OleEnumFormats(ole1::ClipFormat) { return 0; }
ole1::Status RDocData::OleSetObjectColorScheme(const LOGPALETTE*) { return ole1::kOk; }
// With this default, Show and DoVerb report their error for a document that has no window yet.
RDocWind* RDocData::CreateWindow() { return nullptr; }

ole1::Status RDocData::OleSetHostNames(const char* documentName) {
  char format[128];
  HINSTANCE inst = application_ ? application_->GetInstance() : GetModuleHandleA(nullptr);
  // The string resource serves as the printf format and must have exactly one place, for a string.
  // A null name or a missing resource clears the host title instead of keeping an earlier one.
  if (!documentName || LoadStringA(inst, IDS_HOST_TITLE, format, sizeof format) <= 0) {
    hostTitle_.clear();
    return ole1::kErrorGeneric;
  }
  char title[MAX_PATH];
  std::snprintf(title, sizeof title, format, documentName);
  hostTitle_ = title;
  RefreshTitle();
  return ole1::kOk;
}

ole1::Status RDocData::OleGetObject(const char*, ole1::Object** out, ole1::Client* client) {
  // The item name is not looked at: a document has one object, and it stands for the whole
  // document. A later call replaces the client that NotifyClient talks to.
  if (out) *out = ObjectRecord();
  client_ = client;
  return ole1::kOk;
}

ole1::Status RDocData::OleSetTargetDevice(HGLOBAL device) {
  ScopedGlobal handedOver(device);  // the caller gives the target device over to us
  return ole1::kOk;
}

namespace {

void ShowMainWindowIfHidden(RDocAppl* app) {
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  // A main window already on screen is left alone, so its size and state do not change.
  if (main && main->GetHandle() && !::IsWindowVisible(main->GetHandle())) {
    ::ShowWindow(main->GetHandle(), GetFrameworkHost().FrameMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWDEFAULT);
  }
}

}  // namespace

ole1::Status RDocData::Show(bool takeFocus) {
  ShowMainWindowIfHidden(application_);
  // A window is made only when the document has none. The result just tells success; the focus
  // step below finds the new window through FirstWindow, which relies on RDocWind's constructor
  // adding itself to the document.
  if (!FirstWindow() && !CreateWindow()) return ole1::kErrorShow;
  RefreshWindows(nullptr);
  if (takeFocus && FirstWindow() && FirstWindow()->GetHandle()) {
    ::SetFocus(FirstWindow()->GetHandle());
  }
  return ole1::kOk;
}

ole1::Status RDocData::DoVerb(UINT verb, bool show, bool takeFocus) {
  // Verb 0 is the only one known; another number fails before a window is shown or made.
  if (verb != 0) return ole1::kErrorDoVerb;
  if (show) ShowMainWindowIfHidden(application_);
  // The window is needed even when show is false: DoVerb(0, false, false) on a document without
  // windows creates one, leaves a hidden main window hidden and answers kOk.
  if (!FirstWindow() && !CreateWindow()) return ole1::kErrorDoVerb;
  if (show) RefreshWindows(nullptr);
  if (takeFocus && FirstWindow() && FirstWindow()->GetHandle()) {
    ::SetFocus(FirstWindow()->GetHandle());
  }
  return ole1::kOk;
}

// ---- callback tables -------------------------------------------------------------

struct ROleDocCallbacks {
  static RDocData* Doc(ole1::ServerDoc* d) {
    // The library hands back the address of the record it was given, so the cast holds only while
    // the library's part stays at the record's start. A null owner marks a released record, and
    // the callbacks then give a fixed answer.
    return d ? reinterpret_cast<ROleDocRecord*>(d)->owner : nullptr;
  }
  static RDocData* Obj(ole1::Object* o) {
    return o ? reinterpret_cast<ROleObjectRecord*>(o)->owner : nullptr;
  }

  static ole1::Status CALLBACK Save(ole1::ServerDoc* d) {
    RDocData* doc = Doc(d);
    if (!doc) return ole1::kErrorGeneric;
    // The guard lives until OleSave has returned, since the return value is worked out before
    // locals are destroyed.
    RDocAppl::BlockOle guard(doc->application_);
    return doc->OleSave();
  }
  static ole1::Status CALLBACK Close(ole1::ServerDoc* d) {
    RDocData* doc = Doc(d);
    // The status may be kWaitForRelease; the Release callback then follows later.
    return doc ? doc->RevokeServerDocument() : ole1::kOk;
  }
  static ole1::Status CALLBACK SetHostNames(ole1::ServerDoc* d, LPCSTR, LPCSTR docName) {
    RDocData* doc = Doc(d);
    return doc ? doc->OleSetHostNames(docName) : ole1::kOk;
  }
  static ole1::Status CALLBACK SetDocDimensions(ole1::ServerDoc* d, const RECT* r) {
    RDocData* doc = Doc(d);
    return doc ? doc->OleSetDocDimensions(r) : ole1::kOk;
  }
  static ole1::Status CALLBACK GetObject(ole1::ServerDoc* d, LPCSTR item, ole1::Object** out,
                                      ole1::Client* client) {
    RDocData* doc = Doc(d);
    return doc ? doc->OleGetObject(item, out, client) : ole1::kErrorName;
  }
  static ole1::Status CALLBACK Release(ole1::ServerDoc* d) {
    RDocData* doc = Doc(d);
    if (!doc) return ole1::kOk;
    // Set before anything else, as this is what ends the wait in RevokeAndWait.
    doc->released_ = true;
    RDocAppl* app = doc->application_;
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    if (app && app->IsRunning() && main && main->GetHandle()) {
      // Posted, not sent, so the main window acts on it after this callback has returned to the
      // library. When the application is not running, no message goes out.
      main->PostMessage(kMsgDocumentReleased, 0, (LPARAM)doc);
    }
    // From here Doc answers null for this record, so a repeated Release posts no second message.
    reinterpret_cast<ROleDocRecord*>(d)->owner = nullptr;
    return ole1::kOk;
  }
  static ole1::Status CALLBACK SetColorScheme(ole1::ServerDoc* d, const LOGPALETTE* pal) {
    RDocData* doc = Doc(d);
    return doc ? doc->OleSetDocColorScheme(pal) : ole1::kOk;
  }
  static ole1::Status CALLBACK Execute(ole1::ServerDoc* d, HGLOBAL commands) {
    RDocData* doc = Doc(d);
    return doc ? doc->OleExecute(commands) : ole1::kOk;
  }

  static void* CALLBACK QueryProtocol(ole1::Object* o, LPCSTR protocol) {
    RDocData* doc = Obj(o);
    // The comparison is exact, including case. For the one protocol served, the object itself is
    // the answer; null tells the library that the protocol is not supported.
    if (!doc || !protocol || std::strcmp(protocol, "StdFileEditing") != 0) return nullptr;
    return o;
  }
  static ole1::Status CALLBACK ObjRelease(ole1::Object* o) {
    RDocData* doc = Obj(o);
    if (!doc) return ole1::kOk;
    // Dropping the client silences NotifyClient; clearing the owner then cuts the object's own
    // callbacks off from the document. The document's record is untouched and has its own Release.
    doc->client_ = nullptr;
    reinterpret_cast<ROleObjectRecord*>(o)->owner = nullptr;
    return ole1::kOk;
  }
  static ole1::Status CALLBACK Show(ole1::Object* o, BOOL takeFocus) {
    RDocData* doc = Obj(o);
    return doc ? doc->Show(takeFocus != FALSE) : ole1::kErrorShow;
  }
  static ole1::Status CALLBACK DoVerb(ole1::Object* o, UINT verb, BOOL show, BOOL focus) {
    RDocData* doc = Obj(o);
    return doc ? doc->DoVerb(verb, show != FALSE, focus != FALSE) : ole1::kErrorDoVerb;
  }
  static ole1::Status CALLBACK GetData(ole1::Object* o, ole1::ClipFormat format, HANDLE* out) {
    RDocData* doc = Obj(o);
    if (!doc) return ole1::kErrorGeneric;
    RDocAppl::BlockOle guard(doc->application_);
    // Clipboard format numbers have 16 bits, so higher bits are cut off: 0x1C004 is passed on as
    // 0xC004. SetData and EnumFormats do the same.
    return doc->OleGetData((ole1::ClipFormat)(format & 0xFFFF), out);
  }
  static ole1::Status CALLBACK SetData(ole1::Object* o, ole1::ClipFormat format, HANDLE data) {
    RDocData* doc = Obj(o);
    if (!doc) return ole1::kErrorGeneric;
    RDocAppl::BlockOle guard(doc->application_);
    return doc->OleSetData((ole1::ClipFormat)(format & 0xFFFF), data);
  }
  static ole1::Status CALLBACK SetTargetDevice(ole1::Object* o, HGLOBAL device) {
    RDocData* doc = Obj(o);
    return doc ? doc->OleSetTargetDevice(device) : ole1::kOk;
  }
  static ole1::Status CALLBACK SetBounds(ole1::Object*, const RECT*) { return ole1::kOk; }
  static ole1::ClipFormat CALLBACK EnumFormats(ole1::Object* o, ole1::ClipFormat format) {
    RDocData* doc = Obj(o);
    // A released object answers 0, which ends the client's enumeration at once.
    return doc ? doc->OleEnumFormats((ole1::ClipFormat)(format & 0xFFFF)) : 0;
  }
  static ole1::Status CALLBACK ObjSetColorScheme(ole1::Object* o, const LOGPALETTE* pal) {
    RDocData* doc = Obj(o);
    return doc ? doc->OleSetObjectColorScheme(pal) : ole1::kOk;
  }
};

void FillDocRecords(ROleDocRecord& doc, ROleObjectRecord& object, RDocData* owner) {
  // The table pointer leads into the record itself, so a record must be filled where it will stay:
  // a copy would still point at the first one's table.
  doc.lpvtbl = &doc.table;
  doc.table.Save = ROleDocCallbacks::Save;
  doc.table.Close = ROleDocCallbacks::Close;
  doc.table.SetHostNames = ROleDocCallbacks::SetHostNames;
  doc.table.SetDocDimensions = ROleDocCallbacks::SetDocDimensions;
  doc.table.GetObject = ROleDocCallbacks::GetObject;
  doc.table.Release = ROleDocCallbacks::Release;
  doc.table.SetColorScheme = ROleDocCallbacks::SetColorScheme;
  doc.table.Execute = ROleDocCallbacks::Execute;
  doc.owner = owner;

  object.lpvtbl = &object.table;
  object.table.QueryProtocol = ROleDocCallbacks::QueryProtocol;
  // Both tables have a Release and a SetColorScheme entry; the object's go to the Obj functions,
  // which read the pointer as an object record.
  object.table.Release = ROleDocCallbacks::ObjRelease;
  object.table.Show = ROleDocCallbacks::Show;
  object.table.DoVerb = ROleDocCallbacks::DoVerb;
  object.table.GetData = ROleDocCallbacks::GetData;
  object.table.SetData = ROleDocCallbacks::SetData;
  object.table.SetTargetDevice = ROleDocCallbacks::SetTargetDevice;
  object.table.SetBounds = ROleDocCallbacks::SetBounds;
  object.table.EnumFormats = ROleDocCallbacks::EnumFormats;
  object.table.SetColorScheme = ROleDocCallbacks::ObjSetColorScheme;
  // Setting the owner connects the record to its document; until then the callbacks have no
  // document to work on.
  object.owner = owner;
}
