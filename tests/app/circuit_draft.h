#pragma once
// A circuit put together on a scratch sheet, component by component, and wired from pin to pin;
// its bytes are what the clipboard would hold, ready to be pasted into the real main window.
#include <gtest/gtest.h>

#include <QByteArray>
#include <map>
#include <memory>

#include "components/analog/math_functions.h"
#include "components/logic/clocks.h"
#include "core/class_registry.h"
#include "core/component.h"
#include "core/pins.h"
#include "core/stream.h"
#include "editor/sheet.h"
#include "io/device.h"
#include "io/hardware_component.h"

// The hardware component's output that carries device input i.
inline TBauteilPin& DeviceInput(TBTHardware& hw, int32_t i) {
  return hw.Outputs[hw.Outputs.Count() - 1 - i];
}

// Bit k of an 8-bit counter, whose outputs run from the most significant bit down.
inline const TBauteilPin& CountBit(TIOBauteil& counter, int32_t k) {
  return counter.Outputs[8 - k];
}

// A hardware component hosting the device placed on the sheet, its top left corner at `at`.
inline TBTHardware* PlaceHardware(TPlatine& sheet, std::unique_ptr<TIOInterface> device,
                                  TPoint at, int32_t number = 1) {
  auto hw = TBTHardware::CreateFor(QStringLiteral("TBTHardware"));
  hw->AttachDevice(std::move(device));
  hw->SetNumber(number);
  hw->MoveBy({at.X - hw->X, at.Y - hw->Y});
  TBTHardware* placed = hw.get();
  sheet.AddObject(std::move(hw));
  sheet.AttachPinWires(placed);
  return placed;
}

class TDraft {
 public:
  // Columns for the wires are taken from firstColumn on to the right, step apart.
  explicit TDraft(int32_t firstColumn = 1500, int32_t step = 20)
      : NextColumn(firstColumn), Step(step) {}

  TIOBauteil* Add(const char* cls, TPoint at, int32_t number = 1) {
    auto object = CreateBauteil(QString::fromLatin1(cls));
    EXPECT_TRUE(object) << cls;
    auto* io = static_cast<TIOBauteil*>(object.get());
    io->SetNumber(number);
    io->MoveBy({at.X - io->X, at.Y - io->Y});
    Sheet.AddObject(std::move(object));
    Sheet.AttachPinWires(io);
    return io;
  }

  // A fixed value.
  TBTFest* AddFixed(TPoint at, Extended value, int32_t number = 1) {
    auto* fixed = static_cast<TBTFest*>(Add("TBTFest", at, number));
    fixed->Value = value;
    return fixed;
  }

  // A hardware component hosting the device, its top left corner at `at`.
  TBTHardware* AddHardware(std::unique_ptr<TIOInterface> device, TPoint at, int32_t number = 1) {
    return PlaceHardware(Sheet, std::move(device), at, number);
  }

  // `count` switches numbered from 1, `pitch` apart downwards from `first`; switch i drives input
  // firstInput + i of the hardware component.
  void AddSwitches(TBTHardware& hw, int32_t count, TPoint first, int32_t pitch,
                   int32_t firstInput = 0) {
    for (int32_t i = 0; i < count; ++i) {
      TIOBauteil* sw = Add("TBTSchalter", {first.X, first.Y + pitch * i}, i + 1);
      Wire(sw->Outputs[0], hw.Inputs[firstInput + i]);
    }
  }

  // `count` components of class cls numbered from 1, `pitch` apart downwards from `first`;
  // component i shows device input firstInput + i of the hardware component.
  void AddDisplays(const char* cls, TBTHardware& hw, int32_t count, TPoint first, int32_t pitch,
                   int32_t firstInput = 0) {
    for (int32_t i = 0; i < count; ++i) {
      TIOBauteil* shown = Add(cls, {first.X, first.Y + pitch * i}, i + 1);
      Wire(DeviceInput(hw, firstInput + i), shown->Inputs[0]);
    }
  }

  // A wire that turns down halfway between its ends; the wires in turn lie side by side, so that
  // wires leaving one output do not run along each other.
  void WireHalfway(const TBauteilPin& out, const TBauteilPin& in) {
    Wire(out, in, (out.X() + in.X()) / 2 + 20 * (Turns++ % 3));
  }

  // Across at the output's height to a column, along it, across to the input. Unless a column
  // is given, every wire from one output shares that output's column (the next free one when
  // the output is wired first).
  void Wire(const TBauteilPin& out, const TBauteilPin& in, int32_t column = 0) {
    if (column == 0) {
      auto [it, added] = Columns.try_emplace(&out, NextColumn);
      if (added) {
        NextColumn += Step;
        Sheet.AddWire({out.X(), out.Y()}, {it->second, out.Y()});
      }
      column = it->second;
    } else {
      Sheet.AddWire({out.X(), out.Y()}, {column, out.Y()});
    }
    Sheet.AddWire({column, out.Y()}, {column, in.Y()});
    Sheet.AddWire({column, in.Y()}, {in.X(), in.Y()});
  }

  // A clock at `at` with a full period of 0.4 s, and 500 below it an 8-bit counter it steps.
  struct TClockedCounter {
    TIOBauteil* Clock;
    TIOBauteil* Counter;
  };
  TClockedCounter AddClockedCounter(TPoint at) {
    auto* clock = static_cast<TBTTaktgeber*>(Add("TBTTaktgeber", at));
    clock->Interval = 2;
    TIOBauteil* counter = Add("TBTCNT8", {at.X, at.Y + 500});
    Wire(clock->Outputs[0], counter->Inputs[0]);
    return {clock, counter};
  }

  // A signal generator that runs from the first cycle: two fixed values 1000 to its left feed
  // its frequency (Hz) and amplitude (V) inputs, which left open hold every output at 0.
  TIOBauteil* AddRunningGenerator(TPoint at, Extended frequency, Extended amplitude) {
    TIOBauteil* generator = Add("TBTFktGenerator", at);
    const Extended values[] = {frequency, amplitude};
    for (int i = 0; i < 2; ++i) {
      TBTFest* fixed = AddFixed({at.X - 1000, at.Y + 800 * i}, values[i]);
      Wire(fixed->Outputs[TBTFest::OutValue], generator->Inputs[i], at.X - 500 + 60 * i);
    }
    return generator;
  }

  QByteArray Bytes() {
    TMemoryStream stream;
    TWriter writer(stream);
    Sheet.WriteCircuit(stream, writer, false);
    return stream.Data();
  }

  // Pastes the draft into a sheet as the user's paste does, and leaves nothing selected.
  TPlatine& PasteInto(TPlatine& sheet) {
    TMemoryStream paste(Bytes());
    sheet.PasteFromStream(paste, CurrentFormatVersion);
    sheet.SelectAll(false);
    return sheet;
  }

  TPlatine Sheet;
  int32_t NextColumn;
  int32_t Step;
  std::map<const TBauteilPin*, int32_t> Columns;
  int32_t Turns = 0;
};
