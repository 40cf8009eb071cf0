/*
 * Checks for and runs a print job. PrinterInstalled asks whether any printer is installed.
 * BeginPrinting names the document and opens a painter on the printer. PrintPage uses
 * BeginPrinting, then hands the drawing callback one page sized to the printer's paintable area in
 * device pixels. Each failure shows an error box in the user's language and returns false.
 */
#include "core/printing.h"

#include <QPainter>
#include <QPrinter>

#include "core/globals.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/printers.h"

bool PrinterInstalled() {
  if (!InstalledPrinters().isEmpty()) return true;
  MessageBox(Lang3("Es ist kein Drucker installiert.", "No printer is installed.",
                   "Aucune imprimante n'est installée."),
             QString(), TMsgType::Error, TMsgButtons::OK);
  return false;
}

bool BeginPrinting(QPainter& painter, QPrinter& printer, const QString& title) {
  printer.setDocName(title);
  if (painter.begin(&printer)) return true;
  MessageBox(Lang3("Der Drucker kann nicht drucken.", "The printer cannot print.",
                   "L'imprimante ne peut pas imprimer."),
             QString(), TMsgType::Error, TMsgButtons::OK);
  return false;
}

bool PrintPage(QPrinter& printer, const QString& title,
               const std::function<void(TCanvas& canvas, int32_t pageWidth,
                                        int32_t pageHeight)>& draw) {
  QPainter painter;
  if (!BeginPrinting(painter, printer, title)) return false;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  {
    // The canvas lives in its own block so that it is destroyed before painter.end() finishes the
    // page and closes the document.
    TCanvas canvas(&painter);
    draw(canvas, page.width(), page.height());
  }
  painter.end();
  return true;
}
