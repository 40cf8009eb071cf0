#pragma once
// The HEX selector component: the digit of a THexInput element on four logic outputs ("D3"
// first, "D0" fourth) and as one hexadecimal character on the text output "$", written when
// the digit changes. The symbol shows the digit.
#include <QChar>

#include "components/panel_link/front_link.h"
#include "panel/inputs/entries.h"

class TBTHexInput : public TBTFrontOf<THexInput> {
 public:
  enum : int32_t { OutD3, OutD2, OutD1, OutD0, OutText };
  TBTHexInput();
  void Step() override;
  void Paint(TCanvas& canvas) override;
  // Repaints the body when the element's digit differs from the one last drawn.
  void DrawStateMarkers(TCanvas& canvas) override;

 protected:
  // Records of older programs carry the four bit outputs without the text output.
  bool PinCountsValid() const override {
    return InputCount == 0 && (OutputCount == 4 || OutputCount == 5);
  }

 private:
  QChar ShownDigit() const;

  int32_t FWritten = 0;  // kept over run starts: a digit 0 at the start writes nothing
  QChar FDrawn;
};

void RegisterHexSelectorClasses();
