#include "core/component.h"

#include <QByteArray>
#include <vector>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/stream.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

namespace {

class TRecordComponent : public TIOBauteil {
 public:
  void Create() override {
    TIOBauteil::Create();
    DataVersion = 9;
  }
  QString GetTypeCaption() override { return QStringLiteral("Zähler"); }
};

// Data version 7, X 300, Y 320, two inputs, one output, mirrored.
const QByteArray Head = Bytes({0x02, 0x07, 0x03, 0x2C, 0x01, 0x03, 0x40, 0x01, 0x02, 0x02,
                               0x02, 0x01, 0x09});
// Inversion flags E0 true, E1 false, A0 true.
const QByteArray Flags = Bytes({0x09, 0x08, 0x09});
// Adjustable, user text "Motor".
const QByteArray Tail = Bytes({0x09, 0x06, 0x05, 'M', 'o', 't', 'o', 'r'});
// The Integer 85 that a subclass would read next.
const QByteArray ClassField = Bytes({0x02, 0x55});

// An object whose state every version of the record must overwrite or reset.
std::unique_ptr<TRecordComponent> Target() {
  auto c = NewObject<TRecordComponent>();
  c->SetInputCount(2);
  c->SetOutputCount(1);
  for (TBauteilPin& pin : c->Inputs) pin.Inverted = true;
  for (TBauteilPin& pin : c->Outputs) pin.Inverted = true;
  c->RuntimeAdjustable = true;
  c->SetUserText(QStringLiteral("Alt"));
  return c;
}

}  // namespace

TEST(ObjectRecord, ReadsEveryFileVersion) {
  struct TCase {
    uint8_t version;
    QByteArray record;
    bool e0, e1, a0, adjustable;
    QString userText;
  };
  const std::vector<TCase> cases = {
      {2, Head, false, false, false, false, QStringLiteral("Zähler")},
      {39, Head + Flags, true, false, true, false, QStringLiteral("Zähler")},
      {42, Head + Flags + Tail, true, false, true, true, QStringLiteral("Motor")},
      {255, Head + Flags + Tail, true, false, true, true, QStringLiteral("Motor")},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(int(t.version));
    auto c = Target();
    TMemoryStream stream(t.record + ClassField);
    TReader reader(stream);
    c->ReadData(stream, reader, t.version);
    EXPECT_EQ(c->DataVersion, 7);
    EXPECT_EQ(c->X, 300);
    EXPECT_EQ(c->Y, 320);
    EXPECT_EQ(c->InputCount, 2);
    EXPECT_EQ(c->OutputCount, 1);
    EXPECT_TRUE(c->Mirrored);
    EXPECT_EQ(c->Inputs[0].Inverted, t.e0);
    EXPECT_EQ(c->Inputs[1].Inverted, t.e1);
    EXPECT_EQ(c->Outputs[0].Inverted, t.a0);
    EXPECT_EQ(c->RuntimeAdjustable, t.adjustable);
    EXPECT_EQ(c->GetUserText(), t.userText);
    // Laid out at the stored position, mirrored: the inputs on the right.
    EXPECT_EQ(c->BodyRect, (TRect{300, 320, 400, 440}));
    EXPECT_EQ(c->Inputs[0].X(), 440);
    // The record ends exactly where the class's own fields begin.
    EXPECT_EQ(reader.ReadInteger(), 85);
  }
}

TEST(ObjectRecord, PalettePagesKeepTheTypeCaption) {
  auto c = NewObject<TRecordComponent>();
  TMemoryStream stream(Head + Flags + Tail + ClassField);
  TReader reader(stream);
  LoadingLibrary = true;
  c->ReadData(stream, reader, 42);
  LoadingLibrary = false;
  EXPECT_EQ(c->GetUserText(), QStringLiteral("Zähler"));
  EXPECT_TRUE(c->RuntimeAdjustable);
  EXPECT_EQ(reader.ReadInteger(), 85);
}

TEST(ObjectRecord, WritesTheCurrentFormatByteExactly) {
  auto c = NewObject<TRecordComponent>();
  c->DataVersion = 7;
  c->MoveBy(TPoint{0, 20});
  c->SetInputCount(2);
  c->SetOutputCount(1);
  c->SetMirrored(true);
  c->Inputs[0].Inverted = true;
  c->Outputs[0].Inverted = true;
  c->RuntimeAdjustable = true;
  c->SetUserText(QStringLiteral("Motor"));
  TMemoryStream stream;
  TWriter writer(stream);
  c->WriteData(stream, writer);
  EXPECT_EQ(stream.Data().toHex(' '), (Head + Flags + Tail).toHex(' '));

  // And back into a fresh object.
  auto copy = NewObject<TRecordComponent>();
  stream.SetPosition(0);
  TReader reader(stream);
  copy->ReadData(stream, reader, 42);
  EXPECT_EQ(copy->BodyRect, c->BodyRect);
  EXPECT_TRUE(copy->Inputs[0].Inverted && copy->Outputs[0].Inverted);
  EXPECT_FALSE(copy->Inputs[1].Inverted);
  EXPECT_EQ(copy->GetUserText(), QStringLiteral("Motor"));
  EXPECT_EQ(reader.Remaining(), 0);
}

TEST(ObjectRecord, DamagedRecordsRaiseTheReadError) {
  const QByteArray full = Head + Flags + Tail;
  for (qsizetype cut = 0; cut < full.size(); ++cut) {
    auto c = NewObject<TRecordComponent>();
    TMemoryStream stream(full.left(cut));
    TReader reader(stream);
    EXPECT_THROW(c->ReadData(stream, reader, 42), EReadError) << "cut at " << cut;
  }

  // A negative pin count, and more pins than the record has flags for, are refused
  // before any pin is made.
  const std::vector<QByteArray> impossible = {
      Bytes({0x02, 0x07, 0x02, 0x00, 0x02, 0x00, 0x02, 0xFF}),
      Bytes({0x02, 0x07, 0x02, 0x00, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x40, 0x02, 0x00, 0x08}),
  };
  // Records before version 3 carry no flags, so only a plain limit stops a huge count.
  const QByteArray hugeOld =
      Bytes({0x02, 0x07, 0x02, 0x00, 0x02, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x02, 0x00, 0x08});
  const struct {
    QByteArray record;
    uint8_t version;
  } cases[] = {{impossible[0], 42}, {impossible[1], 42}, {hugeOld, 2}};
  for (const auto& k : cases) {
    auto c = NewObject<TRecordComponent>();
    std::vector<int> changes;
    c->OnPinsChanged() = [&](TIOBauteil*) { changes.push_back(1); };
    TMemoryStream stream(k.record);
    TReader reader(stream);
    EXPECT_THROW(c->ReadData(stream, reader, k.version), EReadError);
    EXPECT_EQ(c->InputCount, 0);
    EXPECT_TRUE(changes.empty());
  }
}

TEST(ObjectRecord, ExtremePositionsAreKeptWhereTheLayoutCannotOverflow) {
  // X = -2147483648, Y = 2147483647, no pins, not mirrored, no flags, not adjustable, "".
  const QByteArray record =
      Bytes({0x02, 0x07, 0x04, 0x00, 0x00, 0x00, 0x80, 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x02,
             0x00, 0x02, 0x00, 0x08, 0x08, 0x06, 0x00});
  auto c = NewObject<TRecordComponent>();
  TMemoryStream stream(record);
  TReader reader(stream);
  c->ReadData(stream, reader, 42);
  EXPECT_EQ(c->X, -MaxCoordinate);
  EXPECT_EQ(c->Y, MaxCoordinate);
  const TRect bounds = c->GetBounds();
  EXPECT_LT(bounds.Left, c->X);
  EXPECT_GT(bounds.Bottom, c->Y);
}
