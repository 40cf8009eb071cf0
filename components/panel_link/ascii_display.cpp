/*
 * Implements the ASCII display component, a clocked 8-bit latch that feeds characters to its
 * linked element. Step checks "/CLR" first, then compares CLK with FClock to find edges. A rising
 * edge captures D0 to D7, and a falling edge appends the captured byte. SimStart clears the
 * element's text, the latch and the clock memory.
 */
#include "components/panel_link/ascii_display.h"

#include "core/class_registry.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

// These input indices follow the pin names: CLK and /CLR come right after the eight data inputs.
enum : int32_t { kClock = 8, kClear = 9 };

const TLibraryInfo kAsciiDisplay{
    .Caption = {"ASCII-Display", "ASCII display", "Afficheur ASCII"},
    .Prefix = {"ASCII", "ASCII", "ASCII"},
    .InputCount = 10,
    .HelpContext = 18090,
    .FrontClass = "TASCII_Display"};

}  // namespace

TBTASCII_Display::TBTASCII_Display() : TBTFrontOf(kAsciiDisplay) {}

void TBTASCII_Display::NameInputPins() {
  static const char* const kNames[] = {"D0", "D1", "D2", "D3", "D4",
                                       "D5", "D6", "D7", "CLK", "/CLR"};
  for (int32_t i = 0; i < Inputs.Count(); ++i)
    Inputs[i].SetName(i < 10 ? QString::fromLatin1(kNames[i]) : QString());
}

void TBTASCII_Display::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  const int32_t cx = CentreX(), cy = CentreY();
  DrawScreen(canvas, cx, cy, 50, 30, 2, LineColor(), clGray);
  DrawBodyWord(canvas, cx, cy, QStringLiteral("TXT"), 32, clSilver, fsBold);
}

void TBTASCII_Display::SimStart() {
  TBTFrontOf::SimStart();
  if (FElement) FElement->ClearText();
  FLatched = 0;
  FClock = false;
}

void TBTASCII_Display::Step() {
  const bool clock = GetDigitalInput(kClock);
  if (!GetDigitalInput(kClear)) {
    if (FElement) FElement->ClearText();
    FLatched = 0;
    // The clock is still tracked while clearing. Otherwise a CLK that changed during the clear
    // would count as an edge once /CLR goes high.
    FClock = clock;
    return;
  }
  if (clock == FClock) return;
  FClock = clock;
  if (clock) {
    uint8_t byte = 0;
    // D0 is bit 0. For example, D0 and D6 high latch 0x41 (65).
    for (int32_t bit = 0; bit < 8; ++bit) byte |= uint8_t(GetDigitalInput(bit)) << bit;
    FLatched = byte;
  } else if (FLatched != 0 && FElement) {
    FElement->AddChar(FLatched);
  }
}

void RegisterAsciiDisplayComponentClasses() {
  KAL_REGISTER_BAUTEIL(TBTASCII_Display);
}
