// Mail through the system's simple mail interface: when WIN.INI [Mail] "MAPI" is on, the
// SendTo folder's ".mapimail" item is a send target, and the prepared files become the
// attachments of a new message that the user completes in the mail program's own window.
#pragma once
#include <windows.h>

#include <mapi.h>

#include <string>
#include <vector>

// Whether [Mail] "MAPI" is not 0 (missing counts as 0).
bool IsMapiOn();
// The mail target: MAPI on and a parsing name ending in ".mapimail" (any case).
bool IsMapiTarget(const std::string& parsingName);

// The paths of an argument text: words between spaces, a word in double quotes kept whole
// (a path that holds a space is quoted by the delivery). Each word as long as it is.
std::vector<std::string> SplitWords(const std::string& text);

// Hands the files of the argument text to MAPISendMail as attachments of an empty message
// (position 0xFFFFFFFF, no recipient, flags MAPI_LOGON_UI | MAPI_DIALOG). True when sent,
// cancelled by the user (1) or refused at logon (3), which stay silent; a missing library
// or export and any other answer show 12838 with the caption and give false.
bool MapiSendMail(const std::string& arguments, HWND owner, const char* caption);

// The send function tests put in place of mapi32.dll's; none: the system's.
using MapiSendMailFunction = ULONG(WINAPI*)(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG);
void SetMapiSendMailForTesting(MapiSendMailFunction fn);
