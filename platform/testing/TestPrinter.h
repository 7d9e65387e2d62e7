// A PostScript printer installed for the length of a test: Wine's PostScript driver with a
// small description (300 dpi, A4, A5, B5, a postcard and 91 x 129 mm, about 4 mm unprintable at each
// edge), made the profile's default printer, and removed again with the old default put
// back. Its port is a file of the host, so a job the program under test starts on its own
// lands there as PostScript. The spooler and WIN.INI are shared by the whole Wine prefix:
// a test program that installs one never runs beside another that writes WIN.INI (LOCK
// winini), or runs alone (SERIAL).
#pragma once
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>

namespace testprinter {

constexpr char kDriver[] = "Wine PostScript Driver";

inline const char* Description() {
  return "*PPD-Adobe: \"4.3\"\r\n*FormatVersion: \"4.3\"\r\n*FileVersion: \"1.0\"\r\n"
         "*LanguageVersion: English\r\n*LanguageEncoding: ISOLatin1\r\n*PCFileName: \"SUITEPRN.PPD\"\r\n"
         "*Manufacturer: \"Suite\"\r\n*Product: \"(Suite)\"\r\n*ModelName: \"Suite PS\"\r\n"
         "*ShortNickName: \"Suite PS\"\r\n*NickName: \"Suite PS\"\r\n*PSVersion: \"(3010.000) 0\"\r\n"
         "*LanguageLevel: \"3\"\r\n*ColorDevice: True\r\n*DefaultColorSpace: RGB\r\n"
         "*FileSystem: False\r\n*Throughput: \"1\"\r\n*LandscapeOrientation: Plus90\r\n"
         "*TTRasterizer: Type42\r\n*DefaultResolution: 300dpi\r\n"
         "*OpenUI *PageSize: PickOne\r\n*OrderDependency: 10 AnySetup *PageSize\r\n*DefaultPageSize: A4\r\n"
         "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\r\n"
         "*PageSize A5/A5: \"<</PageSize[420 595]/ImagingBBox null>>setpagedevice\"\r\n"
         "*PageSize B5/B5: \"<</PageSize[516 729]/ImagingBBox null>>setpagedevice\"\r\n"
         "*PageSize Postcard/Postcard: \"<</PageSize[284 420]/ImagingBBox null>>setpagedevice\"\r\n"
         "*PageSize HDi91x129/91 x 129 mm: \"<</PageSize[258 366]/ImagingBBox null>>setpagedevice\"\r\n"
         "*CloseUI: *PageSize\r\n"
         "*OpenUI *PageRegion: PickOne\r\n*OrderDependency: 10 AnySetup *PageRegion\r\n*DefaultPageRegion: A4\r\n"
         "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\r\n"
         "*PageRegion A5/A5: \"<</PageSize[420 595]/ImagingBBox null>>setpagedevice\"\r\n"
         "*PageRegion B5/B5: \"<</PageSize[516 729]/ImagingBBox null>>setpagedevice\"\r\n"
         "*PageRegion Postcard/Postcard: \"<</PageSize[284 420]/ImagingBBox null>>setpagedevice\"\r\n"
         "*PageRegion HDi91x129/91 x 129 mm: \"<</PageSize[258 366]/ImagingBBox null>>setpagedevice\"\r\n"
         "*CloseUI: *PageRegion\r\n*DefaultImageableArea: A4\r\n"
         "*ImageableArea A4/A4: \"12 12 583.28 829.89\"\r\n"
         "*ImageableArea A5/A5: \"12 12 407.56 583.28\"\r\n"
         "*ImageableArea B5/B5: \"12 12 504.57 717.17\"\r\n"
         "*ImageableArea Postcard/Postcard: \"12 12 271.47 407.56\"\r\n"
         "*ImageableArea HDi91x129/91 x 129 mm: \"0 0 258 365.7\"\r\n"
         "*DefaultPaperDimension: A4\r\n*PaperDimension A4/A4: \"595.28 841.89\"\r\n"
         "*PaperDimension A5/A5: \"419.53 595.28\"\r\n*PaperDimension B5/B5: \"515.91 728.51\"\r\n"
         "*PaperDimension Postcard/Postcard: \"283.47 419.53\"\r\n"
         "*PaperDimension HDi91x129/91 x 129 mm: \"258 365.7\"\r\n";
}

inline std::string TempPath(const std::string& name) {
  char dir[MAX_PATH];
  ::GetTempPathA(sizeof dir, dir);
  return std::string(dir) + name;
}

inline std::string ReadWhole(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

inline int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The printer `name`; its jobs go to `output` (a Windows path the host can read).
class FilePrinter {
 public:
  FilePrinter(const char* name, const std::string& output, bool makeDefault = true)
      : name_(name), output_(output), ppd_(TempPath("SUITEPRN.PPD")) {
    ::GetProfileStringA("windows", "device", "", savedDevice_, sizeof savedDevice_);
    if (FILE* f = std::fopen(ppd_.c_str(), "wb")) {
      std::fputs(Description(), f);
      std::fclose(f);
    }
    DRIVER_INFO_3A di{};
    di.cVersion = 3;
    di.pName = const_cast<char*>(kDriver);
    di.pDriverPath = const_cast<char*>("wineps.drv");
    di.pDataFile = &ppd_[0];
    di.pConfigFile = const_cast<char*>("wineps.drv");
    di.pDefaultDataType = const_cast<char*>("RAW");
    if (!::AddPrinterDriverExA(nullptr, 3, reinterpret_cast<LPBYTE>(&di), APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY))
      return;
    // The port is the host file itself (as a Unix path): the spooler writes the job there.
    port_ = UnixPath(output_);
    PRINTER_INFO_2A pi{};
    pi.pPrinterName = const_cast<char*>(name_.c_str());
    pi.pPortName = &port_[0];
    pi.pDriverName = const_cast<char*>(kDriver);
    pi.pPrintProcessor = const_cast<char*>("WinPrint");
    pi.pDatatype = const_cast<char*>("RAW");
    pi.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE h = ::AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    if (h) ::ClosePrinter(h);
    if (makeDefault) ::SetDefaultPrinterA(name_.c_str());
    HDC dc = ::CreateDCA(nullptr, name_.c_str(), nullptr, nullptr);
    ok_ = dc != nullptr;
    if (dc) ::DeleteDC(dc);
  }
  ~FilePrinter() {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSA pd{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (::OpenPrinterA(const_cast<char*>(name_.c_str()), &h, &pd)) {
      ::DeletePrinter(h);
      ::ClosePrinter(h);
    }
    ::DeletePrinterDriverExA(nullptr, nullptr, const_cast<char*>(kDriver), DPD_DELETE_ALL_FILES, 0);
    ::WriteProfileStringA("windows", "device", savedDevice_[0] ? savedDevice_ : nullptr);
    ::DeleteFileA(ppd_.c_str());
  }
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Name() const { return name_; }
  const std::string& Output() const { return output_; }
  const std::string& Port() const { return port_; }
  std::string Job() const { return ReadWhole(output_); }
  // Whether the job has been written to its end ("%%EOF" closes the file). Only the file's
  // last bytes are read: a job of many photos runs to a hundred megabytes, and reading it
  // whole at every poll takes the disk and processor from the program still writing it.
  bool JobEnded() const {
    std::string tail;
    if (FILE* f = std::fopen(output_.c_str(), "rb")) {
      if (std::fseek(f, -64, SEEK_END) != 0) std::fseek(f, 0, SEEK_SET);
      char buf[64];
      tail.assign(buf, std::fread(buf, 1, sizeof buf, f));
      std::fclose(f);
    }
    return tail.find("%%EOF") != std::string::npos;
  }

  // The Unix path of a Windows path under Wine (the path itself elsewhere).
  static std::string UnixPath(const std::string& windowsPath) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    auto toUnix = reinterpret_cast<ToUnix>(::GetProcAddress(kernel, "wine_get_unix_file_name"));
    if (!toUnix) return windowsPath;
    wchar_t wide[MAX_PATH];
    ::MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH);
    char* unix = toUnix(wide);
    if (!unix) return windowsPath;
    std::string result(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return result;
  }

 private:
  std::string name_, output_, ppd_, port_;
  char savedDevice_[1024] = {};
  bool ok_ = false;
};

}  // namespace testprinter
