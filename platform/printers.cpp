/*
 * Resolves stored printer indexes against a printer list whose source can be swapped, so tests can
 * supply their own names.
 */
#include "platform/printers.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <utility>

namespace {
TPrinterListHook& PrinterListHook() {
  static TPrinterListHook hook;
  return hook;
}
}  // namespace

QStringList InstalledPrinters() {
  const TPrinterListHook& hook = PrinterListHook();
  // An empty hook falls back to the system's printer names.
  return hook ? hook() : QPrinterInfo::availablePrinterNames();
}

TPrinterListHook SetPrinterListHook(TPrinterListHook hook) {
  return std::exchange(PrinterListHook(), std::move(hook));
}

void SelectListedPrinter(QPrinter& printer, int32_t index, int32_t orientation) {
  const QStringList names = InstalledPrinters();
  // An index outside the list leaves the printer's name unchanged.
  if (index >= 0 && index < names.size()) printer.setPrinterName(names[index]);
  printer.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}
