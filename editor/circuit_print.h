#pragma once
// Printing the circuit of the current level through the shared preview: the size slider gives
// the print scale, the sheet keeps the print settings and saves them with the circuit.
#include <QSize>
#include <cstdint>

#include "core/component.h"

class QPrinter;
class TCanvas;
struct TOpenProject;

// The print scale of a size-slider position: 10 ^ ((100 - position) / 100), so 100 prints at the
// size that fits the page, 0 ten times and 200 a tenth of it.
Extended PrintScaleFor(int32_t sliderPosition);

// The File menu's print command and the drawing it prints and previews.
class TCircuitPrint {
 public:
  // The project whose current sheet is printed.
  explicit TCircuitPrint(const TOpenProject& project) : FProject(project) {}

  void Drucken1Click();
  // Draws the current sheet into the area: on the printer at the stored origin, or into the
  // preview box at the preview's image position (centred when asked), which is stored.
  void PrintCircuit(TCanvas& canvas, QSize area, TPoint* previewOffset, bool centred,
                    bool blackWhite);
  void PrintCircuitOn(QPrinter& printer);
  void PreviewZoomChange(int32_t position);

 private:
  const TOpenProject& FProject;
};
