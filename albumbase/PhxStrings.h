// String resource ids of the album program's base library. The texts are each program's:
// the album program's live in phx/core/base/PhxBaseStrings.rc, which every program and test
// that links phxbase compiles in, the slide-show player's in its own script; the messages
// are loaded from the application's module with LoadStringA.
#pragma once

enum PhxStringId : unsigned {
  kMsgHelpFileName = 6153,        // "PHX.HLP"
  kMsgReadFailed = 12001,         // stream read failures of every kind but the two below
  kMsgWriteFailed = 12002,
  kMsgDiskFull = 12003,
  kMsgNoMemory = 12004,
  kMsgUnsupportedFormat = 12005,
  kMsgNotThisFormat = 12006,
  kMsgNoSuchFile = 12007,
  kMsgReadDenied = 12008,
  kMsgNoSuchFolder = 12009,
  kMsgInsertDisk = 12100,
  kMsgWrongDisk = 12101,
  kMsgDiskAccess = 12102,
  kMsgInsertNamedDisk = 12103,
  kMsgWrongNamedDisk = 12104,
  kMsgLookForFolder = 12907,
  kMsgLookForFile = 12908,
  kMsgOutOfMemory = 32761,        // the class library's out-of-memory text
  kMsgInternalError = 32767,
};
