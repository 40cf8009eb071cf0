#pragma once
// Text and numbers, text and the operator: a number written in a number format, a text field
// on the front panel feeding a text output, and a front-panel display showing a text input.
#include <QString>
#include <cstdint>

#include "components/panel_link/front_link.h"
#include "components/text/text_base.h"
#include "core/number_format.h"
#include "core/stored_fields.h"

class TFP_Str_Edit;
class TNumDisplay;

class TBTStrFormat : public TBTStoredFields<TBTText, TBTStrFormat> {
 public:
  TBTStrFormat();
  int32_t EditProperties() override;

  TFormat Format;
  auto StoredFields() { return std::tuple(TOwnRecord{Format}); }

 protected:
  void Compute() override;
};

// The output changes only when the operator confirms the field, and at run start and stop.
class TBTStrEdit : public TBTFrontOf<TFP_Str_Edit> {
 public:
  TBTStrEdit();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override {}
};

// Writes the element only when the input text differs from what it shows.
class TBTStrDisplay : public TBTFrontOf<TNumDisplay> {
 public:
  TBTStrDisplay();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;
};

void RegisterStringPanelClasses();
