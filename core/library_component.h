#pragma once
// The base of the library components: a class is fixed by one constant record of texts, pins
// and flags, and the operations every library class shares work from that record.
#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "core/body_drawing.h"
#include "core/globals.h"
#include "platform/basic_types.h"

class TPropScrollbox;

// Pin names, top down for inputs, output 0 (lowest on the body) first for outputs.
using TPinNames = std::array<const char*, 6>;

// The fixed settings of one library class, written with designated fields (.Caption = ...).
// A nullptr pin name, and every pin past the named ones, stays unnamed.
struct TLibraryInfo {
  TText3 Caption{};
  TText3 Prefix{};  // picked by the language at construction and kept with the object
  int32_t InputCount = 0;
  TPinNames InputNames{};
  int32_t OutputCount = 0;
  TPinNames OutputNames{};
  int32_t HelpContext = 0;
  bool Editable = false;
  bool TimeDriven = false;
  // The text the body shows (DrawBodyText); none when the class draws a symbol instead.
  TText3 BodyText{};
  // The class of the front-panel element a front-linked component has created for it.
  const char* FrontClass = nullptr;
};

class TBTLibrary : public TGrundBT {
 public:
  // Pin counts, prefix, flags and help context from the info.
  void Create() override;
  QString GetTypeCaption() override;
  void NameInputPins() override;
  void NameOutputPins() override;
  // Refuses (EReadError) a record whose pin counts Step cannot work with: taking it would
  // leave the step reading pins that do not exist.
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  const TLibraryInfo& Info() const { return FInfo; }

  // Polyline in body-centre coordinates.
  void DrawLines(TCanvas& canvas, std::initializer_list<TPoint> points);
  // Text at (dx, dy) from the body centre in ARIAL of the given height, clear brush.
  void DrawText(TCanvas& canvas, int32_t height, int32_t dx, int32_t dy, const QString& text,
                TColor color);
  // The info's body text in the current language, when the class has one.
  void DrawInfoBodyText(TCanvas& canvas, TColor color);

 protected:
  explicit TBTLibrary(const TLibraryInfo& info) : FInfo(info) {}
  // The pin counts Step can work with; by default exactly those of the info.
  virtual bool PinCountsValid() const;
  // The section of the retained-state file: level path + "." + prefix + number.
  QString StateSection(const QString& levelPath) const;
  // The shared property dialog, titled and with this class's help; the caller adds its rows.
  TPropScrollbox& OpenDialog(const QString& title);
  // Adds the design rows (name, adjustable at run time) when designRows, runs the dialog and
  // returns its modal result.
  int32_t RunDialog(bool designRows);
  // Red while selected, else the draw colour.
  TColor LineColor() const;
  int32_t CentreX() const { return BodyRect.Left + BodyRect.Width() / 2; }
  int32_t CentreY() const { return BodyRect.Top + BodyRect.Height() / 2; }

 private:
  const TLibraryInfo& FInfo;
};
