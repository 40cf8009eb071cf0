// The device, port and pin model: records byte for byte, the proxy list, the value helpers
// and the configuration snapshot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>


#include "core/class_registry.h"
#include "editor/palette.h"
#include "tests/fakes/device_harness.h"
#include "tests/io/io_fixtures.h"

namespace {

// Every test shares the device classes that SetUpTestSuite registers once before the suite's first
// test, while FLanguage, as a member, is a new guard built with 1 for each test, including those
// that set Language themselves.
class DeviceModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestDevices(); }
  TLanguageGuard FLanguage{1};
};

// Construction and Create are separate steps, and every port in these tests goes through both
// before it is written, read or indexed.
template <class P>
std::unique_ptr<P> NewPort() {
  auto p = std::make_unique<P>();
  p->Create();
  return p;
}

// Serialises the port's own record alone, so the result can be set against the hex tables byte for
// byte.
QByteArray PortRecord(TIOPort& port) {
  return RecordBytes([&](TStream& s, TWriter& w) { port.writeToStream(s, w); });
}

void ReadPort(TIOPort& port, const QByteArray& bytes) {
  ReadRecordToEnd(bytes, [&](TStream& s, TReader& r) { port.readFromStream(s, r); });
}

// One analog output pin at $378: description "Kanal 0", name "AO0", range 0 .. 10, adjustable,
// value 2.5, raw 0 .. 255, factor 1, offset 0, direction 1, first parameter 300.
const char* const kPortV1 =
    "06 12 'Analogue outputs^1' 03 78 03 08 02 01"
    "06 09 'Kanal 0^1' 06 03 'AO0' 02 00 02 00"
    "05 00 00 00 00 00 00 00 00 00 00"
    "05 00 00 00 00 00 00 00 A0 02 40"
    "09"
    "05 00 00 00 00 00 00 00 A0 00 40"
    "02 00 03 FF 00"
    "05 00 00 00 00 00 00 00 80 FF 3F"
    "05 00 00 00 00 00 00 00 00 00 00"
    "02 01 02 00 02 00 02 00"
    "03 2C 01 02 00 02 00 02 00 02 00 02 00 02 00 02 00 02 00 02 00 02 00";

// The same port as an old file stores it: no carets, pin records end after RawMax.
const char* const kPortV0 =
    "06 10 'Analogue outputs' 03 78 03 08 02 01"
    "06 07 'Kanal 0' 06 03 'AO0' 02 00 02 00"
    "05 00 00 00 00 00 00 00 00 00 00"
    "05 00 00 00 00 00 00 00 A0 02 40"
    "09"
    "05 00 00 00 00 00 00 00 A0 00 40"
    "02 00 03 FF 00";

}  // namespace

// Writes a port built by hand and compares it with kPortV1, then reads kPortV1 into a fresh port
// and checks each field the table's comment lists.
TEST_F(DeviceModel, PortAndPinRecordsAreByteExact) {
  auto port = NewPort<TAOutPort>();
  port->BaseAddress = 0x378;
  TPin& pin = port->AddPin(QStringLiteral("Kanal 0"), QStringLiteral("AO0"), 0, 10, true);
  // The port is made an output after its pin exists, and the read-back below expects that pin to
  // carry Direction 1.
  port->SetInputPort(false);
  pin.Value = 2.5L;
  pin.Params[0] = 300;
  // Comparing the toHex(' ') forms instead of raw bytes makes a mismatch print as spaced byte
  // pairs.
  EXPECT_EQ(PortRecord(*port).toHex(' '), Hex(kPortV1).toHex(' '));

  auto back = NewPort<TAOutPort>();
  ReadPort(*back, Hex(kPortV1));
  ASSERT_EQ(back->PinCount(), 1);
  const TPin& p = *back->Pins[0];
  // The caret texts of kPortV1 load as version 1, while kPortV0, which has none, loads as version
  // 0 in the next test.
  EXPECT_EQ(back->LoadedVersion, 1);
  EXPECT_EQ(back->BaseAddress, 0x378);
  EXPECT_EQ(p.Description, QStringLiteral("Kanal 0"));
  EXPECT_EQ(p.Name, QStringLiteral("AO0"));
  EXPECT_EQ(p.Max, 10.0L);
  EXPECT_EQ(p.Value, 2.5L);
  EXPECT_TRUE(p.RangeAdjustable);
  EXPECT_EQ(p.RawMax, 255);
  EXPECT_EQ(p.Params[0], 300);
  EXPECT_EQ(p.Direction, 1);
}

TEST_F(DeviceModel, OldRecordsWithoutCaretGetDefaultsAndDirectionsFromThePort) {
  for (bool input : {false, true}) {
    QByteArray bytes = Hex(kPortV0);
    // Both passes read the same record except for this one byte, so any difference in IsInputPort
    // and in the pin's Direction comes from the flag alone.
    bytes[2 + 16 + 3] = input ? char(9) : char(8);  // the port's input flag
    auto port = NewPort<TAOutPort>();
    ReadPort(*port, bytes);
    EXPECT_EQ(port->LoadedVersion, 0);
    EXPECT_EQ(port->IsInputPort, input);
    ASSERT_EQ(port->PinCount(), 1);
    const TPin& p = *port->Pins[0];
    // The old pin record stores no direction, so the pin takes it from its port: 0 on an input
    // port, 1 on an output port.
    EXPECT_EQ(p.Direction, input ? 0 : 1);
    // The fields past RawMax get defaults (factor 1, offset 0, first parameter 0), while the
    // stored value 2.5 still loads.
    EXPECT_EQ(p.Factor, 1.0L);
    EXPECT_EQ(p.Offset, 0.0L);
    EXPECT_EQ(p.Params[0], 0);
    EXPECT_EQ(p.Value, 2.5L);
  }
}

TEST_F(DeviceModel, CaretsInTextsBecomeBlanksAndTheRecordStillLoads) {
  auto port = NewPort<TDOutPort>();
  port->Name = QStringLiteral("a^b^c");
  port->Pins[0]->Description = QStringLiteral("x^^y");
  // Writing the record is what turns the carets into blanks on the live port, so the next two
  // checks read the written objects, not the bytes.
  const QByteArray record = PortRecord(*port);
  EXPECT_EQ(port->Name, QStringLiteral("a b c"));
  EXPECT_EQ(port->Pins[0]->Description, QStringLiteral("x  y"));
  auto back = NewPort<TDOutPort>();
  ReadPort(*back, record);
  // The blanks survive the round trip, and the record still parses, because no caret of the user's
  // text reaches the file.
  EXPECT_EQ(back->Pins[0]->Description, QStringLiteral("x  y"));
  EXPECT_EQ(back->Name, QStringLiteral("Digital outputs"));  // the constructor's name stays
}

TEST_F(DeviceModel, BadRecordsAreReadErrorsThatNameTheFault) {
  struct Case {
    QByteArray Bytes;
    const char* Names;
  };
  QByteArray badTail = Hex(kPortV1);
  // Puts a non-digit where the pin description's version follows its caret; the error text must
  // quote the damaged text.
  badTail.replace(QByteArray("Kanal 0^1"), QByteArray("Kanal 0^x"));
  QByteArray badPortTail = Hex(kPortV1);
  // The same damage in the port's name instead of the pin's description.
  badPortTail.replace(QByteArray("outputs^1"), QByteArray("outputs^?"));
  QByteArray hugeCount = Hex(kPortV1);
  // Swaps the encoded pin count for a far larger one; the case list below gives the number the
  // error has to name.
  hugeCount.replace(Hex("08 02 01 06 09"), Hex("08 04 00 00 00 40 06 09"));
  QByteArray negativeCount = Hex(kPortV1);
  // Swaps the pin count for one that reads as negative, which the error must name as -1.
  negativeCount.replace(Hex("08 02 01 06 09"), Hex("08 02 FF 06 09"));
  const std::vector<Case> cases = {{badTail, "Kanal 0^x"},
                                   {badPortTail, "outputs^?"},
                                   {hugeCount, "1073741824"},
                                   {negativeCount, "-1"},
                                   {Hex(kPortV1).left(60), nullptr}};
  for (const Case& c : cases) {
    auto port = NewPort<TAOutPort>();
    TMemoryStream stream(c.Bytes);
    TReader reader(stream);
    try {
      port->readFromStream(stream, reader);
      // Reaching this line means readFromStream returned normally, which counts as a failure for
      // every case; an exception other than EReadError leaves the test as a failure through gtest.
      ADD_FAILURE() << "read without error: " << c.Names;
    } catch (const EReadError& e) {
      if (c.Names) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.Names))) << e.what();
      }
    }
  }
}

TEST_F(DeviceModel, LibraryPagesKeepConstructorTextsCircuitsTakeTheFile) {
  auto stored = NewPort<TDOutPort>();
  stored->Pins[3]->Description = QStringLiteral("Motor");
  stored->Pins[3]->Name = QStringLiteral("M");
  stored->Pins[3]->Max = 12;
  const QByteArray record = PortRecord(*stored);
  for (bool library : {true, false}) {
    // IoPortsLibraryLoading is a global, so it is cleared straight after the read and before any
    // expectation can stop the loop.
    IoPortsLibraryLoading = library;
    auto port = NewPort<TDOutPort>();
    ReadPort(*port, record);
    IoPortsLibraryLoading = false;
    EXPECT_EQ(port->Pins[3]->Description, library ? "Bit 3" : "Motor");
    EXPECT_EQ(port->Pins[3]->Name, library ? "DO3" : "M");
    // Max comes from the file in both modes; only the description and the name depend on the flag.
    EXPECT_EQ(port->Pins[3]->Max, 12.0L);
  }
}

namespace {

// A device whose class describes its pins in the user's language.
class TWordyDevice : public TIOInterface {
 public:
  // Builds one port with three pins whose descriptions Lang3 picks by the current Language, then
  // makes the port an input port before RebuildPinList so that the proxy list sees three inputs.
  void Create() override {
    TIOInterface::Create();
    Ports.push_back(std::make_unique<TIOPort>());
    TIOPort& port = *Ports.back();
    port.Create();
    for (int i = 0; i < 3; ++i)
      port.AddPin(Lang3("Eingang ", "Input ", "Entrée ") + QString::number(i),
                  QStringLiteral("I%1").arg(i), 0, 5, false);
    port.SetInputPort(true);
    RebuildPinList();
  }
};

}  // namespace

// A project made in one language and opened in another shows the descriptions the device's
// class gives in the new one; a description the user wrote stays as written.
TEST_F(DeviceModel, StockPinDescriptionsFollowTheLanguageUserTextsStay) {
  RegisterDeviceClass<TWordyDevice>(QStringLiteral("TWordyDevice"));
  // Language 0 writes the stock descriptions in the first of Lang3's three texts, and pin 1 gets a
  // text the user typed.
  Language = 0;
  auto made = NewDevice(QStringLiteral("TWordyDevice"));
  made->Ports[0]->Pins[1]->Description = QStringLiteral("Pumpe");
  const QByteArray record =
      RecordBytes([&](TStream& s, TWriter& w) { made->writeToStream(s, w); });
  const struct {
    uint8_t Language;
    const char* First;
  } cases[] = {{1, "Input 0"}, {2, "Entrée 0"}, {0, "Eingang 0"}};
  for (const auto& c : cases) {
    Language = c.Language;
    auto read = NewDevice(QStringLiteral("TWordyDevice"));
    ReadRecordToEnd(record, [&](TStream& s, TReader& r) { read->readFromStream(s, r); });
    const auto& pins = read->Ports[0]->Pins;
    EXPECT_EQ(pins[0]->Description, QString::fromUtf8(c.First));
    EXPECT_EQ(pins[1]->Description, "Pumpe");
    // Pin 2's stock description differs in each language, so only its trailing index is checked.
    EXPECT_EQ(pins[2]->Description.right(1), "2");
    EXPECT_EQ(read->GetInputPinDescription(0), pins[0]->Description) << "the proxies too";
    EXPECT_EQ(read->Ports[0]->Pins.size(), 3u);
  }
}

TEST_F(DeviceModel, StoredDeviceNamesAreKeptOnlyForInstrumentChoices) {
  for (const char* cls : {"TDMMInterface", "TTestDevice89"}) {
    auto device = NewDevice(QString::fromLatin1(cls));
    device->Name = QStringLiteral("Meter 7");
    TMemoryStream stream;
    TWriter writer(stream);
    device->writeToStream(stream, writer);
    auto back = NewDevice(QString::fromLatin1(cls));
    // The same stream is rewound and read, so the device record written by writeToStream is read
    // back as it stands.
    stream.SetPosition(0);
    TReader reader(stream);
    back->readFromStream(stream, reader);
    EXPECT_EQ(back->Name == "Meter 7", QString::fromLatin1(cls) == "TDMMInterface") << cls;
  }
  // Class names compare exactly.
  EXPECT_EQ(NewDevice(QStringLiteral("tdmminterface")), nullptr);
  EXPECT_EQ(NewDevice(QStringLiteral("TNoSuchDevice")), nullptr);
  EXPECT_EQ(NewDevice(QStringLiteral("TTestDevice89"))->ClassName(), "TTestDevice89");
}

TEST_F(DeviceModel, ProxyListHoldsOutputsFirstAndRoutesTheValues) {
  auto device = NewDevice(QStringLiteral("TTestDevice89"));
  // 8 outputs and 9 inputs make 17 proxies, with the outputs at indices 0 to 7.
  EXPECT_EQ(device->OutputPinCount, 8);
  EXPECT_EQ(device->InputPinCount(), 9);
  EXPECT_EQ(device->PinCount(), 17);
  EXPECT_EQ(device->GetOutputPinName(7), "DO7");
  EXPECT_EQ(device->GetInputPinName(0), "DI0");
  EXPECT_EQ(device->GetInputPinName(8), "EXTRA");
  EXPECT_EQ(device->GetInputPinDescription(8), "Extra");
  // Proxy 16 is input 8 (16 minus the 8 outputs), "EXTRA", which lives in port 2 as its pin 0.
  EXPECT_EQ(device->Pins[16]->PortIndex, 2);
  EXPECT_EQ(device->Pins[16]->PinIndex, 0);
  // Input indices run 0 to 8, so 9, -1 and 100 all give MissingPinText.
  for (int32_t bad : {9, -1, 100})
    EXPECT_EQ(device->GetInputPinName(bad), MissingPinText());
  // Output indices end at 7, so 17 is out of range.
  EXPECT_EQ(device->GetOutputPinDescription(17), MissingPinText());
  // Values live in the ports, never in the proxies.
  device->SetOutputValue(2, 5.0L);
  device->SetOutputString(2, QStringLiteral("t"));
  EXPECT_EQ(device->Ports[0]->Pins[2]->Value, 5.0L);
  EXPECT_EQ(device->Ports[0]->Pins[2]->StringValue, "t");
  // The proxy's own Value stays 0 because the device's setters write to the port's pin.
  EXPECT_EQ(device->Pins[2]->Value, 0.0L);
  EXPECT_EQ(device->GetOutputValue(2), 5.0L);
  device->Ports[2]->Pins[0]->SetValue(3.25L);
  // Input 8 routes to Ports[2]->Pins[0], and SetValue gave that pin a non-zero timestamp.
  EXPECT_EQ(device->GetInputValue(8), 3.25L);
  EXPECT_NE(device->GetInputTimestamp(8), 0);
  // Past the device's inputs (or before them) there is no proxy to follow: empty readings.
  for (int32_t bad : {9, 100, -1, -9}) {
    EXPECT_EQ(device->GetInputValue(bad), 0.0L) << bad;
    EXPECT_EQ(device->GetInputString(bad), QString()) << bad;
    EXPECT_EQ(device->GetInputTimestamp(bad), 0) << bad;
  }
  device->ResetOutputs();
  EXPECT_EQ(device->GetOutputValue(2), 0.0L);
  // A pin with another direction has no proxy.
  device->Ports[1]->Pins[4]->Direction = 7;
  EXPECT_EQ(device->InputPinCount(), 8);
  EXPECT_EQ(device->GetInputPinName(4), "DI5");

  auto inputs = NewDevice(QStringLiteral("TInputOnlyDevice"));
  EXPECT_EQ(inputs->OutputPinCount, 0);
  EXPECT_EQ(inputs->InputPinCount(), 8);
}

TEST_F(DeviceModel, PortLevelReadsOutsideThePinsGiveZero) {
  auto port = NewPort<TDInPort>();
  port->Pins[7]->StringValue = QStringLiteral("x");
  // PinCount is one past the last pin, so it reads like -1: zero.
  EXPECT_EQ(port->GetInputValue(port->PinCount()), 0.0L);
  EXPECT_EQ(port->GetInputValue(-1), 0.0L);
  EXPECT_EQ(port->GetInputString(8), QString());
  EXPECT_EQ(port->GetInputTimestamp(8), 0);
  // Pin 7 is in range, so its text is returned even though no value was set.
  EXPECT_EQ(port->GetInputString(7), "x");
}

TEST_F(DeviceModel, BitMasksCoverEveryPinOfThePort) {
  auto port = NewPort<TAInPort>();
  for (int i = 0; i < 20; ++i) port->AddPin(QString(), QString(), 0, 5, false);
  // Every pin starts high, so SetBits16 has to drive the cleared bits low, not merely leave them
  // alone.
  for (auto& pin : port->Pins) pin->Value = 5;
  port->SetBits16(0xA5C3);
  const int64_t stamp = port->Pins[0]->Timestamp;
  for (int i = 0; i < 20; ++i) {
    // Bits past 15 do not exist in a 16-bit mask, so pins 16 to 19 must go low; 0xA5C3 sets bits
    // 0, 1, 6, 7, 8, 10, 13 and 15.
    const bool high = i < 16 && ((0xA5C3 >> i) & 1);
    EXPECT_EQ(port->Pins[size_t(i)]->Value, high ? 5.0L : 0.0L) << i;
    // One SetBits16 call gives every pin the same timestamp.
    EXPECT_EQ(port->Pins[size_t(i)]->Timestamp, stamp);
  }
  EXPECT_EQ(port->GetBits16(), 0xA5C3);
  // 0x000F0001 sets bit 0 and bits 16 to 19, so GetBits16 keeps only the low word, 0x0001.
  port->SetBits32(0x000F0001u);
  EXPECT_EQ(port->GetBits32(), 0x000F0001u);
  EXPECT_EQ(port->GetBits16(), 0x0001);
  port->Pins[1]->Value = 2.5L;  // high means strictly above 2.5
  EXPECT_EQ(port->GetBits16() & 2, 0);
}

// The level test reads the value's bits; it must agree with the float compare everywhere,
// including the encodings the x87 unit treats as invalid (which compare as not above).
TEST_F(DeviceModel, HighMeansAboveTwoAndAHalfForEveryEncoding) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const std::vector<Extended> values = {
      0, -0.0L, 2.5L, std::nextafter(2.5L, 5.0L), std::nextafter(2.5L, 0.0L), 2.75L, 3, 4,
      5, 1e300L, -5, -2.75L, inf, -inf, std::numeric_limits<Extended>::quiet_NaN(),
      std::numeric_limits<Extended>::denorm_min(), std::numeric_limits<Extended>::max(),
      std::numeric_limits<Extended>::lowest()};
  TPin pin;
  for (Extended v : values) {
    pin.Value = v;
    // The bit reading must agree with the float compare, which is false for NaN and for every
    // value at or below 2.5.
    EXPECT_EQ(pin.IsHigh(), v > 2.5L) << double(v);
  }
  // Encodings without the integer bit (an unnormal of about 3, a pseudo-infinity) and a
  // pseudo-NaN: never high.
  struct TBits {
    uint64_t Mantissa;
    uint16_t SignExponent;
  };
  for (TBits bits : {TBits{0x4000000000000000u, 0x4000}, TBits{0, 0x7FFF},
                     TBits{0x4000000000000000u, 0x7FFF}}) {
    pin.Value = 0;
    // Writes the x87 extended layout by hand: eight bytes of mantissa, then two of sign and
    // exponent.
    std::memcpy(&pin.Value, &bits.Mantissa, 8);
    std::memcpy(reinterpret_cast<char*>(&pin.Value) + 8, &bits.SignExponent, 2);
    EXPECT_FALSE(pin.IsHigh()) << std::hex << bits.SignExponent << " " << bits.Mantissa;
    // The float compare also reports these encodings as not above 2.5, which is what IsHigh must
    // match.
    EXPECT_FALSE(pin.Value > 2.5L);
  }
}

TEST_F(DeviceModel, HexToWordTable) {
  const std::vector<std::pair<const char*, uint16_t>> cases = {
      {"3f8", 1016}, {"12345", 0x2345}, {"", 0}, {"G0", 0}, {"0378", 888},
      {"FFFF", 65535}, {"x1", 1}, {"ffffffff", 65535}};
  // "3f8" is 1016 and "0378" is 888; a longer text keeps its low sixteen bits, so "12345" gives
  // 0x2345, and an empty text gives 0.
  for (auto [text, value] : cases) EXPECT_EQ(HexToWord(QString::fromLatin1(text)), value) << text;
}

TEST_F(DeviceModel, RoundSignificantTable) {
  struct Case {
    int n;
    Extended x, expected;
  };
  const std::vector<Case> cases = {{3, 123.456L, 123},         {2, 0.012345L, 0.012L},
                                   {0, 1.23456L, 1.23456L},    {12, 1.23456L, 1.23456L},
                                   {3, 0, 0},                  {1, 25, 20},
                                   {1, 35, 40},                {4, -98765.4L, -98770},
                                   {3, 9.996L, 10}};
  // n of 0 or 12 leaves 1.23456 as it is; at one digit 25 goes to 20 and 35 to 40, so the half
  // goes to the even digit; 9.996 at three digits carries up to 10.
  for (const Case& c : cases)
    EXPECT_NEAR(double(RoundSignificant(c.n, c.x)), double(c.expected),
                std::fabs(double(c.expected)) * 1e-12)
        << c.n << " " << double(c.x);
  EXPECT_TRUE(std::isinf(RoundSignificant(3, INFINITY)));
}

TEST_F(DeviceModel, RawConversionsClampAndRoundHalfEven) {
  TPin pin;
  pin.Min = 0;
  pin.Max = 10;
  pin.RawMin = 0;
  pin.RawMax = 1000;
  const std::vector<std::pair<Extended, uint16_t>> cases = {
      {5, 500}, {-1, 0}, {11, 1000}, {0.0125L, 1} /* 1.25 */, {0.0135L, 1}, {NAN, 0}};
  for (auto [value, raw] : cases) {
    pin.Value = value;
    EXPECT_EQ(pin.ValueToRaw(), raw) << double(value);
  }
  pin.Value = 0.0025L;  // 0.25 -> 0; 0.0015 -> 0.15 -> 0
  EXPECT_EQ(pin.ValueToRaw(), 0);
  // Halfway between two codes of an 8-bit range: the half rounds to even.
  TPin byte;
  byte.Max = 5;
  byte.RawMax = 255;
  byte.Value = 2.5L;
  // 2.5 of 0 .. 5 scales to 127.5 of 0 .. 255, and the tie goes to the even code, 128.
  EXPECT_EQ(byte.ValueToRaw(), 128);
  // 250 of 0 .. 1000 maps back to 2.5 of 0 .. 10.
  pin.SetFromRaw(250);
  EXPECT_EQ(pin.Value, 2.5L);
  pin.Value = 2.5L;
  EXPECT_EQ(pin.RoundValue(), 2);
  pin.Value = 3.5L;
  EXPECT_EQ(pin.RoundValue(), 4);
  // 3.5 is high, and the comma makes SetDigital(false) run before the second IsHigh, which must
  // then be false.
  EXPECT_TRUE(pin.IsHigh() && (pin.SetDigital(false), !pin.IsHigh()));
}

TEST_F(DeviceModel, SnapshotRestoresEveryChangeOfTheDevice) {
  auto device = NewDevice(QStringLiteral("TTestDevice89"));
  // getKonfigData fills the ConfigSnapshot global as well as the address text, its value and
  // BoardList.
  device->getKonfigData();
  ASSERT_TRUE(ConfigSnapshot);
  EXPECT_EQ(device->BaseAddressText, "0378");
  EXPECT_EQ(device->BaseAddressValue, 888);
  EXPECT_EQ(BoardList.size(), 128);
  EXPECT_EQ(BoardList.back(), "Board #127");
  device->Ports[0]->Pins[1]->Description = QStringLiteral("changed");
  // Turning an input pin into an output raises the outputs to 9 once RebuildPinList runs.
  device->Ports[1]->Pins[0]->Direction = 1;
  device->BaseAddress = 0x300;
  device->RebuildPinList();
  EXPECT_EQ(device->OutputPinCount, 9);
  // Restoring brings back the description, the address and the pin list, and it clears the
  // snapshot.
  device->RestoreKonfigData();
  EXPECT_FALSE(ConfigSnapshot);
  EXPECT_EQ(device->Ports[0]->Pins[1]->Description, "Bit 1");
  EXPECT_EQ(device->GetOutputPinDescription(1), "Bit 1");
  EXPECT_EQ(device->BaseAddress, 0x378);
  EXPECT_EQ(device->OutputPinCount, 8);
  // OK keeps the changes and drops the snapshot.
  device->getKonfigData();
  device->Ports[0]->Pins[1]->Description = QStringLiteral("kept");
  // SetKonfigData drops the snapshot, so the RestoreKonfigData after it has nothing to restore and
  // the edit stays.
  device->SetKonfigData();
  EXPECT_FALSE(ConfigSnapshot);
  device->RestoreKonfigData();
  EXPECT_EQ(device->Ports[0]->Pins[1]->Description, "kept");
}

TEST_F(DeviceModel, InfoLinesAndIniKeys) {
  auto device = NewDevice(QStringLiteral("TTestDevice89"));
  device->Ports[2]->BaseAddress = 200;
  device->BuildInfoLines();
  EXPECT_EQ(device->InfoLines,
            (QStringList{"Digital outputs: 0378", "Digital inputs: 0378",
                         "Analogue inputs: keine"}));
  TIniSection ini(QStringLiteral("1.TST1"));
  device->BaseAddress = 0x2F8;
  ini.Save(*device);
  // The address is saved as four upper-case hex digits.
  EXPECT_EQ(ini.Text("Basisadresse"), "02F8");
  EXPECT_EQ(ini.Text("Name"), "Test 8/9");
  auto other = NewDevice(QStringLiteral("TTestDevice89"));
  ini.Load(*other);
  EXPECT_EQ(other->BaseAddress, 0x2F8);
  // Loading the address also gives it to the device's ports.
  EXPECT_EQ(other->Ports[1]->BaseAddress, 0x2F8);
  ini.Load(*other, QStringLiteral("missing"));
  // Loading from a section that does not exist leaves a base address of 0.
  EXPECT_EQ(other->BaseAddress, 0);
}
