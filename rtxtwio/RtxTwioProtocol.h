// The hand-over protocol of the scanner acquisition program RTXTWIO2.EXE, shared by the
// program, its callers and the test stand-ins. The caller makes the manual-reset event and,
// when it wants the source's name, the name mapping, then starts the program from the
// program folder with
//   <switch><caller window in decimal> -APNAME-"<caller title>"
// The program sets the event when its operation is over. After an acquire, the pictures
// lie in the mappings "QuorTwScanDt0", "QuorTwScanDt1", ...: each a packed DIB (header,
// colour table, bottom-up rows); mapping 0 starts with the number of pictures (int32).
#pragma once

#include <cstddef>
#include <cstdint>

namespace rtxtwio {

constexpr const char* kProgramName = "RTXTWIO2.EXE";
constexpr const char* kAcquireSwitch = "-Scan2-";
constexpr const char* kSelectSwitch = "-Select2-";
constexpr const char* kReportSwitch = "-DRGET-";
constexpr const char* kTitleSwitch = "-APNAME-";
// The command line: switch, caller window, title ("%s%d %s\"%s\"").
constexpr const char* kCommandLineFormat = "%s%d %s\"%s\"";

constexpr const char* kReadyEvent = "ScanEvReadyData1";
constexpr const char* kDriverNameMapping = "TWdriverName";
constexpr size_t kDriverNameSize = 34;  // 33 characters and the terminator
// Picture mapping n is named kPictureMappingPrefix followed by n in decimal.
constexpr const char* kPictureMappingPrefix = "QuorTwScanDt";
constexpr const char* kPictureMappingFormat = "%s%d";
constexpr int32_t kMaxPictures = 500;
// Room for the header and 256 colour entries after the pixels' size.
constexpr size_t kHeaderRoom = 1064;
// Mapping 0's picture count before its picture.
constexpr size_t kCountSize = 4;
// biSize of a grey picture carries this bit.
constexpr uint32_t kGreyMark = 0x80000000u;
// The program's window, which a caller may look for.
constexpr const char* kWindowClass = "PTtwWindow";
constexpr const char* kWindowTitle = "TWAIN-IO";

}  // namespace rtxtwio
