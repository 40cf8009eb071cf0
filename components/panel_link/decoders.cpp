/*
 * Implements both decoders on a shared base. The base names the outputs from a per-class name
 * table, paints the body caption and packs the four inputs into a value from 0 to 15. The BCD
 * decoder drives one of ten outputs high. The seven-segment decoder looks up a segment mask and
 * rewrites its outputs only when the input value changes. Output numbering runs opposite to name
 * and bit order, so both map index i to output n-1-i.
 */
#include "components/panel_link/decoders.h"

#include "core/class_registry.h"
#include "platform/colors.h"

namespace {

const TLibraryInfo kBcdInfo{.Caption = {"BCD-Dekoder", "BCD Decoder", "Décodeur BCD"},
                            .Prefix = {"BCD", "BCD", "BCD"},
                            .InputCount = 4,
                            .InputNames = {"B0", "B1", "B2", "B3"},
                            .OutputCount = 10,
                            .HelpContext = 18350};
const TLibraryInfo kSeg7Info{
    .Caption = {"7-Segment-\rDekoder", "7-Segment\rDecoder", "Décodeur\r7 segments"},
    .Prefix = {"7SDEC", "7SDEC", "7SDEC"},
    .InputCount = 4,
    .InputNames = {"S0", "S1", "S2", "S3"},
    .OutputCount = 7,
    .HelpContext = 18355};
const TText3 kBcdBody{"BCD-Dekoder", "BCD Decoder", "Décodeur BCD"};
const TText3 kSeg7Body{"Seg7-Dekoder", "Seg7-Decoder", "Décodeur 7 seg."};
const char* const kBcdNames[] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9"};
const char* const kSegNames[] = {"a", "b", "c", "d", "e", "f", "g"};

// Segments a..g (bit 0 = a) of the values 0..9; 10..15 light nothing.
constexpr uint8_t kSegments[16] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                   0x7F, 0x6F, 0,    0,    0,    0,    0,    0};

}  // namespace

void TBTDecoder::NameOutputPins() {
  const int32_t n = Outputs.Count();
  // With n = 10, output 0 is named "D9" and output 9 is named "D0".
  for (int32_t i = 0; i < n; ++i) Outputs[i].SetName(QString::fromLatin1(FNames[n - 1 - i]));
}

void TBTDecoder::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawBodyText(canvas, FBodyText.Text(), clBlack);
}

void TBTDecoder::SimStart() {
  TBTLibrary::SimStart();
  for (int32_t i = 0; i < OutputCount; ++i) SetDigitalOutput(i, true);
}

int32_t TBTDecoder::InputValue() const {
  enum : int32_t { In0, In1, In2, In3 };
  // B0 is bit 0 and B3 is bit 3, so B0 and B3 high give 9.
  return int32_t(GetDigitalInput(In0)) | int32_t(GetDigitalInput(In1)) << 1 |
         int32_t(GetDigitalInput(In2)) << 2 | int32_t(GetDigitalInput(In3)) << 3;
}

TBTBCDDekoder::TBTBCDDekoder() : TBTDecoder(kBcdInfo, kBcdBody, kBcdNames) {}

void TBTBCDDekoder::Step() {
  const int32_t v = InputValue();
  // For v = 3, only output 6 ("D3") goes high. For values from 10 to 15 no i matches, so all ten
  // outputs are low.
  for (int32_t i = 0; i < 10; ++i) SetDigitalOutput(9 - i, v == i);
}

TBTSeg7Decoder::TBTSeg7Decoder() : TBTDecoder(kSeg7Info, kSeg7Body, kSegNames) {}

void TBTSeg7Decoder::SimStart() {
  TBTDecoder::SimStart();
  // -1 never equals a value from 0 to 15, so the first Step writes all seven outputs, replacing
  // the all-high state set by the base SimStart.
  FLast = -1;
}

void TBTSeg7Decoder::Step() {
  const int32_t v = InputValue();
  if (v == FLast) return;
  // v is always from 0 to 15, because InputValue packs only four bits, so the 16-entry table is
  // never overrun. Output 6-s carries bit s, which is the output named after segment s.
  for (int32_t s = 0; s < 7; ++s) SetDigitalOutput(6 - s, (kSegments[v] >> s) & 1);
  FLast = v;
}

void RegisterDecoderClasses() {
  KAL_REGISTER_BAUTEIL(TBTBCDDekoder);
  KAL_REGISTER_BAUTEIL(TBTSeg7Decoder);
}
