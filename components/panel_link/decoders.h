#pragma once
// Plain logic decoders: BCD to one of ten, and BCD to the seven segments a..g.
#include <cstdint>

#include "core/library_component.h"

class TBTDecoder : public TBTLibrary {
 public:
  void NameOutputPins() override;
  void Paint(TCanvas& canvas) override;
  // Every output high.
  void SimStart() override;

 protected:
  TBTDecoder(const TLibraryInfo& info, const TText3& bodyText, const char* const* names)
      : TBTLibrary(info), FBodyText(bodyText), FNames(names) {}
  // The value of the four inputs, bit 0 first.
  int32_t InputValue() const;

 private:
  const TText3& FBodyText;
  const char* const* FNames;  // output names, top output (the last one) first
};

class TBTBCDDekoder : public TBTDecoder {
 public:
  TBTBCDDekoder();
  void Step() override;
};

class TBTSeg7Decoder : public TBTDecoder {
 public:
  TBTSeg7Decoder();
  void SimStart() override;
  void Step() override;

 private:
  int32_t FLast = -1;
};

void RegisterDecoderClasses();
