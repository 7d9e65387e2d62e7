// The album program's side of the search: its windows answer the search's questions.
#pragma once

class PhxData;
class PhxPane;
class PhxWind;

// Puts the program's windows in place as the search's view (the results album's pane
// sorted by score after a similar search included).
void UseProgramSearchView();
// The quiet answers again (the application is ending).
void ForgetProgramSearchView();
// The find command (24351): the dialog, then the search.
void RunFindCommand(PhxData& catalog);
// The similar search (25015) of the album window's marked photo.
void RunSimilarSearchCommand(PhxWind& window);
// The keyword dialog for the pane's marked photos; its failures are shown.
void AddKeywordsToSelection(PhxPane* pane);
