// The probes of the Meilhaus cards (their fake libraries in the program folder), for the tables
// over every device class during a run. Every card of a kind goes through one library, so each
// class runs two cards, 0 and 1, and the first one is changed. And the probes of the Phidgets
// devices.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "drivers/usb_daq/meilhaus/me8254.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "drivers/usb_daq/phidgets.h"
#include "io/hardware_component.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"

namespace {

// The card the first device is moved to during the run, and every card the devices are given.
constexpr int kMeilMovedCard = 2;
const QList<int> kMeilCardsGiven{0, 1, kMeilMovedCard};

// A class of card: the library call whose answer the probe scripts as the reading and the stem
// of the lines 0 to 2 that show it, the call that writes the pin the circuit drives and the
// argument holding the value written, and the row that moves the card.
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
    {"TME94", "libME9x_32.so", meilhaus::UnloadME9x, "me94DIGetByte", "A", nullptr, nullptr, 0,
     "Karte", kMeilMovedCard},
    {"TME95", "libME9x_32.so", meilhaus::UnloadME9x, nullptr, nullptr, "me95DOSetByte", "A0", 2,
     "Karte", kMeilMovedCard},
    {"TME96", "libME9x_32.so", meilhaus::UnloadME9x, "me96DIGetByte", "B", "me96DOSetByte", "A0",
     2, "Karte", kMeilMovedCard},
    {"TME630", "libME630.so", meilhaus::UnloadME630, "_me630DIGetTTLByte", "A",
     "_me630DOSetRelayWord", "REL0", 1, "Board number", kMeilMovedCard, "_me630DIGetRelayWord"},
};

// Two cards of a digital class, 0 and 1, the first one moved to card 2 during the run: the
// first line of a port it reads and of one it writes.
TRunTimeProbe MeilDigitalProbe(TDeviceTableFixture& table, const TMeilCard& card) {
  TFakeControl& fake = table.FakeLibrary(QString::fromLatin1(card.File), card.Release);
  fake.Poke("Fake_ResetBoards");
  const QString cls = QString::fromLatin1(card.Class);
  const auto at = [cls](int k) { return ProbedNumber(cls, k); };
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k);
    device.PropagateBaseAddress();
  };
  if (card.ReadCall) {
    p.ReadingBits = ProbedBitPins(cls, QString::fromLatin1(card.ReadPin), 0);
    // The reading on the card the device has, a decoy on the card left.
    p.Give = [&fake, &card, at](int k, int n) {
      ProbeGiveAt(kMeilCardsGiven, at, k, n, [&](int number, int m) {
        fake.ScriptFor(card.ReadCall, number, ProbeBits(m));
      });
    };
    p.Expected = [](int n) { return Extended(ProbeBits(n)); };
  }
  if (card.WriteCall) {
    p.Written = ProbedPinIndex(cls, QString::fromLatin1(card.WritePin), true);
    p.Drive = ProbeLevel;
    p.Received = [&fake, &card, at](int k) -> std::optional<Extended> {
      const int number = at(k);
      // A write names its port before the value; the probed pin is on port A (0).
      const auto portA = [&card](const QStringList& args) {
        return card.ValueArg < 2 || args.value(1) == QStringLiteral("0");
      };
      if (const auto args = LastFakeCall(fake, QString::fromLatin1(card.WriteCall), {number}, portA))
        return ProbeLevel(int(args->value(card.ValueArg).toLongLong() & 1));
      if (card.HeldCall && LastFakeCall(fake, QString::fromLatin1(card.HeldCall), {number}))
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
  const auto volts = [](int n) { return Extended(0.25 * (n % 16 + 1)); };
  const auto at = [cls](int k) { return ProbedNumber(cls, k); };
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k);
    device.PropagateBaseAddress();
  };
  p.Tolerance = 0.001;
  p.Reading = ProbedPinIndex(cls, QStringLiteral("AD0"), false);
  // The digit on the card the device has, a decoy on the card left; the pin as placed reads
  // 0 .. 2.5 V.
  p.Give = [&fake, at](int k, int n) {
    ProbeGiveAt(kMeilCardsGiven, at, k, n, [&](int card, int m) {
      fake.ScriptFor("me4000AISingle", card, ProbeRaw(m, 32768));
    });
  };
  p.Expected = [](int n) { return Extended(ProbeRaw(n, 32768)) * 2.5 / 32767; };
  p.Written = ProbedPinIndex(cls, QStringLiteral("DA0"), true);
  p.Drive = volts;
  p.Received = [&fake, at](int k) -> std::optional<Extended> {
    const auto channel0 = [](const QStringList& args) { return args.value(1) == QStringLiteral("0"); };
    const auto args = LastFakeCall(fake, QStringLiteral("me4000AOSingle"), {at(k)}, channel0);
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
  // The card and counter device k has now, and every one the devices are given.
  const auto at = [cls](int k) {
    const auto* counter = dynamic_cast<const TME8254*>(ProbedDevice(cls, k));
    return counter ? std::pair{int(counter->BaseAddress), int(counter->Settings.Counter)}
                   : std::pair{-1, -1};
  };
  const QList<std::pair<int, int>> counters{{0, 0}, {1, 0}, {0, kMovedCounter}};
  p.Reading = ProbedPinIndex(cls, QStringLiteral("Z"), false);
  // The count of the counter the device has, a decoy from the counter left.
  p.Give = [&fake, at, counters](int k, int n) {
    ProbeGiveAt(counters, at, k, n, [&](std::pair<int, int> counter, int m) {
      fake.ScriptFor(("me1400CntRead." + std::to_string(counter.first)).c_str(), counter.second,
                     1000 + m);
    });
  };
  p.Expected = [](int n) { return Extended(1000 + n); };
  p.Clock = ProbedPinIndex(cls, QStringLiteral("|LD"), true);
  p.Written = ProbedPinIndex(cls, QStringLiteral("I"), true);
  p.Drive = [](int n) { return Extended(200 + n); };
  p.Received = [&fake, at](int k) -> std::optional<Extended> {
    const auto [card, counter] = at(k);
    const auto args = LastFakeCall(fake, QStringLiteral("me1400CntWrite"), {card},
                                   [counter](const QStringList& a) {
                                     return a.value(1) == QString::number(counter);
                                   });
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


// A Phidgets device: its open call, the call whose answer shows on its first sensor pin
// (nullptr: it sets no pin) and whether that answer is a double, the call that writes its first
// output or motor (nullptr: it writes nothing) and whether it writes a level.
struct TMeilPhidget {
  const char* Class;
  const char* OpenCall;
  const char* ReadCall;
  const char* ReadPin;
  bool ReadDouble;
  const char* WriteCall;
  const char* WritePin;
  bool WriteLevel;
};

const TMeilPhidget kMeilPhidgets[] = {
    {"TPhidgets_IFK", "CPhidgetInterfaceKit_open", "CPhidgetInterfaceKit_getSensorRawValue", "S0",
     false, "CPhidgetInterfaceKit_setOutputState", "DO0", true},
    {"TPhidgets_ACCEL", "CPhidgetAccelerometer_open", "CPhidgetAccelerometer_getAcceleration",
     "S0", true, nullptr, nullptr, false},
    {"TPhidgets_TEMP", "CPhidgetTemperatureSensor_open", "CPhidgetTemperatureSensor_getTemperature",
     "S0", true, nullptr, nullptr, false},
    {"TPhidgets_Encoder", "CPhidgetEncoder_open", "CPhidgetEncoder_getEncoderPosition", "S0", false,
     nullptr, nullptr, false},
    {"TPhidgets_Servo", "CPhidgetServo_open", "CPhidgetServo_getMotorPosition", "P0", true,
     "CPhidgetServo_setMotorPosition", "M0", false},
    {"TPhidgets_RFID", "CPhidgetRFID_open", nullptr, nullptr, false, nullptr, nullptr, false},
};

// The serial number a device is opened by, the one it is moved to during the run; the library's
// handle of a device is its serial number / 100.
constexpr int kMeilPhidgetSerial = 1000, kMeilPhidgetMoved = 1234;

// A Phidgets device opened by serial number 1000, moved to 1234 during the run: its first
// sensor and its first output or motor. The RFID reader sets no pin and writes nothing: each of
// its exchanges is a read of the reader it has opened.
TRunTimeProbe MeilPhidgetProbe(TDeviceTableFixture& table, const TMeilPhidget& device) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libphidget20.so"),
                                         [] { PhidgetLibrary().Unload(); });
  const QString cls = QString::fromLatin1(device.Class);
  for (const int serial : {kMeilPhidgetSerial, kMeilPhidgetMoved})
    fake.ScriptFor(device.OpenCall, serial, serial / 100);
  // An interface kit reports the pins the circuit has.
  if (cls == QStringLiteral("TPhidgets_IFK")) {
    std::unique_ptr<TIOInterface> kit = NewDevice(cls);
    for (const auto& [call, port] : {std::pair{"CPhidgetInterfaceKit_getNumOutputs", 0},
                                     std::pair{"CPhidgetInterfaceKit_getNumInputs", 1},
                                     std::pair{"CPhidgetInterfaceKit_getNumSensors", 2}})
      fake.Script(call, kit->Ports.at(size_t(port))->PinCount());
  }
  // The handle of the device device k has now.
  const auto at = [cls](int k) {
    return ProbedNumber(cls, k) < 0 ? -1 : ProbedNumber(cls, k) / 100;
  };
  TRunTimeProbe p;
  p.Place = [](TIOInterface& placed, int) {
    placed.BaseAddress = kMeilPhidgetSerial;
    placed.PropagateBaseAddress();
  };
  const QList<int> handles{kMeilPhidgetSerial / 100, kMeilPhidgetMoved / 100};
  if (device.ReadCall) {
    p.Reading = ProbedPinIndex(cls, QString::fromLatin1(device.ReadPin), false);
    // The reading of the device the device has opened, a decoy of the one it left.
    p.Give = [&fake, &device, at, handles](int k, int n) {
      ProbeGiveAt(handles, at, k, n, [&](int handle, int m) {
        if (device.ReadDouble) fake.ScriptDoubleFor(device.ReadCall, handle, 0.5 * (100 + m));
        else fake.ScriptFor(device.ReadCall, handle, 100 + m);
      });
    };
    p.Expected = [&device](int n) {
      return Extended(device.ReadDouble ? 0.5 * (100 + n) : 100 + n);
    };
  } else {
    // A new read of the reader it has opened since "reading" n was given.
    auto reads = std::make_shared<std::map<int, qsizetype>>();
    const auto readsOf = [&fake](int handle) {
      return fake.Calls().count(QStringLiteral("CPhidgetRFID_read(%1)").arg(handle));
    };
    p.Give = [reads, readsOf, at](int k, int n) { (*reads)[n] = readsOf(at(k)); };
    p.Passed = [reads, readsOf, at](int k, int n) {
      const auto given = reads->find(n);
      return given != reads->end() && readsOf(at(k)) > given->second;
    };
  }
  if (device.WriteCall) {
    p.Written = ProbedPinIndex(cls, QString::fromLatin1(device.WritePin), true);
    p.Drive = device.WriteLevel ? std::function<Extended(int)>(ProbeLevel)
                                : [](int n) { return Extended(10 + n); };
    p.Received = [&fake, &device, at](int k) -> std::optional<Extended> {
      const auto args =
          LastFakeCall(fake, QString::fromLatin1(device.WriteCall), {at(k)},
                       [](const QStringList& a) { return a.value(1) == QStringLiteral("0"); });
      if (!args) return std::nullopt;
      return device.WriteLevel ? ProbeLevel(args->value(2).toInt())
                               : Extended(args->value(2).toDouble());
    };
  }
  p.Row = QStringLiteral("Seriennummer");
  p.RowText = QString::number(kMeilPhidgetMoved);
  p.InEffect = [&fake, &device](int) {
    const auto opened = LastFakeCall(fake, QString::fromLatin1(device.OpenCall), {});
    return opened && opened->value(1) == QString::number(kMeilPhidgetMoved);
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
