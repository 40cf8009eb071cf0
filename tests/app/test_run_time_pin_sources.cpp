// A device whose pins read a source the operator can change during a run, through the front
// panel's configuration button and the configuration tree: the ELV weather sensors on one
// receiver on COM 1 (a simulated line that sends only the frames the test gives it), which set
// their inputs only when a frame of their sensor code comes. Every kind with an address is placed
// at address 3 beside an outdoor sensor at address 2; each has a reading. Moved to address 4 and
// cancelled, everything stays; moved and confirmed, its pins show no reading after one cycle,
// not address 3's as address 4's, while every other sensor keeps its reading; then address 4
// sends and shows. An ELV M232's analogue input given another range in the pins dialog is the
// same: a source of its own pin, the other inputs keep theirs.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "drivers/serial/weather_receiver.h"
#include "io/pin_editor.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/serial_journey.h"
#include "tests/app/user_journey.h"

namespace run_time_pin_sources {

// What the user sees of a sensor: each device input on its numeric display, and its pin's text.
struct TShown {
  std::vector<double> Values;
  QStringList Texts;
  bool operator==(const TShown&) const = default;
};

struct TSensor {
  TBTHardware* Hw = nullptr;
  std::vector<TNumDisplay*> Displays;  // one per device input
};

TShown ShownBy(const TSensor& sensor) {
  TShown s;
  const auto& pins = sensor.Hw->Device->Ports.at(0)->Pins;
  for (size_t i = 0; i < pins.size(); ++i) {
    s.Values.push_back(sensor.Displays.at(i)->GetNDValue());
    s.Texts << pins[i]->StringValue;
  }
  return s;
}

std::string Text(const TShown& s) {
  std::string t;
  for (qsizetype i = 0; i < s.Texts.size(); ++i)
    t += std::to_string(s.Values[size_t(i)]) + " '" + s.Texts[i].toStdString() + "' ";
  return t;
}

// A frame of the sensor `code` whose data bytes are 01 7F 37 00 0A: 25.5 degrees, 55 %, a
// count of 255, a wind of 25.5 from 10 degrees varying by 3, 10 hPa, 255000 lux.
QString Frame(uint8_t code) {
  return QStringLiteral("raw 02") + QStringLiteral("%1").arg(int(code), 2, 16, QLatin1Char('0')) +
         QStringLiteral("017f37000a03");
}

class RunTimePinSourceTable : public TSerialJourneyFixture {
 protected:
  // Sets the dialog's "Adresse" row to `address`; it must be open to the operator.
  static void MoveAddress(TDefault_Dlg* dialog, int32_t address) {
    for (auto& prop : dialog->Props->Props)
      if (auto* row = dynamic_cast<TSpinProp*>(prop.get());
          row && prop->Caption == QStringLiteral("Adresse")) {
        ASSERT_TRUE(row->Ed()->Spin->isEnabled()) << "the address is held during the run";
        row->Ed()->Spin->setValue(address);
        return;
      }
    ADD_FAILURE() << "no address row";
  }
};

// Every weather sensor kind with an address: its sensor code at address 0 and what a frame shows
// on its pins, in pin order.
TEST_F(RunTimePinSourceTable, ASensorMovedDuringTheRunShowsNoReadingUntilItsNewAddressSends) {
  const struct {
    const char* Kind;
    uint8_t Base;
    std::vector<double> Reading;
  } rows[] = {
      {"outdoor sensor I V1.1", 0, {25.5}},
      {"outdoor sensor I V1.2", 8, {25.5}},
      {"outdoor sensor II V1.1", 16, {25.5, 55}},
      {"outdoor sensor II V1.2", 24, {25.5, 55}},
      {"rain sensor V1.1", 32, {255}},
      {"rain sensor V1.2", 40, {255}},
      {"wind sensor V1.1", 48, {25.5, 10, 3}},
      {"wind sensor V1.2", 56, {25.5, 10, 3}},
      {"indoor sensor V1.1", 64, {25.5, 55, 10}},
      {"indoor sensor V1.2", 72, {25.5, 55, 10}},
      {"luminosity sensor V1.2", 88, {255000}},
      {"pyranometer V1.2", 104, {255000}},
  };
  const uint8_t neighbour = 16 + 2;  // an outdoor sensor II V1.1 at address 2
  TSerialSim& receiver = SimulateOnComOne(QStringLiteral("io_modules:relays"), {});
  TForm1& form = Launch();
  TDraft d(1500, 40);
  std::vector<uint8_t> codes{neighbour};
  for (const auto& row : rows) codes.push_back(uint8_t(row.Base + 3));
  std::vector<std::vector<int32_t>> displayNumbers(codes.size());
  int32_t displays = 0;
  for (size_t k = 0; k < codes.size(); ++k) {
    std::unique_ptr<TIOInterface> sensor = NewDevice(QStringLiteral("TWettersensor"));
    dynamic_cast<TWettersensor&>(*sensor).InPort().SetSensorCode(codes[k]);
    sensor->RebuildPinList();
    const int32_t y = 200 + 2200 * int32_t(k);
    TBTHardware* raw = d.AddHardware(std::move(sensor), {600, y}, int32_t(k) + 1);
    for (int32_t i = 0; i < raw->Outputs.Count(); ++i) {
      displayNumbers[k].push_back(++displays);
      d.Wire(DeviceInput(*raw, i),
             d.Add("TBTNumDisplay", {3600, y + 700 * i}, displays)->Inputs[0]);
    }
  }
  d.PasteInto(*form.CurrentSheet);
  const std::vector<TNumDisplay*> shown =
      ElementsByNumber<TNumDisplay>(*form.TopSheet, "TBTNumDisplay", size_t(displays));
  std::vector<TSensor> sensors(codes.size());
  for (TBTHardware* hw : All<TBTHardware>(*form.TopSheet, "TBTHardware")) {
    TSensor& s = sensors.at(size_t(hw->Number - 1));
    s.Hw = hw;
    for (const int32_t n : displayNumbers[size_t(hw->Number - 1)])
      s.Displays.push_back(shown.at(size_t(n - 1)));
  }
  for (const TSensor& s : sensors)
    ASSERT_NO_FATAL_FAILURE(EditDevice(*s.Hw, [](TDefault_Dlg* dialog) {
      PickCom(dialog, QStringLiteral("COM 1"));
      AllowAtRunTime(dialog);
    }));
  Frontplatte->Options.InternalBtn = true;
  const auto shows = [&](const TSensor& hw, const std::vector<double>& values) {
    const TShown want{values, QStringList(qsizetype(values.size()), QString())};
    return QTest::qWaitFor([&] { return ShownBy(hw) == want; }, 5000);
  };

  StartRun(form);
  receiver.Command(Frame(neighbour));
  ASSERT_TRUE(shows(sensors[0], {25.5, 55})) << Text(ShownBy(sensors[0]));
  for (size_t r = 0; r < std::size(rows); ++r) {
    const auto& row = rows[r];
    SCOPED_TRACE(row.Kind);
    const TSensor& moved = sensors[r + 1];
    // Each frame stands until the next one begins, for every sensor to look at.
    receiver.Command(Frame(uint8_t(row.Base + 3)));
    ASSERT_TRUE(shows(moved, row.Reading)) << Text(ShownBy(moved));
    std::vector<TShown> before;
    for (const TSensor& s : sensors) before.push_back(ShownBy(s));
    const std::vector<double> none(row.Reading.size(), 0.0);
    const struct {
      const char* Answer;
      std::function<void(TDefault_Dlg*)> Act;
      bool Kept;
    } answers[] = {
        {"address moved, then Cancel",
         [](TDefault_Dlg* dialog) {
           MoveAddress(dialog, 4);
           dialog->Button1->click();
         },
         true},
        {"address moved, then OK",
         [](TDefault_Dlg* dialog) {
           MoveAddress(dialog, 4);
           dialog->OKBtn->click();
         },
         false},
    };
    for (const auto& a : answers) {
      SCOPED_TRACE(a.Answer);
      ConfigureDuringRun(*moved.Hw, a.Act);
      Cycles(form, 1);
      for (size_t k = 0; k < sensors.size(); ++k) {
        const TShown now = ShownBy(sensors[k]);
        const TShown want =
            k == r + 1 && !a.Kept ? TShown{none, QStringList(qsizetype(none.size()))} : before[k];
        EXPECT_EQ(now, want) << "sensor " << k + 1 << " shows " << Text(now) << ", not "
                             << Text(want);
      }
    }
    EXPECT_EQ(dynamic_cast<TWettersensor&>(*moved.Hw->Device).InPort().SensorCode, row.Base + 4);
    receiver.Command(Frame(uint8_t(row.Base + 4)));
    EXPECT_TRUE(shows(moved, row.Reading)) << "address 4 is read no more: " << Text(ShownBy(moved));
  }
  StopRun(form);
  QuitWithoutSaving();
}

// An ELV M232 on COM 1 (simulated) reads AN0 at 2.5 V and AN1 at 1.25 V on displays. With the
// line's answers held back, the operator gives AN0 the range 0 ... 10 in the pins dialog during
// the run: cancelled, both keep their readings; confirmed, AN0 shows no reading after one cycle,
// not the old range's, while AN1 keeps its own; released, AN0 reads 5 in its new range.
TEST_F(RunTimePinSourceTable, AnInputGivenAnotherRangeShowsNoReadingOfTheOldOne) {
  TSerialSim& line = SimulateOnComOne(QStringLiteral("io_modules:m232"), {});
  line.Command(QStringLiteral("set an0 512"));
  line.Command(QStringLiteral("set an1 256"));
  TForm1& form = Launch();
  TDraft d(1500, 40);
  TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TM232")), {600, 200});
  for (int32_t k = 0; k < 2; ++k) {
    const QString name = QStringLiteral("AN%1").arg(k);
    TBauteilPin* out = nullptr;
    for (TBauteilPin& o : raw->Outputs)
      if (o.Name() == name) out = &o;
    ASSERT_TRUE(out) << name.toStdString();
    d.Wire(*out, d.Add("TBTNumDisplay", {3000, 200 + 700 * k}, k + 1)->Inputs[0]);
  }
  TBTHardware* hw = Device(d.PasteInto(*form.CurrentSheet));
  ASSERT_TRUE(hw);
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    PickCom(dialog, QStringLiteral("COM 1"));
    AllowAtRunTime(dialog);
  }));
  Frontplatte->Options.InternalBtn = true;
  const std::vector<TNumDisplay*> shown =
      ElementsByNumber<TNumDisplay>(*form.TopSheet, "TBTNumDisplay", 2);
  int analogue = -1;
  for (size_t p = 0; p < hw->Device->Ports.size(); ++p)
    if (hw->Device->Ports[p]->PinCount() > 0 && hw->Device->Ports[p]->Pins[0]->Name == "AN0")
      analogue = int(p);
  ASSERT_GE(analogue, 0);
  // AN0's range typed in the pins dialog, which is confirmed; the device's dialog is then
  // confirmed or cancelled.
  const auto widenAn0 = [analogue](bool confirm) {
    return [analogue, confirm](TDefault_Dlg* config) {
      auto pins = WhenModal<TPinPortDlg>(
          [&](TPinPortDlg* p) {
            TPinEdit& editor = *p->PinEdit;
            editor.PortList->setCurrentRow(analogue);
            editor.Grid->setCurrentCell(0, 1);
            ASSERT_TRUE(editor.ConfigButton->isEnabled()) << "AN0's range is held during the run";
            auto range = WhenModal<TDefault_Dlg>(
                [](TDefault_Dlg* r) {
                  auto* row = dynamic_cast<TRangeProp*>(r->Props->Props.at(0).get());
                  EXPECT_TRUE(row);
                  if (row) {
                    row->Ed()->MinEdit->setText(QStringLiteral("0"));
                    row->Ed()->MaxEdit->setText(QStringLiteral("10"));
                  }
                  r->OKBtn->click();
                },
                config);
            editor.ConfigButton->click();
            EXPECT_TRUE(*range) << "no range dialog";
            p->OKBtn->click();
          },
          config);
      config->PinBtn->click();
      EXPECT_TRUE(*pins) << "no pins dialog";
      (confirm ? config->OKBtn : config->Button1)->click();
    };
  };

  StartRun(form);
  ASSERT_TRUE(Reaches(*shown[0], 2.5));
  ASSERT_TRUE(Reaches(*shown[1], 1.25));
  line.Command(QStringLiteral("hold"));
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "range widened, then OK" : "range widened, then Cancel");
    ConfigureDuringRun(*hw, widenAn0(confirm));
    Cycles(form, 1);
    EXPECT_EQ(shown[0]->GetNDValue(), confirm ? 0.0 : 2.5) << "AN0";
    EXPECT_EQ(shown[1]->GetNDValue(), 1.25) << "AN1";
  }
  line.Command(QStringLiteral("release"));
  EXPECT_TRUE(Reaches(*shown[0], 5.0)) << "AN0 is read no more";
  EXPECT_EQ(shown[1]->GetNDValue(), 1.25);
  StopRun(form);
  QuitWithoutSaving();
}

}  // namespace run_time_pin_sources
