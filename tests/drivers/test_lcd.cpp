// The character LCD against an HD44780 model on the simulated parallel port: the initialisation
// and its delays, where each display type puts its rows, lines cut and padded, a new screen only
// after the queue has run empty, the stop, the pins without a port, the inserts' sources, the
// record and the dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "drivers/usb_daq/lcd.h"
#include "io/lcd/lcd_dialogs.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/drivers/card_run.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/port_card_models.h"

namespace {

using char_lcd::TLCD;
using TLatch = THD44780Model::TLatch;

constexpr int32_t kSelect = 0, kAnalog = 8, kBacklight = 16;  // component inputs
constexpr int32_t kE = 10;                                    // device input

class Lcd : public PortCardTest {
 protected:
  // A display at base with screen n's first insert reading texts[n].
  static TLCD& Make(TDeviceHarness& h, uint16_t base, uint8_t type,
                    const std::vector<QString>& texts) {
    auto& lcd = h.DeviceAs<TLCD>();
    lcd.BaseAddress = base;
    lcd.PropagateBaseAddress();
    lcd.Control->DisplayType = type;
    for (size_t n = 0; n < texts.size(); ++n) lcd.Screens[n]->Inserts[0]->Text = texts[n];
    h.Bench.SetBits(kSelect, 8, 0).SetDigital(kBacklight, true);
    h.Start();
    return lcd;
  }
  // Runs exchanges until the queue has run empty and the selected screen added nothing.
  static void Settle(TDeviceHarness& h, TLCD& lcd) {
    for (int32_t i = 0; i < 5000; ++i) {
      h.Exchange();
      if (lcd.Control->QueueEmpty()) return;
    }
    ADD_FAILURE() << "the queue never ran empty";
  }
};

TEST_F(Lcd, StartInitialisesTheDisplayWithItsDelaysThenWritesTheScreen) {
  THD44780Model display(0x378);
  TDeviceHarness h(QStringLiteral("TLCD"));
  ASSERT_TRUE(h.HasPins(17, 11));
  const uint32_t start = GetTickCount();
  TLCD& lcd = Make(h, 0x378, 11, {QStringLiteral("Hello")});
  Settle(h, lcd);
  const std::vector<uint8_t> init = {0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x08, 0x01, 0x06, 0x0C};
  ASSERT_GE(display.Latched.size(), init.size());
  for (size_t i = 0; i < init.size(); ++i) {
    EXPECT_FALSE(display.Latched[i].Rs) << i;
    EXPECT_EQ(display.Latched[i].Byte, init[i]) << i;
  }
  // 10 ms after the first function set, 1 ms after every enable edge and command.
  EXPECT_EQ(display.Latched[0].Tick - start, 11u);
  EXPECT_EQ(display.Latched[1].Tick - display.Latched[0].Tick, 3u);
  EXPECT_EQ(display.Latched[9], (TLatch{false, 0x80, display.Latched[9].Tick}));
  EXPECT_EQ(display.Text(0x00, 16), "Hello           ");
  EXPECT_EQ(display.Text(0x40, 16), QString(16, u' '));
  EXPECT_TRUE(display.Backlight());
  // Unchanged lines cost nothing.
  const size_t latched = display.Latched.size();
  h.Exchange(20);
  EXPECT_EQ(display.Latched.size(), latched);
  h.Bench.SetDigital(kBacklight, false);
  h.Exchange();
  EXPECT_FALSE(display.Backlight());
  h.Stop();
}

TEST_F(Lcd, EachDisplayTypePutsItsRowsWhereTheControllerShowsThem) {
  struct Case {
    uint8_t Type;
    std::vector<std::pair<uint8_t, QString>> Rows;  // address, text shown there
  };
  const std::vector<Case> cases = {
      {2, {{0x00, "ABCDEFGH"}, {0x40, "IJKLMNOP"}}},  // 8+8: one line in two halves
      {11, {{0x00, "row one 16 chars"}, {0x40, "row two         "}, {0x10, "row three       "},
            {0x50, "row four        "}}},
      {12, {{0x00, "row one 20 chars wid"}, {0x40, "row two             "},
            {0x14, "row three           "}, {0x54, "row four            "}}},
      {7, {{0x00, "cut at sixteen c"}, {0x40, QString(16, u' ')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Type));
    InstallPortBackend(nullptr);
    THD44780Model display(0x378);
    TDeviceHarness h(QStringLiteral("TLCD"));
    auto& lcd = h.DeviceAs<TLCD>();
    TLCDScreen& screen = *lcd.Screens[0];
    const QStringList lines = {"row one 20 chars wide and more", "row two", "row three", "row four"};
    screen.Inserts[0]->Text = c.Type == 2   ? QStringLiteral("ABCDEFGHIJKLMNOPQRS")
                              : c.Type == 7 ? QStringLiteral("cut at sixteen characters")
                                            : lines[0];
    if (c.Type == 11) screen.Inserts[0]->Text = QStringLiteral("row one 16 chars!!");
    for (int32_t line = 2; line <= 4 && c.Type >= 11; ++line) {
      auto insert = std::make_unique<TInsert>();
      insert->Line = line;
      insert->Text = lines[line - 1];
      screen.Inserts.push_back(std::move(insert));
    }
    Make(h, 0x378, c.Type, {});
    Settle(h, lcd);
    for (const auto& [address, text] : c.Rows)
      EXPECT_EQ(display.Text(address, int32_t(text.size())), text) << int(address);
    h.Stop();
  }
}

TEST_F(Lcd, AnotherScreenIsShownOnlyAfterTheQueueRanEmptyAndStaleCharactersAreOverwritten) {
  THD44780Model display(0x378);
  TDeviceHarness h(QStringLiteral("TLCD"));
  TLCD& lcd = Make(h, 0x378, 7, {QStringLiteral("AAAAAAAAAAAAAAAA"), QStringLiteral("BB")});
  h.Exchange(40);  // the initialisation and part of screen 0
  ASSERT_FALSE(lcd.Control->QueueEmpty());
  h.Bench.SetDigital(kSelect, true);
  Settle(h, lcd);
  QByteArray characters;
  for (const TLatch& l : display.Latched)
    if (l.Rs) characters += char(l.Byte);
  // Screen 0 whole (its blank second line too), then only screen 1's changed first line.
  EXPECT_EQ(characters, QByteArray(16, 'A') + QByteArray(16, ' ') + "BB" + QByteArray(14, ' '));
  EXPECT_EQ(display.Text(0x00, 16), "BB              ");
  h.Stop();
}

TEST_F(Lcd, TheStopFinishesPendingStepsAndClearsTheDisplayWhenAsked) {
  for (bool clear : {false, true}) {
    SCOPED_TRACE(clear);
    InstallPortBackend(nullptr);
    THD44780Model display(0x378);
    TDeviceHarness h(QStringLiteral("TLCD"));
    TLCD& lcd = Make(h, 0x378, 7, {QStringLiteral("pending")});
    lcd.ClearAtStop = clear;
    h.Exchange(45);  // stopped while the line is being written
    h.Stop();
    EXPECT_TRUE(lcd.Control->QueueEmpty());
    EXPECT_EQ(display.Text(0x00, 7), clear ? QStringLiteral("       ") : QStringLiteral("pending"));
    EXPECT_EQ(display.Backlight(), !clear);
    // The last step: the display switched on again, or the blank second line's last character.
    EXPECT_EQ(display.Latched.back().Byte, clear ? 0x0C : uint8_t(' '));
  }
}

TEST_F(Lcd, WithoutAPortOnlyThePinsFollowTheSteps) {
  TDeviceHarness h(QStringLiteral("TLCD"));
  SimulatedPorts()->LogAccesses = true;
  TLCD& lcd = Make(h, 0x00FF, 7, {QStringLiteral("x")});  // below 256: no port
  std::vector<double> enable;
  for (int32_t i = 0; i < 12; ++i) {
    h.Exchange();
    enable.push_back(double(h.DeviceInput(kE)));
  }
  EXPECT_TRUE(SimulatedPorts()->Log.empty());
  // R/W, RS, data 3Ch, E high, E low, data 3Ch, E high, E low ...
  EXPECT_EQ(enable, (std::vector<double>{0, 0, 0, 5, 0, 0, 5, 0, 0, 5, 0, 0}));
  for (int32_t bit = 0; bit < 8; ++bit)
    EXPECT_EQ(double(h.DeviceInput(bit)), (0x3C >> bit) & 1 ? 5.0 : 0.0) << bit;
  Settle(h, lcd);
  h.Stop();
  SimulatedPorts()->LogAccesses = false;
}

// Input n is the analogue port's pin n: the eight channels and, as 8, the backlight pin "BL".
TEST_F(Lcd, InsertsShowTheirInputsTheBacklightPinIncludedAndAnInputBeyondReadsNothing) {
  THD44780Model display(0x378);
  TDeviceHarness h(QStringLiteral("TLCD"));
  auto& lcd = h.DeviceAs<TLCD>();
  TLCDScreen& screen = *lcd.Screens[0];
  screen.Inserts[0]->Kind = ikInt;
  screen.Inserts[0]->Input = 2;
  // The backlight pin at the start of line 2; inputs only a damaged file may hold after it.
  for (int32_t input : {8, 9, -1}) {
    auto insert = std::make_unique<TInsert>();
    insert->Kind = ikInt;
    insert->Input = input;
    insert->Line = 2;
    insert->Column = input == 8 ? 1 : 10;
    screen.Inserts.push_back(std::move(insert));
  }
  h.Bench.Set(kAnalog + 2, 42.0);
  Make(h, 0x378, 7, {});
  EXPECT_EQ(screen.Inserts[0]->ValueRef, &lcd.Analog->Pins[2]->Value);
  EXPECT_EQ(screen.Inserts[0]->TextRef, &lcd.Analog->Pins[2]->StringValue);
  EXPECT_EQ(screen.Inserts[1]->ValueRef, &lcd.Analog->Pins[8]->Value);
  for (size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(screen.Inserts[i]->ValueRef, nullptr) << i;
    EXPECT_EQ(screen.Inserts[i]->TextRef, nullptr) << i;
  }
  Settle(h, lcd);
  EXPECT_TRUE(display.Text(0x00, 16).contains(QStringLiteral("42")));
  EXPECT_EQ(display.Text(0x40, 16), QStringLiteral("     5") + QString(10, u' '))
      << "the backlight pin is high; inputs beyond it show nothing";
  h.Stop();
  EXPECT_EQ(screen.Inserts[0]->ValueRef, nullptr) << "the stop lets go of the pins";
  EXPECT_EQ(screen.Inserts[1]->ValueRef, nullptr);
}

TEST_F(Lcd, TheRecordKeepsTypeScreensAndStopFlagAndRefusesAnUnknownType) {
  TDeviceHarness h(QStringLiteral("TLCD"));
  auto& lcd = h.DeviceAs<TLCD>();
  lcd.Control->DisplayType = 12;
  lcd.ClearAtStop = true;
  lcd.Screens[255]->Inserts[0]->Text = QStringLiteral("last");
  lcd.Screens[3]->Inserts.clear();
  auto copy = h.RoundTrip();
  auto& back = dynamic_cast<TLCD&>(*copy->Device);
  EXPECT_EQ(back.Control->DisplayType, 12);
  EXPECT_TRUE(back.ClearAtStop);
  EXPECT_EQ(back.Screens[255]->Inserts[0]->Text, "last");
  EXPECT_EQ(back.Screens[0]->Inserts[0]->Text, "[#0]");
  EXPECT_TRUE(back.Screens[3]->Inserts.empty());
  EXPECT_EQ(copy->InputCount, 17);
  EXPECT_EQ(copy->OutputCount, 11);

  // The fields after the device record: type (Integer), 256 screens, flag, reserved 0.
  QByteArray bytes = DeviceRecord(lcd);
  EXPECT_TRUE(bytes.endsWith(QByteArray("\x09\x02\x00", 3)));
  const qsizetype typeAt =
      RecordBytes([&](TStream& s, TWriter& w) { lcd.TIOInterface::writeToStream(s, w); }).size();
  EXPECT_EQ(bytes.mid(typeAt, 2), QByteArray("\x02\x0C", 2));
  bytes[typeAt + 1] = 13;
  auto damaged = NewDevice(QStringLiteral("TLCD"));
  TMemoryStream in(bytes);
  TReader reader(in);
  EXPECT_THROW(damaged->readFromStream(in, reader), EDeviceRecordError);
}

TEST_F(Lcd, TheFormShowsAndTakesThePortTypeScreenAndStopFlag) {
  TDeviceHarness h(QStringLiteral("TLCD"));
  auto& lcd = h.DeviceAs<TLCD>();
  lcd.BaseAddress = 0x278;
  lcd.Screens[7]->Inserts[0]->Text = QStringLiteral("seven");
  auto shown = WhenModal<TLCDDlg>([](TLCDDlg* d) {
    EXPECT_TRUE(d->LPT2Btn->isChecked());
    EXPECT_EQ(d->TypeCombo->currentIndex(), 11);
    EXPECT_EQ(d->Screens[7]->Inserts[0]->Text, "seven");
    EXPECT_EQ(d->windowTitle(), "LCD");
    d->AndereBtn->click();
    d->PortEdit->setText(QStringLiteral("3BC"));
    d->TypeCombo->setCurrentIndex(2);
    d->cb_clearOnStop->setChecked(true);
    d->Screens[7]->Inserts[0]->Text = QStringLiteral("changed");
    d->OKBtn->click();
  });
  EXPECT_EQ(h.Hardware().EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(lcd.BaseAddress, 0x3BC);
  EXPECT_EQ(lcd.Ports[0]->BaseAddress, 0x3BC);
  EXPECT_EQ(lcd.Control->DisplayType, 2);
  EXPECT_TRUE(lcd.ClearAtStop);
  EXPECT_EQ(lcd.Screens[7]->Inserts[0]->Text, "changed");
  // An address the form has no button for shows as three digits; OK unchanged keeps it.
  shown = WhenModal<TLCDDlg>([](TLCDDlg* d) {
    EXPECT_TRUE(d->AndereBtn->isChecked());
    EXPECT_EQ(d->PortEdit->text(), "3BC");
    d->OKBtn->click();
  });
  h.Hardware().EditProperties();
  EXPECT_EQ(lcd.BaseAddress, 0x3BC);
}

}  // namespace
