// The fixed texts of the retouch program that its base library uses (code page 932 once
// compiled): the caption of every message box, the question that may follow a message,
// the prefix of its temporary files and the help window type.
#pragma once

inline constexpr char kProgramTitle[] = "Corvinaフォトレタッチ";
inline constexpr char kConfirmQuestion[] = "よろしいですか？";
inline constexpr char kTempFilePrefix[] = "~RF";
inline constexpr char kHelpWindowType[] = ">PROC1";

// String ids the base library loads or throws.
enum : unsigned {
  kIdsHelpFileName = 6153,      // "RTX.HLP"
  kIdsUnknownException = 0x7FFF,  // "未知の例外"
};
