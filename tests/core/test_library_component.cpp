/*
 * Tests a library component that takes its settings from a constant TLibraryInfo record. TSample
 * hands that record to TBTLibrary, and TWideSample relaxes the pin-count check that reading
 * applies. The tests cover per-language captions and prefixes, pin names, how reading a record
 * with another pin count depends on that check, state section names and the line colour. The
 * fixture resets the global Language after each test, because several tests change it.
 */
#include "core/library_component.h"

#include <gtest/gtest.h>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/stream.h"
#include "platform/colors.h"

namespace {

// Three captions and three prefixes, one per language, then three inputs with names (the null
// leaves the second unnamed), two outputs with one name, help context 4711 and the two flags that
// the tests read back as Editable and TimeDriven.
constexpr TLibraryInfo kInfo{{"Prüfling", "Sample", "Échantillon"},
                             {"PR", "SA", "EC"},
                             3, {"X", nullptr, "/RST"},
                             2, {"Q"},
                             4711, true, true};

class TSample : public TBTLibrary {
 public:
  // Makes the protected LineColor and StateSection public so the tests can call them.
  TSample() : TBTLibrary(kInfo) {}
  using TBTLibrary::LineColor;
  using TBTLibrary::StateSection;
};

// Takes any input count, as the classes with an input-count setting do.
class TWideSample : public TSample {
 protected:
  // Accepts any input count as long as there are two outputs, so a record with five inputs can be
  // read.
  bool PinCountsValid() const override { return OutputCount == 2; }
};

class LibraryComponent : public ::testing::Test {
 protected:
  void TearDown() override { Language = 0; }
};

// Language 1 picks the second entry of each list, which is why the user text is "Sample".
TEST_F(LibraryComponent, CreateAppliesTheInfo) {
  Language = 1;
  auto c = NewObject<TSample>();
  EXPECT_EQ(c->InputCount, 3);
  EXPECT_EQ(c->OutputCount, 2);
  EXPECT_EQ(c->HelpContext, 4711);
  EXPECT_TRUE(c->Editable);
  EXPECT_TRUE(c->TimeDriven);
  EXPECT_TRUE(c->FrontClassName().isEmpty());
  EXPECT_EQ(c->GetUserText(), QStringLiteral("Sample"));

  // The prefix stays that of the language at construction; the caption follows the language.
  Language = 2;
  // The object was created under Language 1, so switching to 2 leaves the prefix at "SA".
  EXPECT_EQ(c->Prefix, QStringLiteral("SA"));
  EXPECT_EQ(c->GetTypeCaption(), QStringLiteral("Échantillon"));
  Language = 0;
  EXPECT_EQ(c->GetTypeCaption(), QStringLiteral("Prüfling"));
  // A new object created under Language 0 takes the first prefix.
  EXPECT_EQ(NewObject<TSample>()->Prefix, QStringLiteral("PR"));
}

TEST_F(LibraryComponent, PinsAreNamedFromTheInfoAndTheRestStayUnnamed) {
  auto c = NewObject<TSample>();
  const QString inputs[] = {QStringLiteral("X"), QString(), QStringLiteral("/RST")};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c->Inputs[i].Name(), inputs[i]) << i;
  EXPECT_EQ(c->Outputs[0].Name(), QStringLiteral("Q"));
  EXPECT_EQ(c->Outputs[1].Name(), QString());

  // Pins past the six the info can name, when a class widens itself.
  c->SetInputCount(8);
  // Widening keeps the names already given, and the five added pins have none.
  EXPECT_EQ(c->Inputs[2].Name(), QStringLiteral("/RST"));
  for (int i = 3; i < 8; ++i) EXPECT_EQ(c->Inputs[i].Name(), QString()) << i;
}

TEST_F(LibraryComponent, RecordWithPinCountsTheStepCannotUseIsRefused) {
  auto wide = NewObject<TSample>();
  wide->SetInputCount(5);
  TMemoryStream out;
  TWriter writer(out);
  // The record carries five inputs, which the strict TSample rejects with EReadError, while
  // TWideSample reads it and keeps all five.
  wide->WriteData(out, writer);

  auto read = [&](TBTLibrary& target) {
    TMemoryStream in(out.Data());
    TReader reader(in);
    target.ReadData(in, reader, 255);
  };
  auto strict = NewObject<TSample>();
  EXPECT_THROW(read(*strict), EReadError);
  auto lenient = NewObject<TWideSample>();
  EXPECT_NO_THROW(read(*lenient));
  EXPECT_EQ(lenient->InputCount, 5);
}

TEST_F(LibraryComponent, StateSectionAndLineColour) {
  auto c = NewObject<TSample>();
  c->SetNumber(7);
  // The section is the parent name, a dot, the prefix and the number: "Main.M2" + "." + "PR" +
  // "7".
  EXPECT_EQ(c->StateSection(QStringLiteral("Main.M2")), QStringLiteral("Main.M2.PR7"));

  c->DrawColor = clBlue;
  EXPECT_EQ(c->LineColor(), clBlue);
  c->SetSelected(true);
  // Selection overrides DrawColor with red.
  EXPECT_EQ(c->LineColor(), clRed);
}

}  // namespace
