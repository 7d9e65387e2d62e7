// What the document application reads from its command line before anything else runs:
// the OLE server switch "Embedding" with its optional file, and whether an action argument
// asks for a one-shot run. The action letters themselves are parsed and carried out by the
// retouch program's core; here they only decide the one-shot mode.
#pragma once

struct CommandLineScan {
  bool embedding = false;
  const char* embeddingFile = nullptr;  // points into the argument vector, or null
  bool oneShot = false;
};

// Walks argv[1..argc-1] as the retouch program's application does at construction.
CommandLineScan ScanCommandLine(int argc, char** argv);

// The album program's form: true when an argument after the program name begins with
// '/' or '-' and the rest equals name exactly.
bool HasCommandSwitch(int argc, char** argv, const char* name);
