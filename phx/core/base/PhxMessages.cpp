#include "albumbase/PhxMessages.h"

#include <new>

#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"
#include "platform/classlib/TXOwl.h"

// The id of a failure's text: the class library's exceptions carry the string they were
// made from, which only the album program, linking the class library, can ask.
unsigned ExceptionMessageId(const std::exception& e) {
  if (auto* own = dynamic_cast<const PhxException*>(&e)) return own->Id();
  if (auto* library = dynamic_cast<const TXOwl*>(&e)) return library->GetResId();
  if (dynamic_cast<const xmsg*>(&e)) return 0;
  if (dynamic_cast<const std::bad_alloc*>(&e)) return kMsgOutOfMemory;
  return kMsgInternalError;
}
