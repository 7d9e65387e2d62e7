/*
 * Relays show requests, reduced to 0 or 1, to one registered handler.
 */
#include "rtx/text/TextToolCaret.h"

namespace {
void (*gHandler)(int) = nullptr;
}

void SetTextToolCaretHandler(void (*handler)(int show)) { gHandler = handler; }

void ShowTextToolCaret(int show) {
  if (gHandler) gHandler(show ? 1 : 0);
}
