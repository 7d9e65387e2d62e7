// What the dialogs of this folder take from the program, set once when it starts: the
// format-converter list that decides which files are pictures.
#pragma once

class XTDList;

void SetDialogFormats(const XTDList* formats);
const XTDList* DialogFormats();
