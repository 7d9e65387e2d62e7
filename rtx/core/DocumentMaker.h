// How the application makes its image documents. The document module registers the one
// maker at start-up; until it does, the program runs with its frame and client only and
// the requests that would make a document do nothing.
#pragma once

#include <exception>

class RDocData;

// Thrown by a maker when the user cancelled: the document is removed without a message.
class DocumentCancel : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

struct OpenFileRequest {
  const char* path = nullptr;
  bool albumEdit = false;              // opened for the album program
  const char* secondArgument = nullptr;  // the album program's argument, or null
  bool withProgress = true;
};

class DocumentMaker {
 public:
  virtual ~DocumentMaker() = default;
  // Each makes the document and its window, or throws (DocumentCancel, a message
  // exception, or anything else) after removing what it made.
  virtual RDocData* OpenFile(const OpenFileRequest& request) = 0;
  virtual RDocData* NewBlank() = 0;
  // A document whose only copy is in memory (one recovered from a backup) is marked
  // changed, so that closing it asks to save and its next backup is written.
  virtual void MarkModified(RDocData* document) = 0;
  // Prints a document without the print dialog.
  virtual void Print(RDocData* document) = 0;
};

void SetDocumentMaker(DocumentMaker* maker);
DocumentMaker* GetDocumentMaker();
