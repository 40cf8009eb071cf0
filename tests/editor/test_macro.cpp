#include <gtest/gtest.h>

#include "core/globals.h"
#include "editor/macro.h"
#include "editor/sheet.h"
#include "editor/segment.h"
#include "platform/canvas.h"
#include "tests/editor/sheet_fixtures.h"

namespace {

// Reads a clipboard stream into the sheet.
void ReadInto(TPlatine& sheet, const QByteArray& bytes) {
  TMemoryStream stream(bytes);
  TReader reader(stream);
  sheet.ReadCircuit(stream, reader, CurrentFormatVersion);
}

// A macro whose sub-circuit holds three macro pins, read from a clipboard stream.
QByteArray ThreePinMacro() {
  TBytes b;
  b.Int(1).Str("TMakro").IORecord(300, 300, 1, 1, "Makro").Str("");
  b.Int(-2).Int(0).Bool(false).Int(0).Int(0).Int(0).Int(0).Int(0);
  b.Int(3);
  for (const char* label : {"a", "b", "c"})
    b.Str("TBTPin").IORecord(100, 100, 1, 0, "Pin (Makros)").Str(label).Bool(false);
  b.Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Bool(false).Bool(false);
  b.Bool(false);
  return b.B;
}

class Macro : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterSheetTestClasses(); }

  // The three-pin macro read into the top level; nullptr when no macro came of it.
  TMakro* ReadThreePinMacro() {
    ReadInto(Top, ThreePinMacro());
    return Find<TMakro>(Top);
  }

  TPlatine Top;
};

TEST_F(Macro, PinsComeFromTheMacroPinsAndFollowRenaming) {
  auto* macro = ReadThreePinMacro();
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->PinTotal, 4);
  EXPECT_EQ(macro->Inputs[0].Name(), "a");
  EXPECT_EQ(macro->Inputs[1].Name(), "b");
  EXPECT_EQ(macro->Outputs[0].Name(), "c");
  EXPECT_EQ(macro->Outputs[1].Name(), "");  // pin 4 has no partner inside
  EXPECT_EQ(Count<TSegment>(Top), 4);       // a stub for each of the four pins

  TBTPin* second = TPlatine::FindMacroPin(macro->Sheet(), 2);
  ASSERT_NE(second, nullptr);
  second->Label = "neu";
  second->OnLabelChanged(second);
  EXPECT_EQ(macro->Inputs[1].Name(), "neu");
  EXPECT_EQ(TPlatine::FindMacroPin(macro->Sheet(), 9), nullptr);
}

// Macro pins pasted into a macro's level: the macro's pins follow once the paste is read.
TEST_F(Macro, PinsPastedIntoTheLevelAreCountedAndNamed) {
  auto* macro = ReadThreePinMacro();
  ASSERT_NE(macro, nullptr);
  TBytes b;
  b.Int(2);
  for (const char* label : {"d", "e"})
    b.Str("TBTPin").IORecord(100, 100, 1, 0, "Pin (Makros)").Str(label).Bool(false);
  ReadInto(*macro->Sheet(), b.B);
  EXPECT_EQ(macro->PinTotal, 6);
  EXPECT_EQ(macro->Outputs[0].Name(), "d");
  EXPECT_EQ(macro->Outputs[2].Name(), "");
  EXPECT_EQ(macro->Inputs[2].Name(), "c");
}

TEST_F(Macro, CaptionsAndHintsByLanguage) {
  auto macro = NewObject<TMakro>();
  auto pin = NewObject<TBTPin>();
  struct Case {
    uint8_t language;
    const char* macroCaption;
    const char* pinCaption;
  };
  for (const Case& c : {Case{0, "Makro", "Pin (Makros)"}, Case{1, "Macro", "Macro pin"},
                        Case{2, "Macro", "Broche macro"}}) {
    Language = c.language;
    EXPECT_EQ(macro->GetTypeCaption(), c.macroCaption);
    EXPECT_EQ(pin->GetTypeCaption(), c.pinCaption);
  }
  Language = 0;
  macro->Number = 2;
  EXPECT_EQ(macro->GetHint(), "Makro 2\r");
  macro->Label = "Zaehler";
  EXPECT_EQ(macro->GetTypeCaption(), "Zaehler");
  macro->SetPinCount(3);
  EXPECT_EQ(macro->PinTotal, 4);
  EXPECT_EQ(macro->InputCount, 2);
  EXPECT_EQ(macro->OutputCount, 2);
}

TEST_F(Macro, StateMarkersOfAnUnconnectedInputShowHighDuringARun) {
  auto macro = NewObject<TMakro>();
  QImage image(400, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  TCanvas canvas(&image);
  canvas.SetWindowOrg(200, 200);
  SimRunning = true;
  macro->DrawPinStates(canvas);
  SimRunning = false;
  const TBauteilPin& in = macro->Inputs[0];
  // The input marker sits on the body's left edge, filled lime.
  EXPECT_EQ(image.pixel(macro->BodyRect.Left - 200, in.Y() - 200), qRgb(0, 255, 0));
  const TBauteilPin& out = macro->Outputs[0];
  EXPECT_EQ(image.pixel(macro->BodyRect.Right - 200, out.Y() - 200), qRgb(192, 192, 192));
}

}  // namespace
