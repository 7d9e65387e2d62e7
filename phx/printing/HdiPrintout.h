// The print-service order: one photo as one full-bleed page to the printer
// "Halvoware/Home-PD", whose driver turns the page into the service's order, optionally
// with the shooting date in the lower right corner of the service's print area.
#pragma once
#include <string>

#include "phx/printing/PrnPrintout.h"

class PhxItemInfo;
class PhxPane;

constexpr const char* kHdiPrinter = "Halvoware/Home-PD";

// The service's printer as a DEVNAMES block; raises 12825 when it is not installed.
HGLOBAL HdiDevNames();

struct ServicePrintSettings {
  int paperWidth = 910, paperHeight = 1290;  // portrait, 0.1 mm
  int flags = 0, dateFormat = 0;
};
ServicePrintSettings ReadServicePrintSettings();
void WriteServicePrintSettings(const ServicePrintSettings& settings);

class HdiPhotoPrintout : public PrnPrintout {
 public:
  HdiPhotoPrintout(PhxItemInfo* entry, PrnDevInfo& device);

  void DrawPage(TDC& dc, int page) override;
  int CountPages() override { return 1; }
  bool RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) override;
  UINT AbortDialogId() const override { return 18450; }
  ABORTPROC AbortProc() const override;
  bool FollowsDefaultPrinter() const override { return false; }

  // The service's print area (0.1 mm) for the page's paper; false when no row matches.
  bool PrintArea(int& width, int& height) const;
  uint32_t PackedDate() const;
  PhxItemInfo* Entry() const { return entry_; }

  int flags = 0, dateFormat = 0;

 private:
  PhxItemInfo* entry_;
};

// Exactly one marked photo, reachable: its order goes to the service's printer.
void PrintServiceCommand(TWindow* main, PhxPane* pane);
