/*
 * Keeps the registered maker as a borrowed pointer that is never deleted here.
 */
#include "rtx/core/DocumentMaker.h"

namespace {
DocumentMaker* gMaker = nullptr;
}

void SetDocumentMaker(DocumentMaker* maker) { gMaker = maker; }
DocumentMaker* GetDocumentMaker() { return gMaker; }
