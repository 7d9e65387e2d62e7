// The two messages a document window or an OLE callback posts to the main window
// (0x7BFF close request, 0x7BFE released document) are answered by the application's
// response table. The main window belongs to each program and does not know them, so a
// message hook of the window thread takes them as any message loop (the application's,
// a modal dialog's, a message box's) removes them from the queue and hands them to the
// application: no close request is lost while a modal loop runs.
#pragma once
#include <windows.h>

class RDocAppl;

class RDocMessageRoute {
 public:
  explicit RDocMessageRoute(RDocAppl* app);
  ~RDocMessageRoute();
  RDocMessageRoute(const RDocMessageRoute&) = delete;
  RDocMessageRoute& operator=(const RDocMessageRoute&) = delete;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HHOOK hook_ = nullptr;
  HWND sink_ = nullptr;  // where the taken messages are dispatched
};
