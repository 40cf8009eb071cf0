/*
 * Links three front-panel list elements to circuit pins: the ASCII keyboard, the set list and the
 * hex selection list. Each component reads its element on every simulation step and writes the
 * element's state to its outputs. The selection list also sizes its digital outputs to fit the
 * number of entries. When the entries change during a run, that resize is put off until the run
 * stops.
 */
#include "components/panel_link/lists.h"

#include <algorithm>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

const TLibraryInfo kTastatur{.Caption = {"ASCII\rEingabe", "ASCII\rInput", "Entrée\rASCII"},
                             .Prefix = {"KB", "KB", "KB"},
                             .InputCount = 1,
                             .InputNames = {"/CLR"},
                             .OutputCount = 9,
                             .HelpContext = 18130,
                             .FrontClass = "TTastatur"};
const TLibraryInfo kSetliste{.Caption = {"Setliste", "Set list", "Liste de réglages"},
                             .Prefix = {"SL", "SL", "SL"},
                             .OutputCount = 2,
                             .OutputNames = {"$", "i"},
                             .HelpContext = 18140,
                             .Editable = false,
                             .FrontClass = "TSetliste"};
const TLibraryInfo kAuswahlliste{
    .Caption = {"Auswahlliste\rhexadezimal", "HEX selection", "Sélection HEX"},
    .Prefix = {"LI", "LI", "LI"},
    .OutputCount = 5,
    .OutputNames = {"$"},
    .HelpContext = 18125,
    .Editable = true,
    .FrontClass = "TAuswahlliste"};


}  // namespace

// ---- TBTTastatur ----

TBTTastatur::TBTTastatur() : TBTFrontOf(kTastatur) {}

void TBTTastatur::NameOutputPins() {
  // "CLK", then "D7" .. "D0".
  for (int32_t k = 0; k < Outputs.Count(); ++k)
    Outputs[k].SetName(k == 0 ? QStringLiteral("CLK") : QStringLiteral("D%1").arg(8 - k));
}

// Counting "/CLR" as high before the first step means an input held low at the start already
// clears the field.
void TBTTastatur::SimStart() { FClearLevel = true; }

void TBTTastatur::Step() {
  if (!FElement) return;
  const uint8_t code = FElement->GetZeichen();
  enum : int32_t { InNotClear };
  enum : int32_t { OutClock, OutD7 };  // then D6 .. D0
  // Bit 0 of the code goes to output 8 (D0) and bit 7 to output 1 (D7), matching the pin names;
  // for the code 0x41, D6 and D0 are high.
  for (int32_t bit = 0; bit < 8; ++bit) SetDigitalOutput(OutD7 + 7 - bit, (code >> bit) & 1);
  SetDigitalOutput(OutClock, FElement->IsTasteGedrueckt());
  const bool level = GetDigitalInput(InNotClear);
  // The field is cleared only on a falling edge of "/CLR", so holding it low clears once, not
  // every cycle.
  if (!level && FClearLevel) FElement->Clear();
  FClearLevel = level;
}

void TBTTastatur::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  DrawBodyWord(canvas, CentreX(), CentreY(), QStringLiteral("ASCII"), 32, clGray, fsBold);
}

// ---- TBTSetliste ----

TBTSetliste::TBTSetliste() : TBTFrontOf(kSetliste) {}

void TBTSetliste::PrepareRun() {
  TBTFrontOf::PrepareRun();
  // The file list is reloaded before each run, so the list offers the settings files that exist at
  // that point.
  if (FElement) FElement->RefreshFileList();
}

void TBTSetliste::Step() {
  if (!FElement) {
    // Without an element the index reads -1 and the text output is left untouched.
    SetAnalogOutput(OutIndex, -1);
    return;
  }
  SetAnalogOutput(OutIndex, FElement->GetItemIndex());
  SetOutputString(OutText, FElement->GetItemText());
}

void TBTSetliste::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  DrawBodyWord(canvas, CentreX(), CentreY(), QStringLiteral("SET"), 32, clGray, fsBold);
}

// ---- TBTAuswahlliste ----

TBTAuswahlliste::TBTAuswahlliste() : TBTFrontOf(kAuswahlliste) {}

void TBTAuswahlliste::NameOutputPins() {
  if (Outputs.Count() == 0) return;
  Outputs[OutText].SetName(QStringLiteral("$"));
  // Two outputs means analog mode: output 1 carries the index as a number.
  if (Outputs.Count() == 2) {
    Outputs[OutIndex].SetName(QStringLiteral("Z"));
    return;
  }
  const int32_t n = Outputs.Count();
  // Output 1 is the top bit and the last output is D0; with five outputs the names run D3, D2, D1,
  // D0.
  for (int32_t k = 1; k < n; ++k) Outputs[k].SetName(QStringLiteral("D%1").arg(n - 1 - k));
}

void TBTAuswahlliste::SetUpElement(TAuswahlliste& element) {
  // Any change to the entries re-sizes the outputs, so the data bits keep covering every index.
  element.OnItemsChanged = [this](TAuswahlliste*) { AdjustOutputCount(); };
}

void TBTAuswahlliste::AdjustOutputCount() {
  if (AnalogMode() || !FElement) return;
  // Pins cannot change while a run is active, so only a flag is set here; SimStop does the resize
  // later.
  if (SimRunning) {
    FAdjustPending = true;
    return;
  }
  // The count starts at three outputs (text plus two bits) and grows until 2^(n-1) indices cover
  // the entries, up to 32 outputs. With four entries it stays at 3 outputs; with five it becomes 4
  // outputs (3 bits).
  int32_t n = 3;
  const int64_t entries = FElement->GetItemCount();
  while (n < 32 && entries > (int64_t(1) << (n - 1))) ++n;
  SetOutputCount(n);
}

void TBTAuswahlliste::SimStart() {
  TBTFrontOf::SimStart();
  // Setting this to -1, which no index can equal, makes the first step always write the outputs.
  FWritten = -1;
  if (!FElement) return;
  FElement->SetDropDownCount(FElement->GetItemCount());
  SetOutputString(OutText, FElement->GetText());
}

void TBTAuswahlliste::SimStop() {
  TBTFrontOf::SimStop();
  if (!FAdjustPending || SimRunning) return;
  // The flag is cleared before the call, so that a resize finished outside a run is not repeated.
  FAdjustPending = false;
  AdjustOutputCount();
}

void TBTAuswahlliste::Step() {
  if (!FElement) return;
  // An empty list has no index; the outputs then show the first one.
  const int32_t k = std::max(FElement->GetIndex(), 0);
  // Outputs are written only when the chosen index changes.
  if (k == FWritten) return;
  SetOutputString(OutText, FElement->GetText());
  if (AnalogMode()) {
    SetAnalogOutput(OutIndex, k);
  } else {
    const int32_t n = OutputCount;
    // Bit c-1 goes to output n-c, so D0 gets bit 0; with four outputs, index 5 sets D2 and D0 and
    // clears D1.
    for (int32_t c = 1; c < n; ++c) SetDigitalOutput(n - c, (k >> (c - 1)) & 1);
  }
  FWritten = k;
}

void TBTAuswahlliste::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  DrawBodyWord(canvas, CentreX(), CentreY(), QStringLiteral("HEX"), 32, clGray);
}

int32_t TBTAuswahlliste::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  int32_t mode = AnalogMode() ? 1 : 0;
  props.AddComboProp(Translate(QStringLiteral("Ausgang")), mode, 120,
                     {Translate(QStringLiteral("Digital")), Translate(QStringLiteral("Analog"))});
  const int32_t result = RunDialog(false);
  // The mode kept, the outputs stay as they are (a new list's five among them).
  if (result == 1 && (mode == 1) != AnalogMode()) {
    if (mode == 1) {
      SetOutputCount(2);
    } else {
      // Setting three outputs first ends analog mode, since AdjustOutputCount returns early in
      // that mode; it then grows the count to fit the entries.
      SetOutputCount(3);
      AdjustOutputCount();
    }
  }
  return result;
}

void RegisterListClasses() {
  KAL_REGISTER_BAUTEIL(TBTTastatur);
  KAL_REGISTER_BAUTEIL(TBTSetliste);
  KAL_REGISTER_BAUTEIL(TBTAuswahlliste);
}
