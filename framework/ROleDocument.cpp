// The document side of the OLE 1 server: the server-document and object callback tables
// and the document operations behind them.
#include "framework/FrameworkIds.h"
#include "framework/RDocAppl.h"
#include "framework/RDocData.h"
#include "framework/RDocWind.h"
#include "platform/classlib/TFrameWindow.h"
#include "rtx/core/FrameworkSettings.h"

#include <cstdio>
#include <cstring>

// ---- registration -----------------------------------------------------------------

OLESTATUS RDocData::RegisterOleDocument(LHSERVERDOC handle, const char* servedName, bool linked) {
  servedName_ = servedName ? servedName : "";
  OLESTATUS status = OLE_OK;
  if (!serverDoc_) {
    if (handle) {
      serverDoc_ = handle;
    } else {
      LHSERVERDOC made = 0;
      const LHSERVER server = application_ ? application_->ServerHandle() : 0;
      status = OleRegisterServerDoc(server, servedName_.c_str(), ServerDocRecord(), &made);
      if (status == OLE_OK) serverDoc_ = made;
    }
  }
  if (status == OLE_OK) {
    served_ = true;
    linked_ = linked;
  }
  return status;
}

void RDocData::NotifyClient(int notification) {
  if (client_ && client_->lpvtbl && client_->lpvtbl->CallBack) {
    client_->lpvtbl->CallBack(client_, (OLE_NOTIFICATION)notification, ObjectRecord());
  }
}

void RDocData::OleRename() {
  if (serverDoc_ && !path_.empty()) OleRenameServerDoc(serverDoc_, path_.c_str());
}

void RDocData::OleSaved() {
  if (serverDoc_) OleSavedServerDoc(serverDoc_);
}

OLESTATUS RDocData::RevokeServerDocument() {
  if (!serverDoc_) return OLE_OK;
  const OLESTATUS status = OleRevokeServerDoc(serverDoc_);
  serverDoc_ = 0;
  return status;
}

void RDocData::RevokeAndWait() {
  if (!serverDoc_) return;
  if (OleRevokeServerDoc(serverDoc_) == OLE_WAIT_FOR_RELEASE) {
    released_ = false;
    PumpUntilReleased(released_, application_ ? application_->ServerHandle() : 0);
  }
}

// ---- the document's OLE operations -------------------------------------------------

OLESTATUS RDocData::OleSave() { return OLE_ERROR_GENERIC; }
OLESTATUS RDocData::OleGetData(OLECLIPFORMAT, HANDLE*) { return OLE_ERROR_GENERIC; }
OLESTATUS RDocData::OleSetData(OLECLIPFORMAT, HANDLE) { return OLE_ERROR_GENERIC; }
OLESTATUS RDocData::OleSetDocDimensions(const RECT*) { return OLE_OK; }
OLESTATUS RDocData::OleSetDocColorScheme(const LOGPALETTE*) { return OLE_OK; }
OLESTATUS RDocData::OleExecute(HGLOBAL) { return OLE_OK; }
OLECLIPFORMAT RDocData::OleEnumFormats(OLECLIPFORMAT) { return 0; }
OLESTATUS RDocData::OleSetObjectColorScheme(const LOGPALETTE*) { return OLE_OK; }
RDocWind* RDocData::CreateWindow() { return nullptr; }

OLESTATUS RDocData::OleSetHostNames(const char* documentName) {
  char format[128];
  HINSTANCE inst = application_ ? application_->GetInstance() : GetModuleHandleA(nullptr);
  if (!documentName || LoadStringA(inst, IDS_HOST_TITLE, format, sizeof format) <= 0) {
    hostTitle_.clear();
    return OLE_ERROR_GENERIC;
  }
  char title[MAX_PATH];
  std::snprintf(title, sizeof title, format, documentName);
  hostTitle_ = title;
  RefreshTitle();
  return OLE_OK;
}

OLESTATUS RDocData::OleGetObject(const char*, LPOLEOBJECT* out, LPOLECLIENT client) {
  if (out) *out = ObjectRecord();
  client_ = client;
  return OLE_OK;
}

OLESTATUS RDocData::OleSetTargetDevice(HGLOBAL device) {
  if (device) GlobalFree(device);
  return OLE_OK;
}

namespace {

void ShowMainWindowIfHidden(RDocAppl* app) {
  TFrameWindow* main = app ? app->GetMainWindow() : nullptr;
  if (main && main->GetHandle() && !::IsWindowVisible(main->GetHandle())) {
    ::ShowWindow(main->GetHandle(), FrameMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWDEFAULT);
  }
}

}  // namespace

OLESTATUS RDocData::Show(bool takeFocus) {
  ShowMainWindowIfHidden(application_);
  if (!FirstWindow() && !CreateWindow()) return OLE_ERROR_SHOW;
  RefreshWindows(nullptr);
  if (takeFocus && FirstWindow() && FirstWindow()->GetHandle()) {
    ::SetFocus(FirstWindow()->GetHandle());
  }
  return OLE_OK;
}

OLESTATUS RDocData::DoVerb(UINT verb, bool show, bool takeFocus) {
  if (verb != 0) return OLE_ERROR_DOVERB;
  if (show) ShowMainWindowIfHidden(application_);
  if (!FirstWindow() && !CreateWindow()) return OLE_ERROR_DOVERB;
  if (show) RefreshWindows(nullptr);
  if (takeFocus && FirstWindow() && FirstWindow()->GetHandle()) {
    ::SetFocus(FirstWindow()->GetHandle());
  }
  return OLE_OK;
}

// ---- callback tables -------------------------------------------------------------

struct ROleDocCallbacks {
  static RDocData* Doc(LPOLESERVERDOC d) {
    return d ? reinterpret_cast<ROleDocRecord*>(d)->owner : nullptr;
  }
  static RDocData* Obj(LPOLEOBJECT o) {
    return o ? reinterpret_cast<ROleObjectRecord*>(o)->owner : nullptr;
  }

  static OLESTATUS CALLBACK Save(LPOLESERVERDOC d) {
    RDocData* doc = Doc(d);
    if (!doc) return OLE_ERROR_GENERIC;
    RDocAppl::BlockOle guard(doc->application_);
    return doc->OleSave();
  }
  static OLESTATUS CALLBACK Close(LPOLESERVERDOC d) {
    RDocData* doc = Doc(d);
    return doc ? doc->RevokeServerDocument() : OLE_OK;
  }
  static OLESTATUS CALLBACK SetHostNames(LPOLESERVERDOC d, OLE_LPCSTR, OLE_LPCSTR docName) {
    RDocData* doc = Doc(d);
    return doc ? doc->OleSetHostNames(docName) : OLE_OK;
  }
  static OLESTATUS CALLBACK SetDocDimensions(LPOLESERVERDOC d, OLE_CONST RECT* r) {
    RDocData* doc = Doc(d);
    return doc ? doc->OleSetDocDimensions(r) : OLE_OK;
  }
  static OLESTATUS CALLBACK GetObject(LPOLESERVERDOC d, OLE_LPCSTR item, LPOLEOBJECT* out,
                                      LPOLECLIENT client) {
    RDocData* doc = Doc(d);
    return doc ? doc->OleGetObject(item, out, client) : OLE_ERROR_NAME;
  }
  static OLESTATUS CALLBACK Release(LPOLESERVERDOC d) {
    RDocData* doc = Doc(d);
    if (!doc) return OLE_OK;
    doc->released_ = true;
    RDocAppl* app = doc->application_;
    TFrameWindow* main = app ? app->GetMainWindow() : nullptr;
    if (app && app->IsRunning() && main && main->GetHandle()) {
      main->PostMessage(kMsgDocumentReleased, 0, (LPARAM)doc);
    }
    reinterpret_cast<ROleDocRecord*>(d)->owner = nullptr;
    return OLE_OK;
  }
  static OLESTATUS CALLBACK SetColorScheme(LPOLESERVERDOC d, OLE_CONST LOGPALETTE* pal) {
    RDocData* doc = Doc(d);
    return doc ? doc->OleSetDocColorScheme(pal) : OLE_OK;
  }
  static OLESTATUS CALLBACK Execute(LPOLESERVERDOC d, HGLOBAL commands) {
    RDocData* doc = Doc(d);
    return doc ? doc->OleExecute(commands) : OLE_OK;
  }

  static void* CALLBACK QueryProtocol(LPOLEOBJECT o, OLE_LPCSTR protocol) {
    RDocData* doc = Obj(o);
    if (!doc || !protocol || std::strcmp(protocol, "StdFileEditing") != 0) return nullptr;
    return o;
  }
  static OLESTATUS CALLBACK ObjRelease(LPOLEOBJECT o) {
    RDocData* doc = Obj(o);
    if (!doc) return OLE_OK;
    doc->client_ = nullptr;
    reinterpret_cast<ROleObjectRecord*>(o)->owner = nullptr;
    return OLE_OK;
  }
  static OLESTATUS CALLBACK Show(LPOLEOBJECT o, BOOL takeFocus) {
    RDocData* doc = Obj(o);
    return doc ? doc->Show(takeFocus != FALSE) : OLE_ERROR_SHOW;
  }
  static OLESTATUS CALLBACK DoVerb(LPOLEOBJECT o, UINT verb, BOOL show, BOOL focus) {
    RDocData* doc = Obj(o);
    return doc ? doc->DoVerb(verb, show != FALSE, focus != FALSE) : OLE_ERROR_DOVERB;
  }
  static OLESTATUS CALLBACK GetData(LPOLEOBJECT o, OLECLIPFORMAT format, HANDLE* out) {
    RDocData* doc = Obj(o);
    if (!doc) return OLE_ERROR_GENERIC;
    RDocAppl::BlockOle guard(doc->application_);
    return doc->OleGetData((OLECLIPFORMAT)(format & 0xFFFF), out);
  }
  static OLESTATUS CALLBACK SetData(LPOLEOBJECT o, OLECLIPFORMAT format, HANDLE data) {
    RDocData* doc = Obj(o);
    if (!doc) return OLE_ERROR_GENERIC;
    RDocAppl::BlockOle guard(doc->application_);
    return doc->OleSetData((OLECLIPFORMAT)(format & 0xFFFF), data);
  }
  static OLESTATUS CALLBACK SetTargetDevice(LPOLEOBJECT o, HGLOBAL device) {
    RDocData* doc = Obj(o);
    return doc ? doc->OleSetTargetDevice(device) : OLE_OK;
  }
  static OLESTATUS CALLBACK SetBounds(LPOLEOBJECT, OLE_CONST RECT*) { return OLE_OK; }
  static OLECLIPFORMAT CALLBACK EnumFormats(LPOLEOBJECT o, OLECLIPFORMAT format) {
    RDocData* doc = Obj(o);
    return doc ? doc->OleEnumFormats((OLECLIPFORMAT)(format & 0xFFFF)) : 0;
  }
  static OLESTATUS CALLBACK ObjSetColorScheme(LPOLEOBJECT o, OLE_CONST LOGPALETTE* pal) {
    RDocData* doc = Obj(o);
    return doc ? doc->OleSetObjectColorScheme(pal) : OLE_OK;
  }
};

void FillDocRecords(ROleDocRecord& doc, ROleObjectRecord& object, RDocData* owner) {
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
  object.table.Release = ROleDocCallbacks::ObjRelease;
  object.table.Show = ROleDocCallbacks::Show;
  object.table.DoVerb = ROleDocCallbacks::DoVerb;
  object.table.GetData = ROleDocCallbacks::GetData;
  object.table.SetData = ROleDocCallbacks::SetData;
  object.table.SetTargetDevice = ROleDocCallbacks::SetTargetDevice;
  object.table.SetBounds = ROleDocCallbacks::SetBounds;
  object.table.EnumFormats = ROleDocCallbacks::EnumFormats;
  object.table.SetColorScheme = ROleDocCallbacks::ObjSetColorScheme;
  object.owner = owner;
}
