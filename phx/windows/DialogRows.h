// Growing and shrinking the album dialogs by rows: the texts of the album information and
// HTML confirmation dialogs may need more lines than their templates give them, and a row
// may be left out; everything below moves and the dialog changes height with it.
#pragma once
#include <windows.h>

// Moves every child of the dialog whose top lies below the bottom of `below` by dy (in the
// dialog's client coordinates, without repainting), then changes the dialog's height by dy.
void MoveRowsBelow(HWND dialog, HWND below, int dy);

// Sets the text of a line-breaking static text of the dialog and, when the text needs more
// height than the control has, grows the control by the difference and moves the rows
// below it and the dialog's bottom by the same amount. Answers the difference (0 if none).
class PhxStaticText;
int SetFittedText(HWND dialog, PhxStaticText& control, const char* text);
