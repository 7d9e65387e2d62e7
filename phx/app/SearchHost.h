// The album program's side of the search: its windows answer the search's questions.
#pragma once

class PhxData;

// Puts the program's windows in place as the search's view.
void UseProgramSearchView();
// The find command (24351): the dialog, then the search.
void RunFindCommand(PhxData& catalog);
