#pragma once
// What a device class's simulator, fake library or peer does in the tables over every device
// class during a run: it gives the device new readings, it shows what the device wrote, and it
// tells whether a setting changed in the dialog is in effect.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <QStringList>
#include <gtest/gtest.h>

#include "io/device.h"
#include "io/hardware_component.h"
#include "platform/port_io.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/main_window_fixture.h"
#include "tests/fakes/fake_control.h"
class QDialog;

struct TRunTimeProbe {
  // Between runs: points the new device at its simulator (k: 0 the first device, 1 the second
  // of a pair), e.g. its COM number, card number, address; may also set rows needed for the run.
  std::function<void(TIOInterface& device, int k)> Place;
  // During the run: the simulator offers reading n to device k (none: the class reads
  // nothing). `Reading` is the index in the hardware component's Outputs where it shows (the
  // pins the circuit reads), and Expected(n) the value that output must reach. The table counts
  // n up from 1 and skips every n whose value a device could show without a working exchange:
  // 0 (what a start or restart puts on the pins), its last reading, what it or the other device
  // of a pair shows now. A probe offers enough different values for that (a digital one reads
  // several lines, `ReadingBits`).
  std::function<void(int k, int n)> Give;
  int32_t Reading = 0;
  std::function<Extended(int n)> Expected;
  // A digital reading over several lines: the indices in the hardware component's Outputs of
  // its bits, the lowest first, each high or low; Expected(n) is then the number they make
  // (ProbeBits), and `Reading` is not used.
  std::vector<int32_t> ReadingBits;
  // For a device that passes what its simulator gives on by itself, with no pin showing it (a
  // thru connection): whether reading n given to device k arrived where the device leads. The
  // table waits for it instead of a value on `Reading`.
  std::function<bool(int k, int n)> Passed;
  // An output of the device: `Written` the index in the hardware component's Inputs the circuit
  // drives (-1: the class writes nothing), Drive(n) the value the circuit puts there for the
  // n-th time, and Received(k) what the simulator last got from device k (nullopt: nothing).
  // The table drives no value the simulator already holds from the device.
  int32_t Written = -1;
  std::function<Extended(int n)> Drive;
  std::function<std::optional<Extended>(int k)> Received;
  // One setting the user changes during the run through the device's dialog: the row caption
  // and the value as the table's SetRow takes it (a list index, a number, 0/1), and whether the
  // simulator sees it in effect for device k at its next exchange (the new address, number,
  // function).
  QString Row;
  int32_t RowValue = 0;
  // For a row the user types into (an address in hex): the text typed instead of RowValue.
  QString RowText;
  // For a class with a form of its own instead of the rows' dialog: makes the change there as
  // the user would (Row and RowText name it); false when the form offers no such change.
  std::function<bool(QDialog& form)> ChangeInForm;
  std::function<bool(int k)> InEffect;
  // How far a value read or written may lie from the one given (a converter's step); 0: equal.
  Extended Tolerance = 0;
  // The input (an index in the hardware component's Inputs) whose falling edges make the device
  // exchange, driven by a pulse generator; -1: the device exchanges every cycle.
  int32_t Clock = -1;
  // The class shares a line, bus, list, connection or library with others of its kind: the
  // table runs two devices of it and changes only the first.
  bool Shares = false;
};

// Makes a class's probe inside the running test (it may open ptys, start simulators, script
// fakes; it keeps its state in what its functions capture).
using TProbeMaker = std::function<TRunTimeProbe(TDeviceTableFixture&)>;
using TProbeMakers = std::map<QString, TProbeMaker>;  // by registered device class name
// The probes of the devices behind makers' libraries, cards, buses and network links; and of the
// devices on a COM port.
void AddLibraryProbes(TProbeMakers& makers);
void AddSerialProbes(TProbeMakers& makers);
// The probes of the cards at an I/O base address.
void AddRegcardsProbes(TProbeMakers& makers);
// The PMD and RedLab modules behind the Universal Library.
void AddPmdProbes(TProbeMakers& makers);
// The Meilhaus cards and the Phidgets devices.
void AddMeilProbes(TProbeMakers& makers);
// The A/D converter modules driven on a COM port's UART registers.
void AddUartProbes(TProbeMakers& makers);
// The Kolter converter and counter cards and the ELV ADA cards on the register map.
void AddKolterProbes(TProbeMakers& makers);
// ELV's USB converters on the FTDI library and the SERAI 8/12 USB.
void AddElvusbProbes(TProbeMakers& makers);
// The LabJack U12, U3 and UE9 modules.
void AddLabjackProbes(TProbeMakers& makers);
// The game controllers, the multimeter on USB-HID and the character LCD.
void AddHidProbes(TProbeMakers& makers);
// The MIDI devices, the OPC clients and the COM byte-sequence sender.
void AddMediaProbes(TProbeMakers& makers);
// The BMC devices behind their makers' controls, the ROBO Interface and the WASCO cards.
void AddMakersProbes(TProbeMakers& makers);

// A digital level for writing n, high for odd n.
inline Extended ProbeLevel(int n) { return n % 2 ? 5 : 0; }
// A digital reading over three lines (`ReadingBits`) for n: the number they make, 0 .. 7.
inline int ProbeBits(int n) { return n % 8; }
// What an address, number, board or line a device is not on gives instead of reading n: the
// reading of another n, which differs from n's in the probes' forms (n % 8, a level, a step
// of up to 90).
inline int ProbeDecoy(int n) { return n + 45; }

// The raw code of a converter of `full` codes for reading or writing n, differing from one n to
// the next over most of its range, and never 0.
inline uint32_t ProbeRaw(int n, uint32_t full) { return (uint32_t(n) * 7919u) % (full - 32) + 16; }

// The component of device k on the sheet the table pastes into (numbered k + 1 there); nullptr
// when there is none.
inline TBTHardware* ProbedComponent(int k) {
  if (!Form1 || !Form1->CurrentSheet) return nullptr;
  for (TBTHardware* hw : All<TBTHardware>(*Form1->CurrentSheet, "TBTHardware"))
    if (hw->Number == k + 1) return hw;
  return nullptr;
}

// What the component `hw` shows of the probe's reading: its output `Reading`, or the number its
// outputs `ReadingBits` make.
inline Extended ProbeShown(const TBTHardware& hw, const TRunTimeProbe& probe) {
  if (probe.ReadingBits.empty()) return hw.Outputs[probe.Reading].Value;
  int bits = 0;
  for (size_t i = 0; i < probe.ReadingBits.size(); ++i)
    if (IsHighLevel(hw.Outputs[probe.ReadingBits[i]].Value)) bits |= 1 << i;
  return bits;
}

// Device k of class cls on that sheet; nullptr when there is none.
inline TIOInterface* ProbedDevice(const QString& cls, int k) {
  TBTHardware* hw = ProbedComponent(k);
  return hw && hw->Device && hw->Device->ClassName() == cls ? hw->Device.get() : nullptr;
}

// The number device k of class cls has now, as the user set it (its address, card, board,
// module or serial number); -1 when there is no device k.
inline int ProbedNumber(const QString& cls, int k) {
  const TIOInterface* device = ProbedDevice(cls, k);
  return device ? int(device->BaseAddress) : -1;
}

// Gives device k reading n where it is now (`at(k)`, as the user set it: its board, card,
// address, number) and the decoy, the reading of ProbeDecoy(n), at each of `places` (every one
// the probe's devices are placed at or moved to) no device of the pair is at; `put(place, m)`
// gives reading m there.
template <class TPlace, class TAt, class TPut>
void ProbeGiveAt(const QList<TPlace>& places, const TAt& at, int k, int n, const TPut& put) {
  put(at(k), n);
  for (const TPlace& place : places)
    if (!(place == at(0)) && !(place == at(1))) put(place, ProbeDecoy(n));
}

// A new register map for the class now in the table, its card `models` gone with the last
// class's map now and at the test's end: what earlier classes left at these addresses tells
// nothing about this one, and no test after finds the models on its map.
template <class TModel>
void ProbeFreshMap(TDeviceTableFixture& table, std::vector<std::unique_ptr<TModel>>& models) {
  InstallPortBackend(nullptr);
  models.clear();
  table.AtTearDown([&models] {
    InstallPortBackend(nullptr);
    models.clear();
  });
}

// The index of the hardware component's pin named `pin` among its inputs (the device's
// outputs, `input`) or its outputs, for a new device of that class set up by `prepare` (a
// direction the probe's device is placed with).
inline int32_t ProbedPinIndex(const QString& cls, const QString& pin, bool input,
                              const std::function<void(TIOInterface&)>& prepare = {}) {
  std::unique_ptr<TIOInterface> device = NewDevice(cls);
  if (prepare) prepare(*device);
  auto hw = TBTHardware::CreateFor(QStringLiteral("TBTHardware"));
  hw->AttachDevice(std::move(device));
  const TPinList& pins = input ? hw->Inputs : hw->Outputs;
  for (int32_t i = 0; i < pins.Count(); ++i)
    if (pins[i].Name() == pin) return i;
  ADD_FAILURE() << cls.toStdString() << " has no " << (input ? "input " : "output ")
                << pin.toStdString();
  return input ? -1 : 0;
}

// The indices of the pins named `pins`, each as ProbedPinIndex finds it.
inline std::vector<int32_t> ProbedPinIndices(const QString& cls, const QStringList& pins,
                                             bool input,
                                             const std::function<void(TIOInterface&)>& prepare = {}) {
  std::vector<int32_t> indices;
  for (const QString& pin : pins) indices.push_back(ProbedPinIndex(cls, pin, input, prepare));
  return indices;
}

// The indices in the hardware component's Outputs of the lines `name` + first, + first + 1 and
// + first + 2, which a digital probe reads as one number (ReadingBits), for a new device of that
// class set up by `prepare`.
inline std::vector<int32_t> ProbedBitPins(const QString& cls, const QString& name, int first,
                                         const std::function<void(TIOInterface&)>& prepare = {}) {
  QStringList lines;
  for (int line = first; line < first + 3; ++line) lines << name + QString::number(line);
  return ProbedPinIndices(cls, lines, false, prepare);
}

// The fake's last logged call `name(args)` whose first argument is one of `firsts` (any when
// empty) and whose arguments `also` takes, its arguments; nullopt when there is none.
inline std::optional<QStringList> LastFakeCall(
    TFakeControl& fake, const QString& name, const QList<int>& firsts = {},
    const std::function<bool(const QStringList&)>& also = {}) {
  const QStringList calls = fake.Calls();
  for (qsizetype i = calls.size(); i-- > 0;) {
    const QString& call = calls[i];
    if (!call.startsWith(name + QLatin1Char('('))) continue;
    const QStringList args =
        call.mid(name.size() + 1, call.size() - name.size() - 2).split(QLatin1Char(','));
    if ((firsts.isEmpty() || firsts.contains(args.value(0).toInt())) && (!also || also(args)))
      return args;
  }
  return std::nullopt;
}
