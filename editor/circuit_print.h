#pragma once
// Printing the circuit of the current level through the shared preview: the size slider gives
// the print scale, the sheet keeps the print settings and saves them with the circuit.
#include "core/component.h"

// The print scale of a size-slider position: 10 ^ ((100 - position) / 100), so 100 prints at the
// size that fits the page, 0 ten times and 200 a tenth of it.
Extended PrintScaleFor(int32_t sliderPosition);
