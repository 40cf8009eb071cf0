// The range rows of the front-panel displays, met through the panel's pop-up menu in the real
// main window: a range the element cannot use (two equal ends, ends too close for it, or a
// high end below the low end where the element shows no falling range) is refused at OK with
// the empty-range message in the program's language, the dialog stays open, and the element
// keeps its range. The pointer instrument alone sweeps a falling range, and takes one.
#include <QLineEdit>
#include <array>
#include <functional>
#include <utility>

#include "app/library_hooks.h"
#include "panel_instruments/bars.h"
#include "panel_instruments/meter.h"
#include "panel_instruments/recorder.h"
#include "panel_instruments/xy_recorder.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/user_journey.h"

namespace {

using TEnds = std::pair<double, double>;

class RangeRowsJourney : public TDeviceJourneyFixture {
 protected:
  // The user opens the element's dialog from the front panel's pop-up menu.
  static void OpenElementDialog(TIOBauteil* placed) {
    TDesign& design = *Frontplatte->Root;
    design.DeselectAll();
    for (int32_t i = 0; i < design.ElementCount(); ++i)
      if (design.Element(i) == placed->FrontElement) design.SelectElement(i);
    ASSERT_EQ(design.Selection.size(), 1u);
    design.PopupMenuPopup();
    design.PopupItems[miProperties]->trigger();
  }

  // The dialog's range row number `n`.
  static TRangeProp* RangeRowOf(TDefault_Dlg* d, int n) {
    for (auto& prop : d->Props->Props)
      if (auto* range = dynamic_cast<TRangeProp*>(prop.get()); range && n-- == 0) return range;
    return nullptr;
  }
};

TEST_F(RangeRowsJourney, EveryDisplayRefusesARangeItCannotUseAndKeepsItsOwn) {
  // The messages as each language words them: the row's name, then the empty and the reversed
  // range's text.
  struct TWords {
    const char *Range, *Named, *Empty, *Reversed;
  };
  const std::array<TWords, 3> words = {{
      {"Bereich", "\"%1%2\": %3", "Der Bereich ist leer, Anfang und Ende müssen verschieden sein.",
       "Der Bereich ist leer, das Ende muss über dem Anfang liegen."},
      {"Range", "\"%1%2\": %3", "The range is empty, its low and high ends must differ.",
       "The range is empty, its high end must lie above its low end."},
      {"Gamme", "\"%1%2\" : %3", "La plage est vide, ses deux bornes doivent être différentes.",
       "La plage est vide, sa borne haute doit dépasser sa borne basse."},
  }};
  enum TExpect { Empty, Reversed, Taken };
  const auto meter = [](TIOBauteil* c) {
    auto& m = ElementOf<TMeter>(c);
    return TEnds{m.MLinks, m.MRechts};
  };
  const auto bar = [](TIOBauteil* c) {
    auto& b = ElementOf<TBarElement>(c);
    return TEnds{b.Von, b.Bis};
  };
  const auto yt = [](TIOBauteil* c) {
    auto& r = ElementOf<TFPGraf>(c);
    return TEnds{r.YRangeLow, r.YRangeHigh};
  };
  const auto xyX = [](TIOBauteil* c) {
    auto& r = ElementOf<TFPXY>(c);
    return TEnds{r.XRangeLow, r.XRangeHigh};
  };
  const auto xyY = [](TIOBauteil* c) {
    auto& r = ElementOf<TFPXY>(c);
    return TEnds{r.YRangeLow, r.YRangeHigh};
  };
  const struct {
    const char* Class;
    int Row;             // the dialog's range row
    const char* Suffix;  // what names the row beside the range: the X-Y recorder's axis
    std::function<TEnds(TIOBauteil*)> Stored;
    const char *Low, *High;
    TExpect Expect;
  } cases[] = {
      {"TBTZeiger", 0, "", meter, "5", "5", Empty},
      {"TBTZeiger", 0, "", meter, "1e-300", "2e-300", Empty},
      {"TBTLeuchtbalken", 0, "", bar, "5", "5", Empty},
      {"TBTLeuchtbalken", 0, "", bar, "7", "3", Reversed},
      {"TBTLeuchtbalken", 0, "", bar, "5", "5.00005", Empty},
      {"TBTLedBar", 0, "", bar, "5", "5", Empty},
      {"TBTLedBar", 0, "", bar, "7", "3", Reversed},
      {"TBTGraf", 0, "", yt, "5", "5", Empty},
      {"TBTGraf", 0, "", yt, "7", "3", Reversed},
      {"TBTGraf", 0, "", yt, "0", "1e-20", Empty},
      {"TBTXY", 0, " X", xyX, "5", "5", Empty},
      {"TBTXY", 0, " X", xyX, "7", "3", Reversed},
      {"TBTXY", 1, " Y", xyY, "5", "5", Empty},
      {"TBTXY", 1, " Y", xyY, "7", "3", Reversed},
      // A falling range is the pointer instrument's own: the needle sweeps from the right.
      {"TBTZeiger", 0, "", meter, "7", "3", Taken},
  };
  for (int language = 0; language < 3; ++language) {
    SCOPED_TRACE(language);
    WriteFile(QStringLiteral("SPRACHE.INI"),
              QByteArray("[Sprache]\nSprache=") + QByteArray::number(language) + '\n');
    TForm1& form = Launch();
    TDraft draft;
    int32_t y = 200;
    for (const auto& c : cases)
      if (!LastOf(draft.Sheet, QString::fromLatin1(c.Class))) draft.Add(c.Class, {400, y += 600});
    draft.PasteInto(*form.TopSheet);
    Frontplatte->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
    const TWords& w = words[size_t(language)];
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Class) + c.Suffix + " " + c.Low + " / " + c.High);
      TIOBauteil* placed = LastOf(*form.TopSheet, QString::fromLatin1(c.Class));
      ASSERT_TRUE(placed);
      const TEnds before = c.Stored(placed);
      const QString message =
          c.Expect == Taken ? QString()
                            : QString::fromLatin1(w.Named)
                                  .arg(QString::fromUtf8(w.Range), QString::fromLatin1(c.Suffix),
                                       QString::fromUtf8(c.Expect == Empty ? w.Empty
                                                                           : w.Reversed));
      auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
        TRangeProp* range = RangeRowOf(d, c.Row);
        ASSERT_TRUE(range);
        range->Ed()->MinEdit->setText(QString::fromLatin1(c.Low));
        range->Ed()->MaxEdit->setText(QString::fromLatin1(c.High));
        {
          TDialogScript script;
          if (!message.isEmpty()) script.ExpectMessage(message, IDOK);
          d->OKBtn->click();
          EXPECT_TRUE(script.Done());
        }
        EXPECT_EQ(d->isVisible(), !message.isEmpty()) << "a refused range keeps the dialog open";
        if (d->isVisible()) d->Button1->click();
      });
      ASSERT_NO_FATAL_FAILURE(OpenElementDialog(placed));
      ASSERT_TRUE(*shown) << "the dialog did not open";
      if (c.Expect == Taken)
        EXPECT_EQ(c.Stored(placed), TEnds(std::stod(c.Low), std::stod(c.High)));
      else
        EXPECT_EQ(c.Stored(placed), before) << "the element keeps its range";
    }
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving(language == 0   ? kSaveQuestion
                                              : language == 1 ? QStringLiteral("Save changes?")
                                                              : QStringLiteral("Sauvegarder")));
  }
}

}  // namespace
