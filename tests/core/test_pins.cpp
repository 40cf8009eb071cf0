#include "tests/support/locales.h"
#include "core/component.h"
#include "core/pins.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

enum class TWrite { Digital, Analog, Level, String };

// One write by one output on the net under test; the first driver is the inputs' source.
struct TDrive {
  const char* name;  // "$" makes a text output
  bool inverted;
  TWrite op;
  Extended x = 0;    // Analog, Level; Digital: level = x != 0
  const char* text = "";
};

struct TRow {
  const char* what;
  int driverCount;  // outputs on the net, 0 = the input is open
  std::vector<TDrive> writes;  // in this order; driver index = position mod driverCount
  bool inputInverted;
  bool digital;
  Extended analog;
  int32_t intValue;
  Extended level;
  std::optional<QString> text;  // nullopt: text of this value is not the point of the row
  std::vector<Extended> netValues;  // Value of each driver afterwards
};

bool SameValue(Extended a, Extended b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// A component with one input and one output, used as either end of a net.
class TPinTestComponent : public TIOBauteil {
 public:
  QString GetTypeCaption() override { return QStringLiteral("Pin test"); }
};

void RunRow(const TRow& row) {
  SCOPED_TRACE(row.what);
  std::vector<std::unique_ptr<TPinTestComponent>> drivers;
  for (int k = 0; k < row.driverCount; ++k) {
    auto c = std::make_unique<TPinTestComponent>();
    c->Create();
    c->SetOutputCount(1);
    drivers.push_back(std::move(c));
  }
  for (size_t k = 0; k < drivers.size(); ++k) {
    TBauteilPin& out = drivers[k]->Outputs[0];
    const TDrive& first = row.writes[k];
    out.SetName(QString::fromUtf8(first.name));
    out.Inverted = first.inverted;
    if (drivers.size() > 1) {
      std::vector<TBauteilPin*> joined;
      for (auto& other : drivers) joined.push_back(&other->Outputs[0]);
      out.SetJoined(joined);
    }
  }
  TPinTestComponent reader;
  reader.Create();
  reader.SetInputCount(1);
  reader.Inputs[0].Inverted = row.inputInverted;
  if (!drivers.empty()) reader.Inputs[0].Source = &drivers[0]->Outputs[0];

  for (size_t w = 0; w < row.writes.size(); ++w) {
    const TDrive& d = row.writes[w];
    TIOBauteil& c = *drivers[w % drivers.size()];
    switch (d.op) {
      case TWrite::Digital: c.SetDigitalOutput(0, d.x != 0); break;
      case TWrite::Analog: c.SetAnalogOutput(0, d.x); break;
      case TWrite::Level: c.SetOutputLevel(0, d.x); break;
      case TWrite::String: c.SetOutputString(0, QString::fromUtf8(d.text)); break;
    }
  }

  EXPECT_EQ(reader.GetDigitalInput(0), row.digital);
  EXPECT_TRUE(SameValue(reader.GetAnalogInput(0), row.analog)) << double(reader.GetAnalogInput(0));
  EXPECT_EQ(reader.GetIntInput(0), row.intValue);
  EXPECT_TRUE(SameValue(reader.GetInputLevel(0), row.level)) << double(reader.GetInputLevel(0));
  if (row.text) {
    EXPECT_EQ(reader.GetInputString(0), *row.text);
  }
  ASSERT_EQ(row.netValues.size(), drivers.size());
  for (size_t k = 0; k < drivers.size(); ++k)
    EXPECT_TRUE(SameValue(drivers[k]->Outputs[0].Value, row.netValues[k]))
        << "driver " << k << ": " << double(drivers[k]->Outputs[0].Value);
}

const Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
const Extended Third = 1.0L / 3.0L;

// The whole pin rule set: what open and inverted inputs read, how inverted outputs drive,
// how outputs on one net combine, and how text crosses between text and number pins.
const std::vector<TRow> Rows = {
    // Open inputs.
    {"open input", 0, {}, false, true, 0, 0, 5, QString(), {}},
    {"open inverted input", 0, {}, true, false, 0, 0, 0, QString(), {}},
    // Reading a single numeric source.
    {"2.5 is high", 1, {{"A0", false, TWrite::Analog, 2.5L}}, false, true, 2.5L, 2, 2.5L,
     QStringLiteral("2,5"), {2.5L}},
    {"2.5 on an inverted input", 1, {{"A0", false, TWrite::Analog, 2.5L}}, true, false, -2.5L,
     0, 5, QStringLiteral("2,5"), {2.5L}},
    {"6 on an inverted input", 1, {{"A0", false, TWrite::Analog, 6}}, true, false, -6, 0, 0,
     QStringLiteral("6"), {6}},
    {"3.5 rounds to even 4", 1, {{"A0", false, TWrite::Analog, 3.5L}}, false, true, 3.5L, 4,
     3.5L, QStringLiteral("3,5"), {3.5L}},
    {"70000 is limited", 1, {{"A0", false, TWrite::Analog, 70000}}, false, true, 70000, 65535,
     70000, QStringLiteral("70000"), {70000}},
    {"-3 is limited", 1, {{"A0", false, TWrite::Analog, -3}}, false, false, -3, 0, -3,
     QStringLiteral("-3"), {-3}},
    {"NaN reads as integer 0", 1, {{"A0", false, TWrite::Analog, NaN}}, false, false, NaN, 0,
     NaN, std::nullopt, {NaN}},
    {"a third as text", 1, {{"A0", false, TWrite::Analog, Third}}, false, false, Third, 0, Third,
     QStringLiteral("0,33333333"), {Third}},
    // Inverted outputs.
    {"inverted logic output high", 1, {{"A0", true, TWrite::Digital, 1}}, false, false, 0, 0, 0,
     QStringLiteral("0"), {0}},
    {"inverted logic output low", 1, {{"A0", true, TWrite::Digital, 0}}, false, true, 5, 5, 5,
     QStringLiteral("5"), {5}},
    {"inverted analog output", 1, {{"A0", true, TWrite::Analog, 2}}, false, false, -2, 0, -2,
     QStringLiteral("-2"), {-2}},
    {"inverted level 5 drives 0", 1, {{"A0", true, TWrite::Level, 5}}, false, false, 0, 0, 0,
     QStringLiteral("0"), {0}},
    {"inverted level 0 drives 5", 1, {{"A0", true, TWrite::Level, 0}}, false, true, 5, 5, 5,
     QStringLiteral("5"), {5}},
    {"inverted level 3 drives -3", 1, {{"A0", true, TWrite::Level, 3}}, false, false, -3, 0, -3,
     QStringLiteral("-3"), {-3}},
    // Several outputs on one net.
    {"wired OR, high written first", 2,
     {{"A0", false, TWrite::Digital, 1}, {"A0", false, TWrite::Digital, 0}}, false, true, 5, 5, 5,
     QStringLiteral("5"), {5, 5}},
    {"wired OR, high written last", 2,
     {{"A0", false, TWrite::Digital, 0}, {"A0", false, TWrite::Digital, 1}}, false, true, 5, 5, 5,
     QStringLiteral("5"), {5, 5}},
    {"wired OR, both low", 2,
     {{"A0", false, TWrite::Digital, 0}, {"A0", false, TWrite::Digital, 0}}, false, false, 0, 0,
     0, QStringLiteral("0"), {0, 0}},
    {"numeric outputs add up", 2,
     {{"A0", false, TWrite::Analog, 1.5L}, {"A0", false, TWrite::Analog, 2}}, false, true, 3.5L,
     4, 3.5L, QStringLiteral("3,5"), {3.5L, 3.5L}},
    {"levels add up, inverted driver negated", 2,
     {{"A0", false, TWrite::Level, 4}, {"A0", true, TWrite::Level, 1}}, false, true, 3, 3, 3,
     QStringLiteral("3"), {3, 3}},
    {"the last writer's rule decides: OR of 3 and 0", 2,
     {{"A0", false, TWrite::Analog, 3}, {"A0", false, TWrite::Digital, 0}}, false, true, 5, 5, 5,
     QStringLiteral("5"), {5, 5}},
    {"the last writer's rule decides: OR of 2 and 0", 2,
     {{"A0", false, TWrite::Analog, 2}, {"A0", false, TWrite::Digital, 0}}, false, false, 0, 0, 0,
     QStringLiteral("0"), {0, 0}},
    // Text nets.
    {"text read as number", 1, {{"$A0", false, TWrite::String, 0, "12,5 V"}}, false, true, 12.5L,
     12, 12.5L, QStringLiteral("12,5 V"), {12.5L}},
    {"text TRUE in any case", 1, {{"$A0", false, TWrite::String, 0, "true"}}, false, true, 5, 5, 5,
     QStringLiteral("true"), {5}},
    {"text without digits", 1, {{"$A0", false, TWrite::String, 0, "off"}}, false, false, 0, 0, 0,
     QStringLiteral("off"), {0}},
    {"text inverted input: numbers negate, text stays", 1,
     {{"$A0", false, TWrite::String, 0, "7"}}, true, false, -7, 0, 0, QStringLiteral("7"), {7}},
    {"number written to a text pin is read from its text", 1,
     {{"$A0", false, TWrite::String, 0, "4"}, {"$A0", false, TWrite::Analog, 1}}, false, true, 4, 4,
     4, QStringLiteral("4"), {1}},
    {"text on a number pin is read as its value", 1, {{"A0", false, TWrite::String, 0, "12.5"}},
     false, true, 12.5L, 12, 12.5L, QStringLiteral("12,5"), {12.5L}},
    {"text outputs are not combined", 2,
     {{"$A0", false, TWrite::String, 0, "1"}, {"$A0", false, TWrite::String, 0, "2"}}, false,
     false, 1, 1, 1, QStringLiteral("1"), {1, 2}},
};

}  // namespace

TEST(PinRules, ReadsWritesAndNetsFollowTheSignalRules) {
  UnderGermanAndC([] {
    for (const TRow& row : Rows) RunRow(row);
  });
}

TEST(PinRules, SingleDriverLeavesItsDriveValueAlone) {
  TPinTestComponent c;
  c.Create();
  c.SetOutputCount(1);
  c.Outputs[0].DriveValue() = 1.25L;
  c.SetAnalogOutput(0, 4);
  c.SetDigitalOutput(0, true);
  EXPECT_EQ(c.Outputs[0].DriveValue(), 1.25L);
  EXPECT_EQ(c.Outputs[0].Value, 5.0L);
}

// A logic write stores the bits of 5.0 and 0.0 as the x87 unit would, alone on its net or not:
// a later reader, a file or the change test sees the very same value.
TEST(PinRules, LogicWritesStoreExactlyFiveAndZero) {
  TPinTestComponent a, b;
  for (TPinTestComponent* c : {&a, &b}) {
    c->Create();
    c->SetOutputCount(1);
    c->Outputs[0].Value = -1234.5L;
  }
  a.SetDigitalOutput(0, true);
  EXPECT_TRUE(SameExtended(a.Outputs[0].Value, 5.0L));
  a.Outputs[0].Inverted = true;
  a.SetDigitalOutput(0, true);
  EXPECT_TRUE(SameExtended(a.Outputs[0].Value, 0.0L));
  a.Outputs[0].Inverted = false;
  const std::vector<TBauteilPin*> net = {&a.Outputs[0], &b.Outputs[0]};
  for (TBauteilPin* q : net) q->SetJoined(net);
  b.SetDigitalOutput(0, true);
  for (TBauteilPin* q : net) EXPECT_TRUE(SameExtended(q->Value, 5.0L));
  b.SetDigitalOutput(0, false);
  for (TBauteilPin* q : net) EXPECT_TRUE(SameExtended(q->Value, 0.0L));
}

TEST(PinRules, PinNamesAreCutAndMarkTextPins) {
  TBauteilPin pin;
  EXPECT_EQ(pin.Length(), 40);
  pin.SetName(QStringLiteral("$Textausgang1"));
  EXPECT_EQ(pin.Name(), QStringLiteral("$Textausga"));
  EXPECT_TRUE(pin.IsTextPin());
  pin.SetName(QStringLiteral("/Q"));
  EXPECT_FALSE(pin.IsTextPin());

  // Pins of one name share its text: renaming one leaves the others, a copy keeps its own.
  TBauteilPin other;
  EXPECT_TRUE(other.Name().isEmpty());
  other.SetName(QStringLiteral("/Q"));
  const TBauteilPin copy = other;
  pin.SetName(QStringLiteral("$T"));
  EXPECT_EQ(other.Name(), QStringLiteral("/Q"));
  EXPECT_EQ(copy.Name(), QStringLiteral("/Q"));
  EXPECT_FALSE(other.IsTextPin());
  EXPECT_TRUE(pin.IsTextPin());

  // A copy has layout and text of its own; assigning copies them.
  TBauteilPin copied = other;
  copied.X() = 5;
  copied.Text() = QStringLiteral("t");
  EXPECT_EQ(other.X(), 0);
  EXPECT_TRUE(other.Text().isEmpty());
  other = copied;
  copied.X() = 6;
  EXPECT_EQ(other.X(), 5);
  EXPECT_EQ(other.Text(), QStringLiteral("t"));
}

// A step reads a pin's value, source and flags: a pin is 32 bytes, the pins of a side lie
// side by side, and the component's two pin lists lie in its first cache line with its class
// pointer. The layout, name, text, drive value and joined list live outside the pin arrays,
// or a large circuit streams them through the cache every cycle.
TEST(PinRules, APinIsHalfACacheLineAndItsColdPartLiesElsewhere) {
  auto owned = std::make_unique<TPinTestComponent>();
  TPinTestComponent& c = *owned;
  c.Create();
  c.SetInputCount(3);
  c.SetOutputCount(2);
  const auto at = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const auto within = [&](const void* base, const void* field, size_t size, size_t limit) {
    return at(field) >= at(base) && at(field) + size <= at(base) + limit;
  };
  EXPECT_EQ(at(&c) % 64, 0u);
  for (TPinList* list : {&c.Inputs, &c.Outputs}) {
    EXPECT_TRUE(within(&c, list, sizeof *list, 64));
    const void* block = list->begin();
    const size_t blockSize = sizeof(TBauteilPin) * size_t(list->Count());
    EXPECT_EQ(at(list->end()) - at(list->begin()), 32u * size_t(list->Count()));
    for (TBauteilPin& pin : *list) {
      EXPECT_EQ(at(&pin) % 32, 0u);
      EXPECT_TRUE(within(&pin, &pin.Value, 10, 32));
      EXPECT_TRUE(within(&pin, &pin.Source, sizeof pin.Source, 32));
      EXPECT_TRUE(within(&pin, &pin.Inverted, 1, 32));
      const std::initializer_list<const void*> cold = {
          &pin.X(), &pin.Y(), &pin.Length(), &pin.Connected(), &pin.DriveValue(), &pin.Segment(),
          &pin.Text(), &pin.Joined()};
      for (const void* field : cold)
        EXPECT_FALSE(within(block, field, 1, blockSize));
    }
  }
  // Each pin of a list has a cold part of its own.
  const int32_t x = c.Inputs[1].X();
  c.Inputs[0].X() = x + 7;
  c.Inputs[1].Text() = QStringLiteral("b");
  EXPECT_EQ(c.Inputs[1].X(), x);
  EXPECT_EQ(c.Inputs[2].X(), x);
  EXPECT_TRUE(c.Inputs[0].Text().isEmpty());
}

// A run's preparation lays the pins out in the order of the steps. Moved, a pin keeps all it
// holds, and the sources and joined lists among the moved pins follow them.
TEST(PinRules, LayingPinsOutInStepOrderKeepsEveryPinAndLink) {
  // More pins than stay in the cache, made in one order and laid out in the reverse one.
  constexpr int32_t Count = 5000;
  std::vector<std::unique_ptr<TPinTestComponent>> made;
  for (int32_t i = 0; i < Count; ++i) {
    made.push_back(std::make_unique<TPinTestComponent>());
    made.back()->Create();
    made.back()->SetInputCount(1);
    made.back()->SetOutputCount(i % 3 == 0 ? 2 : 1);
  }
  // An unnormal value (no integer bit), which the x87 unit would not copy as it is.
  Extended odd = 0;
  const uint64_t mantissa = 0x4000'0000'0000'0001;
  const uint16_t exponent = 0x4001;
  std::memcpy(&odd, &mantissa, sizeof mantissa);
  std::memcpy(reinterpret_cast<char*>(&odd) + sizeof mantissa, &exponent, sizeof exponent);
  TBauteilPin outside;  // a driver of no component
  for (int32_t i = 0; i < Count; ++i) {
    TPinTestComponent& c = *made[size_t(i)];
    c.Inputs[0].Source = i == 0 ? &outside : &made[size_t(i - 1)]->Outputs[0];
    c.Inputs[0].Inverted = i % 2 == 0;
    c.Outputs[0].X() = i;
    CopyExtended(c.Outputs[0].Value, odd);
  }
  made[7]->Outputs[0].SetName(QStringLiteral("$Text"));
  made[7]->Outputs[0].SetText(QStringLiteral("12,5 V"));
  // Three outputs on one net.
  const std::vector<TBauteilPin*> net = {&made[3]->Outputs[1], &made[40]->Outputs[0],
                                         &made[4000]->Outputs[0]};
  for (TBauteilPin* q : net) q->SetJoined(net);

  std::vector<TIOBauteil*> order;
  for (auto it = made.rbegin(); it != made.rend(); ++it) order.push_back(it->get());
  // A component named twice is laid out once.
  order.push_back(made[10].get());
  LayOutPinsInStepOrder(order);

  const TBauteilPin* last = nullptr;
  for (size_t k = 0; k + 1 < order.size(); ++k) {
    for (const TPinList* list : {&order[k]->Inputs, &order[k]->Outputs}) {
      if (last) ASSERT_EQ(list->begin(), last);
      last = list->end();
    }
  }
  for (int32_t i = 0; i < Count; ++i) {
    const TPinTestComponent& c = *made[size_t(i)];
    ASSERT_EQ(c.Inputs[0].Source, i == 0 ? &outside : &made[size_t(i - 1)]->Outputs[0]);
    ASSERT_EQ(c.Inputs[0].Inverted, i % 2 == 0);
    ASSERT_EQ(c.Outputs[0].X(), i);
    ASSERT_EQ(c.Outputs.Count(), i % 3 == 0 ? 2 : 1);
    if (i != 7) ASSERT_TRUE(SameExtended(c.Outputs[0].Value, odd));
    ASSERT_EQ(c.Outputs[0].Name(), i == 7 ? QStringLiteral("$Text") : QStringLiteral("A0"));
  }
  EXPECT_TRUE(made[7]->Outputs[0].IsTextPin());
  EXPECT_EQ(made[8]->GetAnalogInput(0), -12.5L);  // read through an inverted input
  const std::vector<TBauteilPin*> moved = {&made[3]->Outputs[1], &made[40]->Outputs[0],
                                           &made[4000]->Outputs[0]};
  for (TBauteilPin* q : moved) EXPECT_EQ(q->Joined(), moved);
  // The net still combines: a logic write ORs the three.
  made[40]->SetDigitalOutput(0, true);
  made[3]->SetDigitalOutput(1, false);
  for (TBauteilPin* q : moved) EXPECT_EQ(q->Value, 5.0L);

  // Laid out already, or too few to matter: nothing moves.
  order.pop_back();
  const TBauteilPin* first = made.back()->Inputs.begin();
  LayOutPinsInStepOrder(order);
  EXPECT_EQ(made.back()->Inputs.begin(), first);
  const TBauteilPin* small = made[1]->Inputs.begin();
  LayOutPinsInStepOrder({made[2].get(), made[1].get()});
  EXPECT_EQ(made[1]->Inputs.begin(), small);
}

TEST(PinRules, IndexOutsideThePinListThrows) {
  TPinTestComponent c;
  c.Create();
  c.SetInputCount(2);
  c.SetOutputCount(1);
  EXPECT_THROW(c.GetDigitalInput(2), std::out_of_range);
  EXPECT_THROW(c.GetAnalogInput(-1), std::out_of_range);
  EXPECT_THROW(c.SetDigitalOutput(1, true), std::out_of_range);
}

// The logic level and the change test read the value's bytes instead of the x87 unit; the unit
// itself is the reference, also for encodings that arithmetic never makes but a file may hold.
TEST(PinRules, BytewiseLevelAndChangeTestsAgreeWithTheFloatingPointUnit) {
  const auto FromBytes = [](uint64_t mantissa, uint16_t signExponent) {
    Extended v = 0;
    std::memcpy(&v, &mantissa, sizeof mantissa);
    std::memcpy(reinterpret_cast<char*>(&v) + sizeof mantissa, &signExponent,
                sizeof signExponent);
    return v;
  };
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const std::vector<Extended> values = {
      2.5L, std::nextafter(2.5L, 0.0L), std::nextafter(2.5L, 5.0L), 5, 0, -0.0L, -2.5L, -5, 3,
      1e4000L, -1e4000L, std::numeric_limits<Extended>::max(),
      std::numeric_limits<Extended>::denorm_min(), inf, -inf, nan, -nan,
      FromBytes(0x4000'0000'0000'0000, 0x4001),  // unnormal: no integer bit
      FromBytes(0, 0x7FFF),                      // pseudo-infinity
      FromBytes(1, 0x7FFF),                      // pseudo-NaN
      FromBytes(0x8000'0000'0000'0001, 0x7FFF),  // signalling NaN
  };
  for (const Extended& v : values) {
    EXPECT_EQ(IsHighLevel(v), v >= 2.5L) << double(v);
    Extended copy = 7;
    CopyExtended(copy, v);
    EXPECT_TRUE(SameExtended(copy, v)) << double(v);
  }
  EXPECT_FALSE(SameExtended(0.0L, -0.0L));
  EXPECT_FALSE(SameExtended(2.5L, std::nextafter(2.5L, 5.0L)));
  EXPECT_FALSE(SameExtended(2.5L, 5.0L));  // the same mantissa, another exponent
}

TEST(PinRules, NearestIntRoundsHalvesToEven) {
  for (const double x : {0.0, 0.5, 1.5, 2.5, 127.5, 128.5, 254.49, 254.5, -0.5, -1.5, 0.51})
    EXPECT_EQ(NearestInt(x), std::lrint(x)) << x;
}
