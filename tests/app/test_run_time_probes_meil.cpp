// The probes of the Meilhaus cards (their fake libraries in the program folder), for the tables
// over every device class during a run. Every card of a kind goes through one library, so each
// class runs two cards, 0 and 1, and the first one is changed. And the probes of the Phidgets
// devices other than the interface kit.
#include <functional>
#include <memory>
#include <optional>

#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "drivers/usb_daq/phidgets.h"
#include "io/hardware_component.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"

namespace {

// The card the first device is moved to during the run.
constexpr int kMeilMovedCard = 2;

// A class of card: the library call whose answer the probe scripts as the reading and the pin
// that shows it, the call that writes the pin the circuit drives and the argument holding the
// value written, and the row that moves the card.
struct TMeilCard {
  const char* Class;
  const char* File;
  void (*Release)();
  const char* ReadCall;  // nullptr: the class reads nothing
  const char* ReadPin;
  const char* WriteCall;  // nullptr: the class writes nothing
  const char* WritePin;
  int ValueArg;
  const char* Row;
  int32_t RowValue;
  // The call that reads a card's own output word before it writes only what differs (the card
  // then holds 0 until written); nullptr: the first exchange of a run writes.
  const char* HeldCall = nullptr;
};

const TMeilCard kMeilCards[] = {
    {"TME8100", "libME8100.so", meilhaus::UnloadME8100, nullptr, nullptr, "me8100DOSetWord", "A0",
     2, "Karte", kMeilMovedCard},
    {"TME1000", "libME1000.so", [] { meilhaus::ME1000Library().Unload(); }, nullptr, nullptr,
     "me1000DOSetLong", "A0", 2, "Karte", kMeilMovedCard},
    {"TME1400", "libME1400.so", meilhaus::UnloadME1400, nullptr, nullptr, "me1400DOSetByte", "A0",
     2, "Karte", kMeilMovedCard},
    {"TME94", "libME9x_32.so", meilhaus::UnloadME9x, "me94DIGetByte", "A0", nullptr, nullptr, 0,
     "Karte", kMeilMovedCard},
    {"TME95", "libME9x_32.so", meilhaus::UnloadME9x, nullptr, nullptr, "me95DOSetByte", "A0", 2,
     "Karte", kMeilMovedCard},
    {"TME96", "libME9x_32.so", meilhaus::UnloadME9x, "me96DIGetByte", "B0", "me96DOSetByte", "A0",
     2, "Karte", kMeilMovedCard},
    {"TME630", "libME630.so", meilhaus::UnloadME630, "_me630DIGetTTLByte", "A0",
     "_me630DOSetRelayWord", "REL0", 1, "Board number", kMeilMovedCard, "_me630DIGetRelayWord"},
};

// Two cards of a digital class, 0 and 1, the first one moved to card 2 during the run: the
// first line of a port it reads and of one it writes.
TRunTimeProbe MeilDigitalProbe(TDeviceTableFixture& table, const TMeilCard& card) {
  TFakeControl& fake = table.FakeLibrary(QString::fromLatin1(card.File), card.Release);
  fake.Poke("Fake_ResetBoards");
  const QString cls = QString::fromLatin1(card.Class);
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k);
    device.PropagateBaseAddress();
  };
  if (card.ReadCall) {
    p.Reading = ProbedPinIndex(cls, QString::fromLatin1(card.ReadPin), false);
    // The library answers every card alike.
    p.Give = [&fake, &card](int, int n) { fake.Script(card.ReadCall, n % 2); };
    p.Expected = ProbeLevel;
  }
  if (card.WriteCall) {
    p.Written = ProbedPinIndex(cls, QString::fromLatin1(card.WritePin), true);
    p.Drive = ProbeLevel;
    p.Received = [&fake, &card](int k) -> std::optional<Extended> {
      // The card device k now writes to: the moved one once it was spoken to.
      const QList<int> moved{kMeilMovedCard};
      const bool movedUsed =
          k == 0 && (LastFakeCall(fake, QString::fromLatin1(card.WriteCall), moved) ||
                     (card.HeldCall && LastFakeCall(fake, QString::fromLatin1(card.HeldCall), moved)));
      const int used = movedUsed ? kMeilMovedCard : k;
      // A write names its port before the value; the probed pin is on port A (0).
      const auto portA = [&card](const QStringList& args) {
        return card.ValueArg < 2 || args.value(1) == QStringLiteral("0");
      };
      if (const auto args = LastFakeCall(fake, QString::fromLatin1(card.WriteCall), {used}, portA))
        return ProbeLevel(int(args->value(card.ValueArg).toLongLong() & 1));
      if (card.HeldCall && LastFakeCall(fake, QString::fromLatin1(card.HeldCall), {used}))
        return Extended(0);
      return std::nullopt;
    };
  }
  p.Row = QString::fromLatin1(card.Row);
  p.RowValue = card.RowValue;
  p.InEffect = [&fake, &card](int k) {
    const QList<int> moved{kMeilMovedCard};
    return k == 0 &&
           ((card.ReadCall && LastFakeCall(fake, QString::fromLatin1(card.ReadCall), moved)) ||
            (card.WriteCall && LastFakeCall(fake, QString::fromLatin1(card.WriteCall), moved)));
  };
  return p;
}

// Two ME-4600 cards, 0 and 1, the first one moved to card 2 during the run: analog input AD0
// (the library's volts scripted) and analog output DA0 (its digit, 10 V full scale).
TRunTimeProbe MeilAnalogProbe(TDeviceTableFixture& table) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libME4000.so"), meilhaus::UnloadME4000);
  fake.Poke("Fake_ResetBoards");
  const QString cls = QStringLiteral("TME4600");
  const auto volts = [](int n) { return Extended(0.25 * (n % 32) - 4); };
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k);
    device.PropagateBaseAddress();
  };
  p.Tolerance = 0.001;
  p.Reading = ProbedPinIndex(cls, QStringLiteral("AD0"), false);
  p.Give = [&fake, volts](int, int n) {
    fake.ScriptDouble("me4000AIDigitToVolt", double(volts(n)));
  };
  p.Expected = volts;
  p.Written = ProbedPinIndex(cls, QStringLiteral("DA0"), true);
  p.Drive = volts;
  p.Received = [&fake](int k) -> std::optional<Extended> {
    const auto channel0 = [](const QStringList& args) { return args.value(1) == QStringLiteral("0"); };
    const QString write = QStringLiteral("me4000AOSingle");
    const int used =
        k == 0 && LastFakeCall(fake, write, {kMeilMovedCard}, channel0) ? kMeilMovedCard : k;
    const auto args = LastFakeCall(fake, write, {used}, channel0);
    if (!args) return std::nullopt;
    return Extended(args->value(5).toDouble() / 32767 * 10);
  };
  p.Row = QStringLiteral("Karte");
  p.RowValue = kMeilMovedCard;
  p.InEffect = [&fake](int k) {
    return k == 0 && LastFakeCall(fake, QStringLiteral("me4000AISingle"), {kMeilMovedCard}) &&
           LastFakeCall(fake, QStringLiteral("me4000AOSingle"), {kMeilMovedCard});
  };
  return p;
}

// Two 8254 counters of ME-1400 cards 0 and 1, counter 0, the first one moved to counter 3 during
// the run: the count read, and the start value loaded at each falling edge of "|LD".
TRunTimeProbe MeilCounterProbe(TDeviceTableFixture& table) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libME1400.so"), meilhaus::UnloadME1400);
  fake.Poke("Fake_ResetBoards");
  constexpr int kMovedCounter = 3;
  const QString cls = QStringLiteral("TME8254");
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k);
    device.PropagateBaseAddress();
  };
  p.Reading = ProbedPinIndex(cls, QStringLiteral("Z"), false);
  // The library answers every counter alike.
  p.Give = [&fake](int, int n) { fake.Script("me1400CntRead", 1000 + n); };
  p.Expected = [](int n) { return Extended(1000 + n); };
  p.Clock = ProbedPinIndex(cls, QStringLiteral("|LD"), true);
  p.Written = ProbedPinIndex(cls, QStringLiteral("I"), true);
  p.Drive = [](int n) { return Extended(200 + n); };
  p.Received = [&fake](int k) -> std::optional<Extended> {
    const auto args = LastFakeCall(fake, QStringLiteral("me1400CntWrite"), {k});
    if (!args) return std::nullopt;
    return Extended(args->value(3).toInt());
  };
  p.Row = QStringLiteral("Zähler");
  p.RowValue = kMovedCounter;
  p.InEffect = [&fake](int k) {
    const auto moved = [](const QStringList& args) {
      return args.value(1) == QString::number(kMovedCounter);
    };
    return k == 0 && LastFakeCall(fake, QStringLiteral("me1400CntRead"), {0}, moved) &&
           LastFakeCall(fake, QStringLiteral("me1400CntWrite"), {0}, moved);
  };
  return p;
}


// A Phidgets device other than the interface kit: its open call, the call whose answer shows on
// its first sensor pin (nullptr: it sets no pin) and whether that answer is a double, and the
// call that writes its first motor (nullptr: it writes nothing).
struct TMeilPhidget {
  const char* Class;
  const char* OpenCall;
  const char* ReadCall;
  const char* ReadPin;
  bool ReadDouble;
  const char* WriteCall;
  const char* WritePin;
};

const TMeilPhidget kMeilPhidgets[] = {
    {"TPhidgets_ACCEL", "CPhidgetAccelerometer_open", "CPhidgetAccelerometer_getAcceleration",
     "S0", true, nullptr, nullptr},
    {"TPhidgets_TEMP", "CPhidgetTemperatureSensor_open", "CPhidgetTemperatureSensor_getTemperature",
     "S0", true, nullptr, nullptr},
    {"TPhidgets_Encoder", "CPhidgetEncoder_open", "CPhidgetEncoder_getEncoderPosition", "S0", false,
     nullptr, nullptr},
    {"TPhidgets_Servo", "CPhidgetServo_open", "CPhidgetServo_getMotorPosition", "P0", true,
     "CPhidgetServo_setMotorPosition", "M0"},
    {"TPhidgets_RFID", "CPhidgetRFID_open", nullptr, nullptr, false, nullptr, nullptr},
};

// A Phidgets device opened by serial number 1000, moved to 1234 during the run: its first
// sensor and its first motor.
TRunTimeProbe MeilPhidgetProbe(TDeviceTableFixture& table, const TMeilPhidget& device) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libphidget20.so"),
                                         [] { PhidgetLibrary().Unload(); });
  const QString cls = QString::fromLatin1(device.Class);
  TRunTimeProbe p;
  p.Place = [](TIOInterface& placed, int) {
    placed.BaseAddress = 1000;
    placed.PropagateBaseAddress();
  };
  if (device.ReadCall) {
    p.Reading = ProbedPinIndex(cls, QString::fromLatin1(device.ReadPin), false);
    p.Give = [&fake, &device](int, int n) {
      if (device.ReadDouble) fake.ScriptDouble(device.ReadCall, 0.5 * n);
      else fake.Script(device.ReadCall, n);
    };
    p.Expected = [&device](int n) { return Extended(device.ReadDouble ? 0.5 * n : n); };
  }
  if (device.WriteCall) {
    p.Written = ProbedPinIndex(cls, QString::fromLatin1(device.WritePin), true);
    p.Drive = [](int n) { return Extended(10 + n); };
    p.Received = [&fake, &device](int) -> std::optional<Extended> {
      const auto args = LastFakeCall(fake, QString::fromLatin1(device.WriteCall), {}, [](const QStringList& a) {
        return a.value(1) == QStringLiteral("0");
      });
      if (!args) return std::nullopt;
      return Extended(args->value(2).toDouble());
    };
  }
  p.Row = QStringLiteral("Seriennummer");
  p.RowText = QStringLiteral("1234");
  p.InEffect = [&fake, &device](int) {
    const auto opened = LastFakeCall(fake, QString::fromLatin1(device.OpenCall), {});
    return opened && opened->value(1) == QStringLiteral("1234");
  };
  return p;
}

}  // namespace

void AddMeilProbes(TProbeMakers& makers) {
  for (const TMeilCard& card : kMeilCards)
    makers[QString::fromLatin1(card.Class)] = [&card](TDeviceTableFixture& table) {
      return MeilDigitalProbe(table, card);
    };
  makers[QStringLiteral("TME4600")] = MeilAnalogProbe;
  makers[QStringLiteral("TME8254")] = MeilCounterProbe;
  for (const TMeilPhidget& device : kMeilPhidgets)
    makers[QString::fromLatin1(device.Class)] = [&device](TDeviceTableFixture& table) {
      return MeilPhidgetProbe(table, device);
    };
}
