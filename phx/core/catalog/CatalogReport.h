// How the catalog tells the user about a failure it absorbs (reading the catalog file,
// writing it at exit, reading and writing index files): one message box with the failure's
// text, through the program's message boxes. Before the application exists nothing is
// shown, as for every message of the album program. The last text reported is kept so that
// callers and tests can tell what was said.
#pragma once
#include <exception>
#include <string>

// Shows the text of a known failure (the album program's exceptions, the imaging errors),
// or the internal-error message for anything else.
void ReportCatalogFailure(const std::exception& failure);
void ReportCatalogFailure();  // for failures that are no std::exception
// A message string of the program, formatted with one text argument.
void ReportCatalogMessage(unsigned messageId, const std::string& argument = std::string());
// A yes/no question (exclamation icon, No as default); false without an application.
// A ready text, reported under the given id.
void ReportCatalogText(const std::string& text, unsigned messageId);
bool AskCatalogQuestion(unsigned messageId);

// The message id (0 for a text of its own) and text of a failure.
unsigned FailureMessageId(const std::exception& failure);
std::string FailureText(const std::exception& failure);

// Runs an operation whose failure is told to the user and absorbed; true when it ran through.
template <class F>
bool RunReportingFailure(F&& operation) {
  try {
    operation();
    return true;
  } catch (const std::exception& e) {
    ReportCatalogFailure(e);
  } catch (...) {
    ReportCatalogFailure();
  }
  return false;
}

const std::string& LastCatalogReport();
unsigned LastCatalogReportId();
void ClearCatalogReport();
