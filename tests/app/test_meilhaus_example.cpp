// A Meilhaus ME-4600 card in a circuit, as a user builds it in the real main window with
// "ME4000.dll" (here its fake, whose card model wires analog output k to analog input k) in the
// program folder: a knob drives analog output DA0 and a display shows input AD0. The card is
// confirmed in its dialog, the project is saved, opened again and run, and quitting the program
// frees the library.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/meilhaus.prj was made.
#include <QPushButton>

#include "drivers/usb_daq/meilhaus/me4600.h"
#include "drivers/usb_daq/meilhaus/me8254.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "panel/inputs/poti.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/user_journey.h"
#include "tests/app/vendor_library_journey.h"
#include "tests/core/property_dialog_modal.h"

namespace {

class MeilhausExampleJourney : public TVendorLibraryJourney {
 protected:
  MeilhausExampleJourney() : TVendorLibraryJourney("libME4000.so", meilhaus::UnloadME4000) {}
};

constexpr int32_t kAD0 = 0;

class DamagedCounterJourney : public TDeviceJourneyFixture {};

}  // namespace

TEST_F(MeilhausExampleJourney, AKnobOnDa0IsReadBackOnAd0) {
  TForm1& form = Launch();

  // Inputs DA0..DA3; outputs AD0..AD3 and ports A..D.
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteKnobAndDisplays(
      "TME4600", {.Inputs = 4, .Outputs = 4 + 32, .KnobInput = 0, .Shown = {kAD0}}, hw));
  TPlatine& sheet = *form.CurrentSheet;

  // The user confirms card 1, four channels and every port as an input.
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    QStringList rows;
    for (auto& prop : dialog->Props->Props) rows << prop->Caption;
    EXPECT_EQ(rows.mid(0, 8), (QStringList{"Karte", "A/D", "Kanäle", "Richtung", "Port A", "Port B",
                                           "Port C", "Port D"}));
  }));

  // The panel: the knob over AD0's range of 0 to 2.5 V, the display beside it.
  ASSERT_NO_FATAL_FAILURE(LayOutKnobPanel(
      sheet, {.Title = QStringLiteral("Meilhaus ME-4600 (Karte #1)"), .TitleWidth = 280,
              .KnobLabel = QStringLiteral("DA0 (0 .. 2,5 V)"), .Min = 0, .Max = 2.5,
              .DisplayLabels = {QStringLiteral("AD0 (DA0 an AD0)")}, .Height = 160,
              .Needs = QStringLiteral("Braucht die Karte und libME4000.so im Programmordner.")}));
  SaveExample(form, QStringLiteral("meilhaus.prj"));

  // The run: DA0 follows the knob and AD0 reads it back.
  const QStringList calls = StartWithKnobAt(form, *hw, kAD0, 1.5, 0.001);
  EXPECT_TRUE(calls.contains("me4000AOVoltToDigit(1.5)"));
  EXPECT_TRUE(calls.contains(
      QStringLiteral("me4000AISingle(0,0,%1,%2,%3,0,0)").arg(0x20204).arg(0x20301).arg(0x20401)));
  StopRun(form);

  // Opened again, the card is there with its wiring and runs.
  ASSERT_NO_FATAL_FAILURE(
      ExpectReopenedReadsBack<TME4600>(form, QStringLiteral("meilhaus.prj"), kAD0, 0.5, 0.001));

  // Quitting frees the library.
  QuitWithoutSaving();
  EXPECT_FALSE(meilhaus::ME4000Library().Loaded());
}

TEST_F(DamagedCounterJourney, ACounterOfAKindNoCardHasIsADamagedFileAndChangesNothing) {
  TForm1& form = Launch();
  TDraft d(1500, 40);
  std::unique_ptr<TIOInterface> device = NewDevice(QStringLiteral("TME8254"));
  dynamic_cast<TME8254&>(*device).Settings = {1, 17, 4, 3};
  d.AddHardware(std::move(device), {600, 400});
  d.PasteInto(*form.CurrentSheet);
  const QString good = Path(QStringLiteral("zaehler.prj"));
  SaveAs(form, good);
  QFile file(good);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  file.close();
  // The kind ME-4600 (1), then counter 17, mode 4 and source 3, each a one-byte Integer; the
  // kind becomes 257, which a byte would take for the ME-4600 again.
  const QByteArray settings = QByteArray::fromHex("0201021102040203");
  ASSERT_EQ(bytes.count(settings), 1);
  const QString bad = Path(QStringLiteral("beschaedigt.prj"));
  WriteFile(QStringLiteral("beschaedigt.prj"),
            bytes.replace(settings, QByteArray::fromHex("030101021102040203")));

  const QByteArray circuit = CircuitBytes(*form.TopSheet);
  {
    TDialogScript script;
    script.ExpectOpenFile(QString(), bad)
        .ExpectMessage(QStringLiteral("Die Datei %1 ist keine Projektdatei oder sie ist beschädigt.")
                           .arg(bad),
                       IDOK);
    form.ffnen2Click();
  }
  EXPECT_EQ(form.ProjectFile, good);
  EXPECT_EQ(CircuitBytes(*form.TopSheet), circuit);
  QuitWithoutSaving();
}
