// The hand-over from a second start: the requests each command line sends, in order, as
// the first copy's frame receives them through the shared record, and the action
// arguments.
#include "rtx/core/RemoteQuor.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"

namespace {

// One message as the frame got it: the parsed request beside the 801 bytes it was parsed from.
struct Received {
  WPARAM code;
  ReceivedRequest request;
  std::vector<unsigned char> raw;
};
std::vector<Received> gReceived;
RemoteQuor* gFirst = nullptr;

// Runs inside the sender's SendMessageA call, while the record still holds this request. The raw
// bytes come through a separate read-only mapping opened by name, so the layout is checked
// independently of the RemoteRequest struct.
LRESULT CALLBACK FrameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kRemoteRequestMessage) {
    Received r{wp, gFirst->ReadRequest(), {}};
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, kRemoteMapping);
    if (mapping) {
      const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 801);
      if (view) {
        r.raw.assign((const unsigned char*)view, (const unsigned char*)view + 801);
        UnmapViewOfFile(view);
      }
      CloseHandle(mapping);
    }
    gReceived.push_back(r);
    return 1;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

// The first copy: its objects and a frame window of the program's class that records what
// arrives; the second copy is a second object of the same names.
class HandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gReceived.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kRtxFrameClass;
    // The class stays registered between tests; a later registration fails without harm and its
    // result is not looked at.
    RegisterClassA(&wc);
    // Must be built before any other RemoteQuor, since the first to create the instance mutex
    // counts as the first copy.
    first_ = new RemoteQuor;
    gFirst = first_;
    ASSERT_FALSE(first_->IsSecondCopy());
    frame_ = CreateWindowA(kRtxFrameClass, "RTX", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, frame_);
    first_->ReleaseFlag();
  }
  void TearDown() override {
    // The window goes first, because FrameProc reads through gFirst.
    DestroyWindow(frame_);
    delete first_;
    gFirst = nullptr;
  }
  // Plays a second start in the same process. The program name is put in front because
  // SendCommandLine begins at argument 1. Window and sender share a thread, so every request has
  // been recorded when SendCommandLine returns, and the waits on the mutexes pass at once because
  // a mutex lets its owning thread in again.
  std::vector<Received> Send(std::vector<std::string> args) {
    gReceived.clear();
    args.insert(args.begin(), "RTX.EXE");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    RemoteQuor second;
    EXPECT_TRUE(second.IsSecondCopy());
    EXPECT_EQ(frame_, second.FrameWindow());
    second.WaitForFirst((int)argv.size(), argv.data());
    second.SendCommandLine((int)argv.size(), argv.data());
    return gReceived;
  }
  std::string Full(const char* name) {
    char full[MAX_PATH];
    GetFullPathNameA(name, sizeof full, full, nullptr);
    return full;
  }
  RemoteQuor* first_ = nullptr;
  HWND frame_ = nullptr;
};

// A relative name arrives as a full path, resolved on the sending side. 表 and ソ both end in the
// byte 0x5C, so a bytewise search for backslashes would split this path.
TEST_F(HandOverTest, TwoFilesAreTwoOpenRequestsInOrder) {
  auto r = Send({"a.jpg", "C:\\表\\ソ.qrp"});
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ(kRemoteOpen, r[0].code);
  EXPECT_EQ(Full("a.jpg"), r[0].request.path);
  EXPECT_EQ(kRemoteOpen, r[1].code);
  EXPECT_EQ("C:\\表\\ソ.qrp", r[1].request.path);
  EXPECT_FALSE(r[1].request.albumEdit);
  EXPECT_TRUE(r[1].request.secondArgument.empty());
}

TEST_F(HandOverTest, SwitchesDecideTheRequests) {
  auto printed = Send({"/p", "C:\\a.jpg"});
  ASSERT_EQ(1u, printed.size());
  EXPECT_EQ(kRemotePrint, printed[0].code);
  // The word between -p and the file clears the print state, so the file is opened instead of
  // printed.
  auto interrupted = Send({"-p", "-nologo", "C:\\a.jpg"});
  ASSERT_EQ(1u, interrupted.size());
  EXPECT_EQ(kRemoteOpen, interrupted[0].code);
  auto clip = Send({"-OpenClipI"});
  ASSERT_EQ(1u, clip.size());
  EXPECT_EQ(kRemoteClipboard, clip[0].code);
  // With nothing to send, a single request for a new document goes out.
  auto none = Send({});
  ASSERT_EQ(1u, none.size());
  EXPECT_EQ(kRemoteNew, none[0].code);
}

// Two files give one request here, because the second travels as the argument of the first.
TEST_F(HandOverTest, AlbumEditCarriesTheFollowingArgument) {
  auto r = Send({"-OvImageEdit", "C:\\a.jpg", "C:\\b.jpg"});
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(kRemoteOpen, r[0].code);
  EXPECT_TRUE(r[0].request.albumEdit);
  EXPECT_EQ("C:\\b.jpg", r[0].request.secondArgument);
  // The record as another process sees it.
  ASSERT_EQ(801u, r[0].raw.size());
  EXPECT_STREQ("C:\\a.jpg", (const char*)r[0].raw.data());
  // The path fills bytes 0 to 259, the flag is byte 260 and the second argument starts at 261.
  EXPECT_EQ(1, r[0].raw[260]);
  EXPECT_STREQ("C:\\b.jpg", (const char*)r[0].raw.data() + 261);
}

TEST_F(HandOverTest, ActionLettersTravelWithTheirFile) {
  auto r = Send({"-A1:B0/C:\\a.jpg", "-R2328/C:\\b.jpg"});
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ('A', r[0].request.args.letters[0]);
  EXPECT_EQ('B', r[0].request.args.letters[1]);
  EXPECT_EQ(1, r[0].request.args.parameters[0]);
  // Letters start at byte 781, so 783 is the unused third one after A and B.
  EXPECT_EQ(0, r[0].raw[783]);
  EXPECT_EQ('R', r[1].raw[781]);
  // Parameters start at 785, after four letter bytes, and their digits are read as hexadecimal.
  EXPECT_EQ(0x2328, *(const int32_t*)(r[1].raw.data() + 785));
  EXPECT_EQ(0, r[1].raw[782]);
}

// A path that does not fit is cut at a character boundary, and the receiver reads every
// field only within its bounds.
TEST_F(HandOverTest, LongTextsStayInsideTheirFields) {
  // SendOpen is called directly to pass texts longer than command-line resolution would produce.
  // The path has 3 + 255 = 258 bytes before the first 表; 259 fit, and that character would need
  // 260. The second argument is cut from 600 to 519 bytes, leaving one for the terminator.
  RemoteQuor second;
  ActionArgs none;
  std::string path = "C:\\" + std::string(255, 'x') + "表表";
  std::string arg(600, 'y');
  second.SendOpen(path.c_str(), true, arg.c_str(), none);
  ASSERT_EQ(1u, gReceived.size());
  EXPECT_EQ(258u, gReceived[0].request.path.size());  // 'C:\' + 255 x, no half character
  EXPECT_EQ(519u, gReceived[0].request.secondArgument.size());
}

TEST(ActionArgs, Parsing) {
  struct {
    const char* arg;
    const char* path;
    const char* letters;
    int32_t first;
  } cases[] = {
      {"C:\\a.jpg", "C:\\a.jpg", "", 0},   {"-A1:B0/C:\\a", "C:\\a", "AB", 1},
      {"/R2328/x", "x", "R", 0x2328},      {"-a1/x", nullptr, "", 0},
      {"-AX/x", nullptr, "", 0},           {"-p", nullptr, "", 0},
      {"-A/x", "x", "A", 0},               {"-A1:B2:C3:D4/x", "x", "ABCD", 1},
      {"-A1", nullptr, "", 0},             {"-Aff/x", "x", "A", 255},
  };
  for (const auto& c : cases) {
    ActionArgs a;
    // A stale letter shows that the parser clears the result even when it answers null.
    a.letters[0] = 'Z';
    const char* path = ParseActionArgs(c.arg, a);
    if (c.path) EXPECT_STREQ(c.path, path) << c.arg;
    else EXPECT_EQ(nullptr, path) << c.arg;
    // Four letters fill the array without a terminator, as in the ABCD case, so the length is
    // bounded.
    EXPECT_EQ(std::string(c.letters), std::string(a.letters, strnlen(a.letters, 4))) << c.arg;
    EXPECT_EQ(c.first, a.parameters[0]) << c.arg;
  }
}

TEST(ActionArgs, CommandWordsAndPrint) {
  char p0[] = "RTX.EXE", p1[] = "-REG", p2[] = "/unreg", p3[] = "/p", p4[] = "C:\\a.jpg";
  char* argv[] = {p0, p1, p2, p3, p4};
  EXPECT_EQ(kCmdReg | kCmdUnreg, ParseCommandWords(5, argv));
  EXPECT_TRUE(CommandLineHasPrint(5, argv));
  // With four arguments the list ends at /p, and a print switch with no file after it does not
  // count.
  EXPECT_FALSE(CommandLineHasPrint(4, argv));
  EXPECT_EQ(1, CountFileArguments(5, argv));
}

}  // namespace
