#pragma once
// Printers as projects and elements store them: an index into the system's printer list.
#include <QStringList>
#include <cstdint>
#include <functional>

class QPrinter;

// The names of the installed printers, in the order the stored indexes count them.
QStringList InstalledPrinters();
// Lists the printers `hook` names in place of the system's (an empty function lists the
// system's again); returns the previous one. Tests install a printer that cannot print.
using TPrinterListHook = std::function<QStringList()>;
TPrinterListHook SetPrinterListHook(TPrinterListHook hook);

// The printer the stored index names (the system's default when the index is not in the list),
// in the stored orientation (1 landscape, else portrait).
void SelectListedPrinter(QPrinter& printer, int32_t index, int32_t orientation);
