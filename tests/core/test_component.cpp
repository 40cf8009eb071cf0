#include "core/component.h"

#include <QImage>
#include <vector>

#include "core/class_registry.h"
#include "platform/canvas.h"

#include <gtest/gtest.h>

// The sheet's wire segment; only its identity matters here.
class TSegment {
 public:
  int Id = 0;
};

namespace {

class TTestComponent : public TIOBauteil {
 public:
  void Create() override {
    TIOBauteil::Create();
    DataVersion = 4;
    Prefix = QStringLiteral("TC");
  }
  QString GetTypeCaption() override { return QStringLiteral("Test\rBaustein"); }
  void SimStart() override { ++SimStarts; }
  void NameInputPins() override {
    NamedCounts.push_back(InputCount);
    if (InputCount > 1) Inputs[1].SetName(QStringLiteral("$Text"));
  }
  int SimStarts = 0;
  std::vector<int32_t> NamedCounts;
};

std::unique_ptr<TTestComponent> MakeComponent(int32_t inputs, int32_t outputs,
                                              bool mirrored = false) {
  auto c = NewObject<TTestComponent>();
  c->SetInputCount(inputs);
  c->SetOutputCount(outputs);
  c->SetMirrored(mirrored);
  return c;
}

}  // namespace

TEST(Component, CreateSetsTheDefaultsAndTheCaptionOfTheFinalClass) {
  auto c = NewObject<TTestComponent>();
  EXPECT_EQ(c->X, 300);
  EXPECT_EQ(c->Y, 300);
  EXPECT_EQ(c->Grid, 20);
  EXPECT_EQ(c->HelpContext, 1000);
  EXPECT_EQ(c->DrawColor, 0u);
  EXPECT_EQ(c->Platine, nullptr);
  EXPECT_EQ(c->FrontElement, nullptr);
  EXPECT_FALSE(c->Selected || c->Editable || c->TimeDriven || c->Mirrored);
  EXPECT_EQ(c->InputCount + c->OutputCount, 0);
  // The caption's line break becomes a blank in the user text.
  EXPECT_EQ(c->GetUserText(), QStringLiteral("Test Baustein"));
  // No pins: a body of one slot pair, 80 high, 100 wide.
  EXPECT_EQ(c->BodyRect, (TRect{300, 300, 400, 380}));
}

TEST(Component, UserTextLineBreaksBecomeBlanks) {
  auto c = NewObject<TTestComponent>();
  c->SetUserText(QStringLiteral("Motor\rlinks\rvorne"));
  EXPECT_EQ(c->GetUserText(), QStringLiteral("Motor links vorne"));
}

TEST(Component, BodyWidthGrowsWithThePinCount) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {0, 100}, {4, 100}, {5, 140}, {8, 140}, {9, 160}, {30, 160}};
  for (auto [pins, width] : cases) {
    auto c = MakeComponent(0, pins);
    EXPECT_EQ(c->GetBodyWidth(), width) << pins;
  }
}

// Body and pin ends after Relayout; y of each pin by index (E0.. / A0..).
TEST(Component, RelayoutPlacesPinsBySlots) {
  struct TCase {
    int32_t inputs, outputs;
    bool mirrored;
    TRect body;
    int32_t inputX;
    std::vector<int32_t> inputY;
    int32_t outputX;
    std::vector<int32_t> outputY;
  };
  const std::vector<TCase> cases = {
      // m = 2: one input at step 60, two outputs at step 40, A0 lowest.
      {1, 2, false, {300, 300, 400, 420}, 260, {360}, 440, {380, 340}},
      // m = 4: three outputs give 2.5 -> 2, step 40.
      {4, 3, false, {300, 300, 400, 500}, 260, {340, 380, 420, 460}, 440, {420, 380, 340}},
      // m = 6: three outputs give 3.5 -> 4, step 80; 6 pins widen the body to 140.
      {6, 3, false, {300, 300, 440, 580}, 260, {340, 380, 420, 460, 500, 540}, 480,
       {460, 420, 380}},
      // m = 10: three inputs give 5.5 -> 6, step 120.
      {3, 10, false, {300, 300, 460, 740}, 260, {420, 460, 500}, 500,
       {700, 660, 620, 580, 540, 500, 460, 420, 380, 340}},
      // Mirrored: the sides swap and the slot order reverses.
      {1, 2, true, {300, 300, 400, 420}, 440, {360}, 260, {340, 380}},
      {4, 3, true, {300, 300, 400, 500}, 440, {460, 420, 380, 340}, 260, {340, 380, 420}},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(testing::Message() << t.inputs << " in, " << t.outputs << " out"
                                    << (t.mirrored ? ", mirrored" : ""));
    auto c = MakeComponent(t.inputs, t.outputs, t.mirrored);
    EXPECT_EQ(c->BodyRect, t.body);
    for (int32_t i = 0; i < t.inputs; ++i) {
      EXPECT_EQ(c->Inputs[i].X(), t.inputX);
      EXPECT_EQ(c->Inputs[i].Y(), t.inputY[i]) << "E" << i;
      EXPECT_EQ(c->Inputs[i].Length(), 40);
    }
    for (int32_t i = 0; i < t.outputs; ++i) {
      EXPECT_EQ(c->Outputs[i].X(), t.outputX);
      EXPECT_EQ(c->Outputs[i].Y(), t.outputY[i]) << "A" << i;
    }
  }
}

TEST(Component, MoveByShiftsBodyAndPins) {
  auto c = MakeComponent(1, 2);
  c->MoveBy(TPoint{-100, 40});
  EXPECT_EQ(c->BodyRect, (TRect{200, 340, 300, 460}));
  EXPECT_EQ(c->Inputs[0].X(), 160);
  EXPECT_EQ(c->Inputs[0].Y(), 400);
  EXPECT_EQ(c->Outputs[0].X(), 340);
}

TEST(Component, BoundsReachOverThePinSides) {
  struct TCase {
    int32_t inputs, outputs;
    bool mirrored;
    TRect bounds;
  };
  const std::vector<TCase> cases = {
      {0, 0, false, {232, 292, 408, 388}},  // no pins: the left side grows anyway
      {2, 1, false, {232, 292, 468, 428}},
      {2, 0, false, {232, 292, 408, 428}},
      {0, 2, false, {292, 292, 468, 428}},
      {2, 0, true, {292, 292, 468, 428}},
      {0, 2, true, {232, 292, 408, 428}},
  };
  for (const TCase& t : cases) {
    auto c = MakeComponent(t.inputs, t.outputs, t.mirrored);
    EXPECT_EQ(c->GetBounds(), t.bounds) << t.inputs << "/" << t.outputs << " " << t.mirrored;
  }
}

TEST(Component, HitTestUsesTheCanvasMapping) {
  auto c = MakeComponent(1, 1);  // bounds 232..468 x 292..388
  QImage image(200, 200, QImage::Format_RGB32);
  TCanvas canvas(&image);
  // Zoom 5 of the sheet: 254 logical units to 80 pixels.
  canvas.SetWindowExt(254, 254);
  canvas.SetViewportExt(80, 80);
  const TRect device = canvas.LPtoDP(c->GetBounds());
  EXPECT_TRUE(c->HitTest(TPoint{device.Left, device.Top}, canvas));
  EXPECT_TRUE(c->HitTest(TPoint{device.Right - 1, device.Bottom - 1}, canvas));
  EXPECT_FALSE(c->HitTest(TPoint{device.Right, device.Top}, canvas));
  EXPECT_FALSE(c->HitTest(TPoint{device.Left, device.Bottom}, canvas));
  // The logical position itself is far outside the mapped area.
  EXPECT_FALSE(c->HitTest(TPoint{300, 320}, canvas));
}

TEST(Component, SameInputCountKeepsPinsAndFiresOnlyPinsChanging) {
  auto c = MakeComponent(3, 1);
  c->Inputs[1].Inverted = true;
  c->Inputs[2].Connected() = true;
  const TBauteilPin* before = &c->Inputs[0];
  std::vector<std::string> events;
  c->OnPinsChanging() = [&](TIOBauteil* sender) {
    EXPECT_EQ(sender, c.get());
    events.push_back("changing");
  };
  c->OnPinsChanged() = [&](TIOBauteil*) { events.push_back("changed"); };
  c->NamedCounts.clear();

  c->SetInputCount(3);
  EXPECT_EQ(events, (std::vector<std::string>{"changing"}));
  EXPECT_EQ(&c->Inputs[0], before);
  EXPECT_TRUE(c->Inputs[1].Inverted);
  EXPECT_TRUE(c->Inputs[2].Connected());
  EXPECT_TRUE(c->NamedCounts.empty());

  events.clear();
  c->SetInputCount(2);
  EXPECT_EQ(events, (std::vector<std::string>{"changing", "changed"}));
  EXPECT_EQ(c->NamedCounts, (std::vector<int32_t>{2}));
  EXPECT_EQ(c->Inputs[0].Name(), QStringLiteral("E0"));
  // The class renames its pins after the default names are given.
  EXPECT_EQ(c->Inputs[1].Name(), QStringLiteral("$Text"));
  EXPECT_TRUE(c->Inputs[1].IsTextPin());
  EXPECT_FALSE(c->Inputs[1].Inverted || c->Inputs[1].Connected());
  // Relayout ran: the body shrank to m = 2.
  EXPECT_EQ(c->BodyRect.Bottom, 420);
}

TEST(Component, NewOutputsStartWithoutNet) {
  auto c = MakeComponent(0, 2);
  TBauteilPin other;
  c->Outputs[0].SetJoined({&c->Outputs[0], &other});
  c->Outputs[0].DriveValue() = 5;
  c->Outputs[0].Value = 5;
  c->SetOutputCount(3);
  ASSERT_EQ(c->Outputs.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const TBauteilPin& pin = c->Outputs[i];
    EXPECT_EQ(pin.Name(), QStringLiteral("A%1").arg(i));
    EXPECT_TRUE(pin.Joined().empty());
    EXPECT_EQ(pin.DriveValue(), 0.0L);
    EXPECT_EQ(pin.Value, 0.0L);
    EXPECT_FALSE(pin.Inverted);
  }
}

TEST(Component, HintLines) {
  struct TCase {
    const char* prefix;
    int32_t number;
    const char* userText;  // nullptr: left as created (the caption with blanks)
    QString hint;
  };
  const QString caption = QStringLiteral("Test\rBaustein");
  const std::vector<TCase> cases = {
      {"RS", 3, "Motor", QStringLiteral("RS 3\rMotor\r") + caption},
      {"", 0, "Motor", QStringLiteral("Motor\r") + caption},
      // The stored user text has a blank where the caption breaks the line: they differ.
      {"RS", 12, nullptr, QStringLiteral("RS 12\rTest Baustein\r") + caption},
  };
  for (const TCase& t : cases) {
    auto c = NewObject<TTestComponent>();
    c->Prefix = QString::fromUtf8(t.prefix);
    c->SetNumber(t.number);
    if (t.userText) c->SetUserText(QString::fromUtf8(t.userText));
    EXPECT_EQ(c->GetHint(), t.hint);
  }

  // A caption without a line break equals the created user text: the caption alone.
  class TPlain : public TIOBauteil {
   public:
    QString GetTypeCaption() override { return QStringLiteral("UND"); }
  };
  auto plain = NewObject<TPlain>();
  EXPECT_EQ(plain->GetHint(), QStringLiteral("UND"));
  plain->SetUserText(QStringLiteral("und"));  // compared case-sensitively
  EXPECT_EQ(plain->GetHint(), QStringLiteral("und\rUND"));
}

TEST(Component, SelectionReachesEveryPinStubInputsFirst) {
  auto c = MakeComponent(2, 1);
  TSegment e0{1}, a0{3};
  c->Inputs[0].Segment() = &e0;  // E1 has no stub
  c->Outputs[0].Segment() = &a0;
  std::vector<std::pair<int, bool>> calls;
  PinStubSelectedHook = [&](TSegment* stub, bool selected) {
    calls.emplace_back(stub->Id, selected);
  };
  c->SetSelected(true);
  EXPECT_TRUE(c->GetSelected());
  c->SetSelected(false);
  PinStubSelectedHook = nullptr;
  EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{1, true}, {3, true}, {1, false},
                                                      {3, false}}));
  EXPECT_FALSE(c->Selected);
}

TEST(Component, SimStopResetsThroughSimStart) {
  auto c = NewObject<TTestComponent>();
  c->SimStop();
  EXPECT_EQ(c->SimStarts, 1);
}
