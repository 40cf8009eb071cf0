#pragma once
// The print layout shared by the instrument windows (oscilloscope, logic analyser, pen
// plotter): the settings kept between print runs, the print preview flow over TPreviewDlg,
// direct printing and the page scaling that makes one unit one screen pixel of the instrument.
//
// Zoom always follows ZoomPosition (10^((100 - position) / 100)): the preview and a direct print
// without a preview use the same rule, so an instrument prints at the size its preview showed.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/basic_types.h"

class QPrinter;
class QWidget;
class TCanvas;
class TPreviewDlg;
class TReader;
class TWriter;

struct TPrintSettings {
  QString Headline;
  QStringList Comments;
  double Zoom = 1.0;
  int32_t ZoomPosition = 100;  // 0..200
  bool BlackWhite = false;
  bool Centred = false;
  bool Background = false;
  int32_t PrinterIndex = 0;  // at or past the installed printers (or negative): the default
  int32_t Orientation = 0;   // 0 portrait, 1 landscape
  TPoint PageOrigin{};       // drawing position on the printed page, logical units
  TPoint PaperOffset{};      // page position in the preview's paper area, preview pixels

  static double ZoomOf(int32_t position);
  void SetZoomPosition(int32_t position);
  friend bool operator==(const TPrintSettings&, const TPrintSettings&) = default;
};

// The print settings as the instrument records store them.
void WritePrintSettings(TWriter& writer, const TPrintSettings& s);
TPrintSettings ReadPrintSettings(TReader& reader);

// An instrument that prints through the shared layout. The instrument draws its page in its
// own screen pixels; the layout scales and places it.
class TInstrumentPrint {
 public:
  virtual ~TInstrumentPrint() = default;

  TPrintSettings PrintSettings;

  // The preview; closing it with its print button prints at once.
  void PrintPreview();
  // Prints on the chosen printer; without any printer a message says so and nothing prints.
  void PrintNow();
  // Prints one page on the printer as it is set up (a PDF file in tests); false when the
  // printer cannot start a document, which has been reported.
  bool PrintOn(QPrinter& printer);

  // The preview dialog's three handlers.
  void PreviewPaint(TPreviewDlg* sender, TCanvas& canvas);
  void PreviewTextChanged(TPreviewDlg* sender);
  void PreviewZoomChanged(TPreviewDlg* sender);

  // Scale and mapping of a printer page of pageWidth x pageHeight device pixels; returns r.
  double MapPrinterPage(TCanvas& canvas, int32_t pageWidth, int32_t pageHeight) const;
  // Scale and mapping of the preview's paint area; with centred the drawing is put in the
  // middle and PaperOffset follows. PageOrigin takes the position for the next print.
  double MapPreviewPage(TCanvas& canvas, int32_t previewWidth, int32_t previewHeight,
                        bool centred);

 protected:
  virtual QWidget* PrintOwner() = 0;
  virtual QString DocumentTitle() const = 0;
  virtual TPoint ReferenceSize() const = 0;  // R
  virtual TPoint DrawingSize() const = 0;    // D
  // The pen plotter has no black-and-white and background options.
  virtual bool PageOptionsEnabled() const { return true; }
  // Draws the page, after the mapping, in the instrument's screen pixels.
  virtual void PaintPage(TCanvas& canvas, bool blackWhite, bool background) = 0;

 private:
  void SelectPrinter(QPrinter& printer) const;
};
