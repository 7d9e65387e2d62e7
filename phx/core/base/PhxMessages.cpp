#include "phx/core/base/AlbumMessages.h"

#include <new>
#include <string>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxStrings.h"
#include "platform/classlib/TXOwl.h"

namespace {

// Every box captioned with the link's title; nothing without a link.
int AlbumBox(HWND owner, const char* text, UINT style) {
  const PhxAppLink* app = GetAppLink();
  if (!app || !app->title) return 0;
  return ShowCaptionedBox(owner, text, app->title, style);
}

// Both families of failures carry their text: the program's own and the class library's
// (its out-of-memory text among them). A refused allocation is told as the class library
// tells it; only what carries no text of ours is the internal error.
std::string AlbumFailureText(const std::exception& e) {
  if (auto* own = dynamic_cast<const PhxException*>(&e)) return own->Text();
  if (auto* library = dynamic_cast<const xmsg*>(&e))
    if (!library->why().empty()) return library->why();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return LoadMessageText(kMsgOutOfMemory);
  return LoadMessageText(kMsgInternalError);
}

const PhxMessageTable kAlbumMessages = {AlbumBox, AlbumFailureText};

}  // namespace

const PhxMessageTable& AlbumMessages() { return kAlbumMessages; }

unsigned ExceptionMessageId(const std::exception& e) {
  if (auto* own = dynamic_cast<const PhxException*>(&e)) return own->Id();
  if (auto* library = dynamic_cast<const TXOwl*>(&e)) return library->GetResId();
  if (dynamic_cast<const xmsg*>(&e)) return 0;
  if (dynamic_cast<const std::bad_alloc*>(&e)) return kMsgOutOfMemory;
  return kMsgInternalError;
}
