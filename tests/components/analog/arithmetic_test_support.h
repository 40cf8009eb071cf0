#pragma once
// Shared by the tests of the arithmetic, math function, converter and analog multiplexer
// components: class registration on top of the digital components' fixtures (dialog driving,
// record bytes, configparser look-ups), and the raw bytes of an 80-bit value.
#include <QByteArray>
#include <cstring>

#include "components/analog/analog_multiplexers.h"
#include "components/analog/arithmetic.h"
#include "components/analog/converters.h"
#include "components/analog/math_functions.h"
#include "tests/components/logic/logic_fixtures.h"

inline void RegisterAnalogTestClasses() {
  RegisterAnalogArithmeticClasses();
  RegisterMathFunctionClasses();
  RegisterConverterClasses();
  RegisterAnalogMultiplexerClasses();
}

using AnalogTest = TWithClasses<LogicTest, RegisterAnalogTestClasses>;
using AnalogDialogTest = TWithClasses<LogicDialogTest, RegisterAnalogTestClasses>;

// The ten bytes of an 80-bit value as a record stores them raw.
inline QByteArray RawExtended(Extended x) {
  char bytes[10];
  std::memcpy(bytes, &x, 10);
  return QByteArray(bytes, 10);
}
