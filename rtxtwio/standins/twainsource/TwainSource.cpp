// A stand-in TWAIN data source (a scanner with a feeder), installed by tests as the source
// manager's "twain_64\sane.ds". The file named by the environment variable TWAIN_STANDIN
// configures it (INI):
//   [source]   pictures=<n>  fail=open|enable|info|units|palette  cancel=1  log=<file>
//   [picture<k>] (k from 0) type (0 b/w, 1 grey, 2 colour, 3 palette) bits width height
//              xres units flavour colours preferred minimum padded (0: rows unpadded)
//              strip (rows a strip at most) lie (bytes: more bytes written than offered;
//              rows: rows wider than the picture's stride; empty: after the first strip,
//              success with no bytes for ever)
// Each pixel byte is a function of its place (Byte below), so a caller can check every one.
// Each call is appended to the log: "group/data/message" and what it carried.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/Scoped.h"
#include "rtxtwio/TwainProtocol.h"

using namespace twain;

namespace {

// Path of the INI file. It is empty until the first DS_Entry call reads it from the environment,
// and the helpers below depend on it.
std::string config;
// Copies of both identities taken at MSG_OPENDS. Notify hands them to the manager, so it has
// nothing valid to pass before the source is opened.
TW_IDENTITY self{};
TW_IDENTITY app{};
// The transfer state: pending counts the pictures still to deliver, picture is the index that
// selects the INI section, and rowDone is the number of rows of that picture already handed over.
int pending = 0, picture = 0;
uint32_t rowDone = 0;
DSMENTRYPROC manager = nullptr;

// A missing key gives the fallback; a value longer than 511 characters is cut.
std::string Text(const char* section, const char* key, const char* fallback = "") {
  char value[512];
  ::GetPrivateProfileStringA(section, key, fallback, value, sizeof value, config.c_str());
  return value;
}
int Int(const char* section, const char* key, int fallback) {
  return static_cast<int>(::GetPrivateProfileIntA(section, key, fallback, config.c_str()));
}
std::string PictureSection() { return "picture" + std::to_string(picture); }
// The picture's settings are read once: a large picture asks for them at every strip.
std::map<std::string, int> settings;
// The cache key joins section and key, as in "picture0/width". The fallback is cached like a real
// value, so a key has to be asked for with the same fallback everywhere. MSG_OPENDS empties the
// cache.
int PictureInt(const char* key, int fallback) {
  const std::string name = PictureSection() + "/" + key;
  auto found = settings.find(name);
  if (found != settings.end()) return found->second;
  return settings[name] = Int(PictureSection().c_str(), key, fallback);
}
std::map<std::string, std::string> texts;
// The reference points into the map. Adding other entries leaves it valid, clearing the map at the
// next MSG_OPENDS does not.
const std::string& PictureText(const char* key) {
  const std::string name = PictureSection() + "/" + key;
  auto found = texts.find(name);
  if (found != texts.end()) return found->second;
  return texts[name] = Text(PictureSection().c_str(), key);
}
// A substring test, so "open,units" makes both steps fail. The setting is not cached: a test can
// change it while the source is open.
bool Fails(const char* what) { return Text("source", "fail").find(what) != std::string::npos; }

void Log(const char* format, ...) {
  // Read once, at the first call, so config must be set by then; DS_Entry sees to that by calling
  // ReadConfig first. A log key changed later has no effect in the same process.
  static const std::string path = Text("source", "log");
  if (path.empty()) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fprintf(f, "%s\r\n", line);
    std::fclose(f);
  }
}

void ReadConfig() {
  char path[MAX_PATH] = {};
  ::GetEnvironmentVariableA("TWAIN_STANDIN", path, sizeof path);
  config = path;
}

// Tells the application something through the manager (transfer ready, close request).
void Notify(TW_UINT16 message) {
  // The entry point is looked up by name, then by ordinal 1, and kept once found. Without a loaded
  // manager the notice is dropped and the lookup is tried again next time.
  if (!manager) {
    HMODULE dsm = ::GetModuleHandleA("TWAIN_32.DLL");
    if (dsm) manager = reinterpret_cast<DSMENTRYPROC>(::GetProcAddress(dsm, "DSM_Entry"));
    if (!manager && dsm) manager = reinterpret_cast<DSMENTRYPROC>(::GetProcAddress(dsm, MAKEINTRESOURCEA(1)));
  }
  if (manager) manager(&self, &app, DG_CONTROL, 0x0000 /*DAT_NULL*/, message, nullptr);
}

// Builds the container for a capability answer. The handle passes to the application, which frees
// it under the protocol; the inner scope ends the lock before the handle is returned.
HANDLE OneValue(TW_UINT16 type, TW_UINT32 value) {
  HANDLE h = ::GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
  {
    ScopedGlobalLock lock(h);
    auto one = lock.As<TW_ONEVALUE>();
    one->ItemType = type;
    one->Item = value;
  }
  return h;
}

int Width() { return PictureInt("width", 8); }
int Height() { return PictureInt("height", 4); }
int Bits() { return PictureInt("bits", 24); }
uint32_t RowBytes() {
  // Bits are rounded up to whole bytes, then to a multiple of 4 if padded. Five pixels of 24 bits
  // take 15 bytes, padded 16; ten pixels of 1 bit take 2, padded 4. The product is formed in 64
  // bits so that a wide row cannot overflow it.
  const uint32_t packed = static_cast<uint32_t>((static_cast<uint64_t>(Width()) * Bits() + 7) / 8);
  return PictureInt("padded", 1) ? (packed + 3) & ~3u : packed;
}

}  // namespace

// The byte at offset i of row y (rows top first, unpadded) of picture k.
extern "C" unsigned char TwainStandInByte(int k, int y, int i) { return static_cast<unsigned char>(i * 7 + y * 13 + k * 31); }

// Picks the answer by group, data and message; a combination not handled ends in TWRC_FAILURE. The
// transfer state relies on the protocol's order: open, enable, then for each picture its info, its
// strips until TWRC_XFERDONE, and MSG_ENDXFER, which moves on to the next picture.
extern "C" TW_UINT16 WINAPI DS_Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 data, TW_UINT16 message,
                                     TW_MEMREF pointer) {
  if (config.empty()) ReadConfig();
  Log("%u/%u/%u", (unsigned)group, (unsigned)data, (unsigned)message);
  if (group == DG_CONTROL && data == DAT_IDENTITY) {
    auto identity = static_cast<TW_IDENTITY*>(pointer);
    if (message == MSG_GET) {
      // The Id belongs to the manager, so it is carried over the clearing of the record.
      TW_UINT32 id = identity->Id;
      *identity = TW_IDENTITY{};
      identity->Id = id;
      identity->Version.MajorNum = 1;
      identity->ProtocolMajor = 1;
      identity->ProtocolMinor = 9;
      identity->SupportedGroups = DG_CONTROL | DG_IMAGE;
      std::strcpy(identity->Manufacturer, "Suite Tests");
      std::strcpy(identity->ProductFamily, "Stand-ins");
      std::strcpy(identity->ProductName, "Stand-in Scanner");
      return TWRC_SUCCESS;
    }
    if (message == MSG_OPENDS) {
      // Emptied on each open, so that a test can rewrite the INI file between two sessions of one
      // process.
      settings.clear();
      texts.clear();
      if (Fails("open")) return TWRC_FAILURE;
      self = *identity;
      if (origin) app = *origin;
      Log("opened by %s/%s/%s %u.%u groups %u", app.Manufacturer, app.ProductFamily, app.ProductName,
          (unsigned)app.ProtocolMajor, (unsigned)app.ProtocolMinor, (unsigned)app.SupportedGroups);
      pending = Int("source", "pictures", 1);
      picture = 0;
      rowDone = 0;
      return TWRC_SUCCESS;
    }
    if (message == MSG_CLOSEDS) return TWRC_SUCCESS;
  }
  if (group == DG_CONTROL && data == DAT_USERINTERFACE) {
    if (message == MSG_ENABLEDS) {
      if (Fails("enable")) return TWRC_FAILURE;
      // The manager is called before this call returns, so the application must cope with the
      // notice while its own MSG_ENABLEDS is still under way.
      Notify(Int("source", "cancel", 0) ? MSG_CLOSEDSREQ : MSG_XFERREADY);
      return TWRC_SUCCESS;
    }
    if (message == MSG_DISABLEDS) return TWRC_SUCCESS;
  }
  if (group == DG_CONTROL && data == DAT_CAPABILITY) {
    auto cap = static_cast<TW_CAPABILITY*>(pointer);
    if (message == MSG_SET) {
      const ScopedGlobalLock lock(cap->hContainer);
      auto one = lock.As<TW_ONEVALUE>();
      // A set is only logged. Later reads of units or flavour still answer from the INI file,
      // whatever was set here.
      Log("set %u = %u", (unsigned)cap->Cap, one ? (unsigned)one->Item : 0u);
      return TWRC_SUCCESS;
    }
    if (message == MSG_GETCURRENT || message == MSG_GET) {
      if (cap->Cap == ICAP_UNITS) {
        if (Fails("units")) return TWRC_FAILURE;
        cap->ConType = TWON_ONEVALUE;
        cap->hContainer = OneValue(TWTY_UINT16, PictureInt("units", 0));
        return TWRC_SUCCESS;
      }
      if (cap->Cap == ICAP_PIXELFLAVOR) {
        cap->ConType = TWON_ONEVALUE;
        cap->hContainer = OneValue(TWTY_UINT16, PictureInt("flavour", 0));
        return TWRC_SUCCESS;
      }
    }
    return TWRC_FAILURE;
  }
  if (group == DG_CONTROL && data == DAT_SETUPMEMXFER && message == MSG_GET) {
    auto setup = static_cast<TW_SETUPMEMXFER*>(pointer);
    setup->MinBufSize = PictureInt("minimum", 0);
    setup->MaxBufSize = 1 << 20;
    setup->Preferred = PictureInt("preferred", 65536);
    return TWRC_SUCCESS;
  }
  if (group == DG_IMAGE && data == DAT_IMAGEINFO && message == MSG_GET) {
    if (Fails("info")) return TWRC_FAILURE;
    auto info = static_cast<TW_IMAGEINFO*>(pointer);
    *info = TW_IMAGEINFO{};
    info->XResolution.Whole = info->YResolution.Whole = static_cast<TW_INT16>(PictureInt("xres", 300));
    info->ImageWidth = Width();
    info->ImageLength = Height();
    info->BitsPerPixel = static_cast<TW_INT16>(Bits());
    info->PixelType = static_cast<TW_INT16>(PictureInt("type", 2));
    // Only colour (type 2) reports three samples; grey, black and white and palette pictures
    // report one.
    info->SamplesPerPixel = info->PixelType == 2 ? 3 : 1;
    return TWRC_SUCCESS;
  }
  if (group == DG_IMAGE && data == DAT_PALETTE8 && message == MSG_GET) {
    if (Fails("palette")) return TWRC_FAILURE;
    auto palette = static_cast<TW_PALETTE8*>(pointer);
    palette->NumColors = static_cast<TW_UINT16>(PictureInt("colours", 16));
    // All 256 entries are filled, whatever NumColors says. Entry 10 holds index 10 and the
    // channels 10, 245 and 5.
    for (int k = 0; k < 256; ++k)
      palette->Colors[k] = TW_ELEMENT8{(TW_UINT8)k, (TW_UINT8)k, (TW_UINT8)(255 - k), (TW_UINT8)(k / 2)};
    return TWRC_SUCCESS;
  }
  if (group == DG_IMAGE && data == DAT_IMAGEMEMXFER && message == MSG_GET) {
    auto transfer = static_cast<TW_IMAGEMEMXFER*>(pointer);
    const uint32_t rowBytes = RowBytes();
    // The rows that fit the offered buffer, then cut to the strip limit and to what is left of the
    // picture. With the defaults, 65536 bytes hold 2730 rows of 24 bytes, and the height brings
    // that down to 4.
    uint32_t rows = transfer->Memory.Length / rowBytes;
    const uint32_t strip = static_cast<uint32_t>(PictureInt("strip", 1000000));
    if (rows > strip) rows = strip;
    if (rows > static_cast<uint32_t>(Height()) - rowDone) rows = Height() - rowDone;
    // Reached when the buffer is shorter than one row or the picture has already been delivered in
    // full.
    if (!rows) return TWRC_FAILURE;
    // rowDone stays as it is here, so the next request comes to this same answer.
    if (PictureText("lie") == "empty" && rowDone > 0) {
      transfer->BytesPerRow = rowBytes;
      transfer->Rows = 0;
      transfer->BytesWritten = 0;
      return TWRC_SUCCESS;
    }
    auto out = static_cast<unsigned char*>(transfer->Memory.TheMem);
    for (uint32_t r = 0; r < rows; ++r) {
      unsigned char* row = out + r * rowBytes;
      // Stepping by 7 from the row's first byte gives the values of TwainStandInByte modulo 256.
      // Picture 1, row 2 starts at 57, and its byte 3 is 78, the same as 21 + 26 + 31. Padding
      // bytes follow the rule as well.
      const unsigned char start = TwainStandInByte(picture, rowDone + r, 0);
      for (uint32_t i = 0; i < rowBytes; ++i) row[i] = static_cast<unsigned char>(start + i * 7);
    }
    transfer->Compression = 0;
    transfer->BytesPerRow = rowBytes;
    transfer->Columns = Width();
    transfer->Rows = rows;
    transfer->YOffset = rowDone;
    transfer->BytesWritten = rows * rowBytes;
    // The lies alter only the reported numbers. The bytes really written stay at rows * rowBytes,
    // which fits the offered length.
    const std::string& lie = PictureText("lie");
    if (lie == "bytes") transfer->BytesWritten = transfer->Memory.Length + 1;
    if (lie == "rows") transfer->BytesPerRow = rowBytes + 8;
    rowDone += rows;
    Log("strip %u rows, %u bytes offered, flags %u", rows, (unsigned)transfer->Memory.Length,
        (unsigned)transfer->Memory.Flags);
    // The strip that completes the picture carries data and TWRC_XFERDONE together.
    return rowDone >= static_cast<uint32_t>(Height()) ? TWRC_XFERDONE : TWRC_SUCCESS;
  }
  if (group == DG_CONTROL && data == DAT_PENDINGXFERS) {
    auto pend = static_cast<TW_PENDINGXFERS*>(pointer);
    // With two pictures the Count answered is 1 after the first MSG_ENDXFER and 0 after the
    // second. Other messages, apart from MSG_RESET, just report the count.
    if (message == MSG_ENDXFER) {
      if (pending > 0) --pending;
      ++picture;
      rowDone = 0;
    } else if (message == MSG_RESET) {
      pending = 0;
    }
    pend->Count = static_cast<TW_UINT16>(pending);
    return TWRC_SUCCESS;
  }
  // No window message is claimed as the source's own, so the application has to dispatch them
  // itself; notices go through Notify instead.
  if (group == DG_CONTROL && data == DAT_EVENT) return TWRC_NOTDSEVENT;
  return TWRC_FAILURE;
}
