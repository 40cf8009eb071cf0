#pragma once
// What every print path (the circuit, the front panel, the instrument windows, the recorders,
// the components list) does alike: it prints only on an installed printer that can print, and
// says in the user's language when it cannot.
#include <QString>
#include <cstdint>
#include <functional>

class QPainter;
class QPrinter;
class TCanvas;

// True when a printer is installed; otherwise the user is told so.
bool PrinterInstalled();

// Begins the document named `title` on the printer as it is set up; false when the printer
// cannot print, which the user is told.
bool BeginPrinting(QPainter& painter, QPrinter& printer, const QString& title);

// Prints one page named `title` on the printer as it is set up: `draw` paints the printable
// area of pageWidth x pageHeight device pixels. False when the printer cannot print, which has
// been reported.
bool PrintPage(QPrinter& printer, const QString& title,
               const std::function<void(TCanvas& canvas, int32_t pageWidth,
                                        int32_t pageHeight)>& draw);
