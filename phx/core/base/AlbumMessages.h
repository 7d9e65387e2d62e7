// The album program's rule for the message boxes and failure texts of albumbase/
// PhxMessages.h: every box is captioned with the link's title (without a link, no box and
// questions answer false), and a failure is told in the program's or the class library's
// words. The program installs it at its start (PhxAppl); a test that shows a box without
// the application installs it in its fixture.
#pragma once
#include <exception>

#include "albumbase/PhxMessages.h"

const PhxMessageTable& AlbumMessages();
inline void InstallAlbumMessages() { InstallMessageTable(&AlbumMessages()); }

// The id of a failure's text (ExceptionText), 0 for a ready text of its own: the class
// library's exceptions carry the string they were made from.
unsigned ExceptionMessageId(const std::exception& e);
