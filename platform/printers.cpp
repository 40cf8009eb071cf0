#include "platform/printers.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

void SelectListedPrinter(QPrinter& printer, int32_t index, int32_t orientation) {
  const QStringList names = QPrinterInfo::availablePrinterNames();
  if (index >= 0 && index < names.size()) printer.setPrinterName(names[index]);
  printer.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}
