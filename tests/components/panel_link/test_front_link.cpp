/*
 * Tests TBTFrontOf through a test lamp whose element type counts its SetUpElement calls. The tests
 * cover the defaults taken from the library info and the body colours, and a hint that quotes the
 * element's hint. They also check that any linked element is kept as FrontElement, but only an
 * element of the lamp class is returned by Element and set up.
 */
#include <gtest/gtest.h>

#include "../../support/qt_app.h"
#include "components/panel_link/front_link.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "panel/element.h"

namespace {

class TLampElement : public TFP_Element {
 public:
  int SetUps = 0;
};

// Library info for the test lamp: the 1 becomes the input count and 18000 the help context, as the
// first test checks.
const TLibraryInfo LampInfo{{"Lampe", "Lamp", "Lampe"}, {"L", "L", "L"}, 1, {}, 0, {}, 18000};

class TBTTestLamp : public TBTFrontOf<TLampElement> {
 public:
  TBTTestLamp() : TBTFrontOf(LampInfo) {}

 protected:
  void SetUpElement(TLampElement& element) override { ++element.SetUps; }
};

std::unique_ptr<TBTTestLamp> NewLamp() {
  TestApp();
  auto c = NewObject<TBTTestLamp>();
  c->SetNumber(3);
  return c;
}

TEST(FrontLink, BodyColoursAndLibraryDefaults) {
  auto c = NewLamp();
  EXPECT_EQ(c->BodyColor, TColor(0xEAEAEA));
  EXPECT_EQ(c->BodyColor2, TColor(0xCAA0A0));
  EXPECT_EQ(c->HelpContext, 18000);
  EXPECT_EQ(c->InputCount, 1);
  EXPECT_EQ(c->FrontElement, nullptr);
}

TEST(FrontLink, HintQuotesTheElementHintOnANewLine) {
  Language = 1;
  auto c = NewLamp();
  const QString own = c->GetHint();
  // The component's own hint is the prefix L and number 3, then the language-1 caption, separated
  // by \r.
  EXPECT_EQ(own, QStringLiteral("L 3\rLamp"));
  TLampElement e;
  e.Create();
  c->SetFrontElement(&e);
  EXPECT_EQ(c->GetHint(), own) << "an empty element hint adds nothing";
  e.Hint = QStringLiteral("Pump on");
  // A non-empty element hint is appended after \r in double quotes.
  EXPECT_EQ(c->GetHint(), own + QStringLiteral("\r\"Pump on\""));
  c->SetFrontElement(nullptr);
  EXPECT_EQ(c->GetHint(), own);
}

TEST(FrontLink, LinkKeepsTheElementOfItsClassAndPreparesItOnce) {
  auto c = NewLamp();
  TLampElement lamp;
  lamp.Create();
  c->SetFrontElement(&lamp);
  EXPECT_EQ(c->Element(), &lamp);
  EXPECT_EQ(c->FrontElement, &lamp);
  // Linking the lamp calls SetUpElement exactly once.
  EXPECT_EQ(lamp.SetUps, 1);

  // An element of another class is stored as the link but never used as the lamp.
  TFP_Element other;
  other.Create();
  c->SetFrontElement(&other);
  EXPECT_EQ(c->FrontElement, &other);
  EXPECT_EQ(c->Element(), nullptr);
  c->SetFrontElement(nullptr);
  EXPECT_EQ(c->Element(), nullptr);
  // Relinking to an element of another class and then unlinking does not set the lamp up again.
  EXPECT_EQ(lamp.SetUps, 1);
}

}  // namespace
