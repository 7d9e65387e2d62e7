// The OLE 1 server: its three callback tables called directly as a container's library
// would, the blocking guard, and the registration path through what the platform answers.
#include <gtest/gtest.h>

#include <string>

#include "framework/FrameworkIds.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/RDocWind.h"

namespace {

constexpr const char* kClass = "FrameworkTest.Document.1";

// Answers Create with a real registered document and counts the requests, so that a test can tell
// whether a call got past the class check. The other requests keep the base class's answers.
class OleAppl : public fwtest::TestAppl {
 public:
  const char* GetOleClassName() override { return kClass; }
  ole1::Status ServerCreate(ole1::LHServerDoc handle, const char* name, ole1::ServerDoc** out) override {
    // Counted before failRequests is looked at, so a refused request counts too.
    ++requests;
    if (failRequests) return ole1::kErrorNew;
    fwtest::TestDoc* doc = new fwtest::TestDoc(this);
    const ole1::Status s = doc->RegisterOleDocument(handle, name, false);
    if (s != ole1::kOk) {
      // The library has not been given the record yet, so nothing else refers to the document and
      // it can be deleted here.
      delete doc;
      return s;
    }
    *out = doc->ServerDocRecord();
    made = doc;
    return ole1::kOk;
  }
  // Lets a test act as if the library had registered the server.
  void FakeServer(ole1::LHServer h) { server_ = h; }
  int requests = 0;
  bool failRequests = false;
  fwtest::TestDoc* made = nullptr;
};

bool QuitPosted() {
  // PM_REMOVE takes the quit message away, so each call reports only a quit posted since the last
  // one. Several tests call it just to clear the queue.
  MSG msg;
  return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

class OleServer : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new OleAppl;
    app->Start();
    QuitPosted();
  }
  void TearDown() override {
    // The handle is usually made up by the test. Deleting the application revokes its server, so
    // the handle is zeroed first to keep it from reaching the library.
    app->FakeServer(0);
    delete app;
    QuitPosted();
  }
  ole1::Server* Srv() { return app->ServerRecord(); }
  OleAppl* app = nullptr;
};

TEST_F(OleServer, CreateChecksClassExactly) {
  ole1::ServerDoc* out = nullptr;
  // The two literals join to "frameworkTest.Document.1", which differs from kClass only in the
  // case of its first letter.
  EXPECT_EQ(ole1::kErrorNew, Srv()->lpvtbl->Create(Srv(), 7, "framework" "Test.Document.1", "x", &out));
  EXPECT_EQ(ole1::kErrorNew, Srv()->lpvtbl->Create(Srv(), 7, "FRAMEWORKTEST.DOCUMENT.1", "x", &out));
  EXPECT_EQ(ole1::kErrorNew, Srv()->lpvtbl->Edit(Srv(), 7, "Other", "x", &out));
  // Still zero: the three calls were turned away by the class check and never reached
  // ServerCreate.
  EXPECT_EQ(0, app->requests);
  ASSERT_EQ(ole1::kOk, Srv()->lpvtbl->Create(Srv(), 7, kClass, "Sheet", &out));
  ASSERT_NE(nullptr, app->made);
  EXPECT_EQ(app->made->ServerDocRecord(), out);
  EXPECT_TRUE(app->made->IsServed());
  EXPECT_FALSE(app->made->IsLinked());
  EXPECT_EQ(7, app->made->ServerDocHandle());
  EXPECT_EQ(1, app->CountDocuments());
  // An embedded document counts as a document but not as a file document.
  EXPECT_EQ(0, app->CountFileDocuments());
}

TEST_F(OleServer, BaseRequestsRefuse) {
  fwtest::TestAppl plain;  // supplies no class
  ole1::Server* s = plain.ServerRecord();
  ole1::ServerDoc* out = nullptr;
  EXPECT_EQ(ole1::kErrorGeneric, s->lpvtbl->Open(s, 1, "C:\\a.qrp", &out));
  // kClass is refused here because plain has no class name of its own to match it.
  EXPECT_EQ(ole1::kErrorNew, s->lpvtbl->Create(s, 1, kClass, "n", &out));
  EXPECT_EQ(ole1::kErrorCommand, s->lpvtbl->Execute(s, nullptr));
  // OleAppl does not override the open request, so it gives the same refusal as the plain
  // application.
  EXPECT_EQ(ole1::kErrorGeneric, Srv()->lpvtbl->Open(Srv(), 1, "C:\\a.qrp", &out));
}

TEST_F(OleServer, ExitQuitsOnlyWithNothingElseOpen) {
  // Exit does nothing while the handle is zero, so any non-zero value will do to get past that
  // test.
  app->FakeServer(0x1234);
  fwtest::TestDoc* a = new fwtest::TestDoc(app);
  fwtest::TestDoc* b = new fwtest::TestDoc(app);
  // Two documents are open, so the program must stay.
  EXPECT_EQ(ole1::kOk, Srv()->lpvtbl->Exit(Srv()));
  EXPECT_FALSE(QuitPosted());
  delete b;
  // Now a single document is left and it is served, the one case besides an empty program in which
  // Exit quits.
  a->RegisterOleDocument(9, "served", false);
  EXPECT_EQ(ole1::kOk, Srv()->lpvtbl->Exit(Srv()));
  EXPECT_TRUE(QuitPosted());
  // Release while the server is registered follows the same rule.
  EXPECT_EQ(ole1::kOk, Srv()->lpvtbl->Release(Srv()));
  EXPECT_TRUE(QuitPosted());
  // Without a server handle Release only marks the waiting revocation as done.
  app->FakeServer(0);
  EXPECT_FALSE(app->ServerReleased());
  Srv()->lpvtbl->Release(Srv());
  EXPECT_TRUE(app->ServerReleased());
  EXPECT_FALSE(QuitPosted());
  a->RevokeServerDocument();
}

TEST_F(OleServer, BlockGuardsNest) {
  {
    RDocAppl::BlockOle none(app);  // no server: nothing changes
    EXPECT_EQ(0, app->BlockCount());
  }
  // A guard without an application must be harmless; this one lives until the test ends.
  RDocAppl::BlockOle nothing(nullptr);
  app->FakeServer(0x1234);
  {
    RDocAppl::BlockOle outer(app);
    EXPECT_EQ(1, app->BlockCount());
    {
      RDocAppl::BlockOle inner(app);
      EXPECT_EQ(2, app->BlockCount());
    }
    EXPECT_EQ(1, app->BlockCount());  // still blocked
  }
  EXPECT_EQ(0, app->BlockCount());
}

TEST_F(OleServer, FailedRequestEndsAServerOnlyStart) {
  app->failRequests = true;
  ole1::ServerDoc* out = nullptr;
  EXPECT_EQ(ole1::kErrorNew, Srv()->lpvtbl->Create(Srv(), 3, kClass, "n", &out));
  // No document existed before the failed request, so only the missing -Embedding keeps the
  // program running.
  EXPECT_FALSE(QuitPosted());  // not started with "Embedding"

  // Started with "-Embedding" on its command line, for the request alone: its failure ends
  // the program; a failure while a document is open does not.
  delete app;
  app = nullptr;
  QuitPosted();
  char program[] = "framework.exe", embedding[] = "-Embedding";
  char* line[] = {program, embedding, nullptr};
  const int savedCount = __argc;
  char** const savedLine = __argv;
  // The command line is replaced only around the constructor. IsEmbedding is still true after the
  // old values are back, so the option is read during construction and not in Start.
  __argc = 2;
  __argv = line;
  app = new OleAppl;
  __argc = savedCount;
  __argv = savedLine;
  app->Start();
  ASSERT_TRUE(app->IsEmbedding());
  // Clears the queue so that the quit found below can only come from the failed request.
  QuitPosted();
  app->failRequests = true;
  EXPECT_EQ(ole1::kErrorNew, Srv()->lpvtbl->Create(Srv(), 3, kClass, "n", &out));
  EXPECT_TRUE(QuitPosted());
  app->failRequests = false;
  ASSERT_EQ(ole1::kOk, Srv()->lpvtbl->Create(Srv(), 4, kClass, "open", &out));
  app->failRequests = true;
  EXPECT_EQ(ole1::kErrorNew, Srv()->lpvtbl->Create(Srv(), 5, kClass, "m", &out));
  // Request 4 created a document before request 5 failed, so hadDocuments is true and no quit
  // follows.
  EXPECT_FALSE(QuitPosted());
  app->made->RevokeServerDocument();
}

// Stands in for the container's client and records the notifications it gets. The client member
// must stay first, because CallBack casts the Client pointer back to the whole record.
struct RecordingClient {
  ole1::Client client;
  ole1::ClientVtbl table;
  int calls = 0;
  // No notification has this number, so an untouched record cannot pass for a received one.
  int last = -1;
  static int CALLBACK CallBack(ole1::Client* c, int n, ole1::Object*) {
    auto* self = reinterpret_cast<RecordingClient*>(c);
    ++self->calls;
    self->last = n;
    return 1;
  }
  RecordingClient() {
    table.CallBack = CallBack;
    client.lpvtbl = &table;
  }
};

class ServedDocs : public OleServer {
 protected:
  void SetUp() override {
    // Must come first, as it makes the application that the Create call below goes to.
    OleServer::SetUp();
    ole1::ServerDoc* out = nullptr;
    ASSERT_EQ(ole1::kOk, Srv()->lpvtbl->Create(Srv(), 5, kClass, "Sheet", &out));
    doc = app->made;
    sd = out;
  }
  fwtest::TestDoc* doc = nullptr;
  ole1::ServerDoc* sd = nullptr;
};

TEST_F(ServedDocs, HostNamesTitleTheEmbeddedDocument) {
  EXPECT_EQ(ole1::kOk, sd->lpvtbl->SetHostNames(sd, "Client", "報告書"));
  // The title is built from the second name, the document's, plus a suffix; the first name,
  // "Client", does not appear in it.
  EXPECT_EQ("報告書の画像", doc->HostTitle());
  EXPECT_EQ("報告書の画像", doc->CachedTitle());
}

TEST_F(ServedDocs, ObjectAndProtocol) {
  RecordingClient client;
  ole1::Object* obj = nullptr;
  // In an ANSI build windows.h turns GetObject into GetObjectA, which renames the table member as
  // well. The item name does not matter here: "any item" gets the document's one object.
  EXPECT_EQ(ole1::kOk, sd->lpvtbl->GetObjectA(sd, "any item", &obj, &client.client));
  ASSERT_EQ(doc->ObjectRecord(), obj);
  EXPECT_EQ((void*)obj, obj->lpvtbl->QueryProtocol(obj, "StdFileEditing"));
  EXPECT_EQ(nullptr, obj->lpvtbl->QueryProtocol(obj, "StdExecute"));
  EXPECT_EQ(ole1::kErrorDoVerb, obj->lpvtbl->DoVerb(obj, 1, TRUE, FALSE));
  EXPECT_EQ(ole1::kErrorGeneric, obj->lpvtbl->GetData(obj, 1, nullptr));
  EXPECT_EQ(0, obj->lpvtbl->EnumFormats(obj, 0));
  doc->NotifyClient(ole1::kNotifyClosed);
  EXPECT_EQ(1, client.calls);
  // 2 is kNotifyClosed, passed through to the client unchanged.
  EXPECT_EQ(2, client.last);
  EXPECT_EQ(ole1::kOk, obj->lpvtbl->Release(obj));
  // Releasing the object also drops the client, so later notifications have nobody to go to.
  EXPECT_EQ(nullptr, doc->Client());
  // Once released the object answers its defaults and touches nothing.
  EXPECT_EQ(nullptr, obj->lpvtbl->QueryProtocol(obj, "StdFileEditing"));
  EXPECT_EQ(ole1::kErrorShow, obj->lpvtbl->Show(obj, TRUE));
  EXPECT_EQ(ole1::kErrorDoVerb, obj->lpvtbl->DoVerb(obj, 0, TRUE, TRUE));
}

// A document that makes its own window when the container asks to show it.
class WindowedDoc : public fwtest::TestDoc {
 public:
  using TestDoc::TestDoc;
  RDocWind* CreateWindow() override {
    RDocWind* w = new RDocWind(this);
    w->Create();
    return w;
  }
};

TEST_F(OleServer, DoVerbMakesAWindowForVerbZero) {
  WindowedDoc* doc = new WindowedDoc(app);
  ole1::Object* obj = doc->ObjectRecord();
  // Verb 1 is refused even though this document could make a window, and the count below shows
  // that none was made on the way.
  EXPECT_EQ(ole1::kErrorDoVerb, obj->lpvtbl->DoVerb(obj, 1, TRUE, TRUE));
  EXPECT_EQ(0, doc->CountWindows());
  EXPECT_EQ(ole1::kOk, obj->lpvtbl->DoVerb(obj, 0, TRUE, TRUE));
  EXPECT_EQ(1, doc->CountWindows());
  EXPECT_EQ(ole1::kOk, obj->lpvtbl->Show(obj, FALSE));
  EXPECT_EQ(1, doc->CountWindows());  // shown again, not made again
  fwtest::TestDoc* plain = new fwtest::TestDoc(app);
  ole1::Object* other = plain->ObjectRecord();
  EXPECT_EQ(ole1::kErrorShow, other->lpvtbl->Show(other, TRUE));  // no window can be made
}

TEST_F(ServedDocs, DocumentCallbacksAfterReleaseAnswerDefaults) {
  // This document refuses to save even before its release, so the same status after it shows only
  // that the call is still answered.
  EXPECT_EQ(ole1::kErrorGeneric, sd->lpvtbl->Save(sd));
  EXPECT_EQ(ole1::kOk, sd->lpvtbl->Release(sd));
  EXPECT_TRUE(doc->IsReleased());
  EXPECT_EQ(1, app->CountDocuments());  // no loop runs: nothing was posted
  EXPECT_EQ(ole1::kErrorGeneric, sd->lpvtbl->Save(sd));
  ole1::Object* obj = nullptr;
  EXPECT_EQ(ole1::kErrorName, sd->lpvtbl->GetObjectA(sd, "", &obj, nullptr));
  EXPECT_EQ(nullptr, obj);
  EXPECT_EQ(ole1::kOk, sd->lpvtbl->Close(sd));
  // Reports success, yet the names are dropped: HostTitle does not take "b".
  EXPECT_EQ(ole1::kOk, sd->lpvtbl->SetHostNames(sd, "a", "b"));
  EXPECT_EQ("", doc->HostTitle());
}

// A helper window that plays the container's library inside the running message loop.
class LoopDriver : public TWindow {
 public:
  LoopDriver() : TWindow(nullptr, "driver") { Attr.Style = WS_POPUP; }
  // Runs while the loop dispatches, which is what lets Release post the document's deletion.
  // WM_QUIT is delivered only when no posted messages are left, so the deletion is handled before
  // the loop ends.
  LRESULT Act(WPARAM, LPARAM) {
    sd->lpvtbl->Release(sd);
    PostQuitMessage(0);
    return 0;
  }
  ole1::ServerDoc* sd = nullptr;
  DECLARE_RESPONSE_TABLE(LoopDriver);
};
DEFINE_RESPONSE_TABLE1(LoopDriver, TWindow)
  EV_MESSAGE(WM_APP + 1, Act),
END_RESPONSE_TABLE;

TEST_F(ServedDocs, ReleaseInsideTheLoopDeletesTheDocument) {
  LoopDriver driver;
  driver.sd = sd;
  driver.Create();
  // Posted before the loop starts, so it waits in the queue and Act runs from inside MessageLoop.
  driver.PostMessage(WM_APP + 1);
  app->MessageLoop();
  EXPECT_EQ(0, app->CountDocuments());
}

TEST_F(ServedDocs, ClosingLastWindowOfServedDocumentExits) {
  RDocWind* w = new RDocWind(doc);
  w->Create();
  w->CloseWindow(0);
  // CloseWindow itself asks nothing; asked changes only once PumpUntil handles messages.
  EXPECT_EQ(0, doc->asked);
  fwtest::PumpUntil(app, [&] { return app->ExitCommands() == 1; });
  EXPECT_EQ(1, doc->asked);
  EXPECT_TRUE(doc == nullptr || app->CountDocuments() == 0);
  EXPECT_EQ(1, app->ExitCommands());
}

// The registry value that names the serving program, written and removed by the test.
class ServerKey {
 public:
  explicit ServerKey(const char* program) {
    // RegSetValue writes the default value of the key and creates the missing keys on the path.
    RegSetValueA(HKEY_CLASSES_ROOT, Sub().c_str(), REG_SZ, program, lstrlenA(program));
  }
  ~ServerKey() {
    // RegDeleteKey fails on a key that still has subkeys, so the keys go from the deepest up to
    // the class.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, Sub().c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string(kClass) + "\\Protocol\\StdFileEditing").c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string(kClass) + "\\Protocol").c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, kClass);
  }
  static std::string Sub() { return std::string(kClass) + "\\Protocol\\StdFileEditing\\Server"; }
};

std::string ThisProgram() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  return self;
}

// Covers two ways to get 0: first there is no value to read, then there is one but it names
// another program, so SamePath refuses it.
TEST(OleRegistration, NoKeyOrOtherProgramMeansNoServer) {
  OleAppl app;
  EXPECT_EQ(0, app.RegisterServer(kClass));
  ServerKey key("C:\\other\\RTX.EXE");
  EXPECT_EQ(0, app.RegisterServer(kClass));
}

// The platform's server library answers the registration (here: success and a handle);
// the application keeps that handle, blocks and unblocks through it and revokes it at the
// end without waiting for a release that would never come.
TEST(OleRegistration, KeyNamingThisProgramRegisters) {
  ServerKey key(ThisProgram().c_str());
  OleAppl* app = new OleAppl;
  // Start performs the registration, so the key has to be in place before it.
  app->Start();
  const ole1::LHServer handle = app->ServerHandle();
  EXPECT_NE(0, handle);
  {
    RDocAppl::BlockOle guard(app);
    EXPECT_EQ(1, app->BlockCount());
  }
  EXPECT_EQ(0, app->BlockCount());
  delete app;  // revokes the server
}

TEST(OleRegistration, SamePathIgnoresCase) {
  EXPECT_TRUE(SamePath("C:\\Prog\\RTX.EXE", "c:\\prog\\rtx.exe"));
  // In the Japanese ANSI code page the second byte of both 表 and ソ has the value of a backslash,
  // so these paths would mislead a comparison that took each byte for a character.
  EXPECT_TRUE(SamePath("C:\\表\\RTX.EXE", "C:\\表\\rtx.exe"));
  EXPECT_FALSE(SamePath("C:\\表\\RTX.EXE", "C:\\ソ\\RTX.EXE"));
  EXPECT_FALSE(SamePath(nullptr, "x"));
}

}  // namespace
