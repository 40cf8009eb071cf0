// Every print path of the program, met through the real main window and front panel: the
// circuit (File > Print and the print tool button), the front panel (its menu command and its
// own print button), the oscilloscope's and the logic analyser's print buttons, the pen
// plotter's and the X-Y recorder's pop-up Print, the Y-t recorder's print button, all through
// their print preview, and the components list's print button. With no printer installed, and
// with an installed printer that cannot print, each says so in the program's language and
// prints nothing.
#include <QMenu>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QToolButton>
#include <array>
#include <functional>

#include "components/panel_link/instrument_components.h"
#include "editor/components_list.h"
#include "panel/front_panel.h"
#include "panel/print_preview.h"
#include "panel_instruments/analyser.h"
#include "panel_instruments/oscilloscope.h"
#include "panel_instruments/pen_plotter.h"
#include "panel_instruments/recorder.h"
#include "panel_instruments/recorder_controls.h"
#include "panel_instruments/xy_recorder.h"
#include "platform/printers.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/user_journey.h"

namespace {

class PrintPathsJourney : public TDeviceJourneyFixture {
 protected:
  void TearDown() override {
    SetPrinterListHook({});
    TDeviceJourneyFixture::TearDown();
  }

  // The pop-up entry whose caption begins with `caption`.
  static QAction* MenuEntry(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
      if (a->text().startsWith(caption)) return a;
    return nullptr;
  }
};

TEST_F(PrintPathsJourney, EveryPrintPathSaysWhatCannotBePrinted) {
  // A printer the system lists but that cannot print stands in only where the system lists
  // none: Qt would print on a real one.
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed";
  struct TWords {
    const char *NoPrinter, *CannotPrint, *Print, *Question;
  };
  const std::array<TWords, 3> words = {{
      {"Es ist kein Drucker installiert.", "Der Drucker kann nicht drucken.", "Drucken",
       "Möchten Sie die aktuelle Schaltung speichern?"},
      {"No printer is installed.", "The printer cannot print.", "Print", "Save changes?"},
      {"Aucune imprimante n'est installée.", "L'imprimante ne peut pas imprimer.", "Imprimer",
       "Sauvegarder modifications ?"},
  }};
  const struct {
    const char* Condition;
    QStringList Printers;  // what the system lists
    const char* TWords::*Said;
  } conditions[] = {
      {"no printer", {}, &TWords::NoPrinter},
      {"a printer that cannot print", {QStringLiteral("Kalvoran test printer")},
       &TWords::CannotPrint},
  };
  for (int language = 0; language < 3; ++language) {
    SCOPED_TRACE(language);
    const TWords& w = words[size_t(language)];
    WriteFile(QStringLiteral("SPRACHE.INI"),
              QByteArray("[Sprache]\nSprache=") + QByteArray::number(language) + '\n');
    TForm1& form = Launch();
    TDraft draft;
    draft.Add("TBT_Scope", {400, 200});
    draft.Add("TBT_Analyser", {400, 1400});
    draft.Add("TBTStiftplotter", {2000, 200});
    draft.Add("TBTXY", {2000, 1400});
    draft.Add("TBTGraf", {3600, 200});
    TPlatine& sheet = draft.PasteInto(*form.TopSheet);
    Frontplatte->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
    form.SB_SListClick();
    ASSERT_TRUE(form.SList);
    const QString print = QString::fromUtf8(w.Print);
    auto* scope = All<TBT_Scope>(sheet, "TBT_Scope").at(0)->Window();
    auto* analyser = All<TBT_Analyser>(sheet, "TBT_Analyser").at(0)->Window();
    auto& plotter = ElementOf<TStiftplotter>(All(sheet, "TBTStiftplotter").at(0));
    auto& xy = ElementOf<TFPXY>(All(sheet, "TBTXY").at(0));
    auto& yt = ElementOf<TFPGraf>(All(sheet, "TBTGraf").at(0));
    // The instruments answer the operator in a run; the circuit and the panel are printed while
    // they are edited.
    enum TWhen { Editing, Running };
    const struct {
      const char* Path;
      TWhen When;
      bool Preview;  // through the print preview's print button
      std::function<void()> Act;
    } paths[] = {
        {"File > Print", Editing, true, [&] { form.Drucken1->trigger(); }},
        {"the print tool button", Editing, true, [&] { form.SB_Print->click(); }},
        {"Front panel > Print", Editing, true, [&] { form.FPDrucken1->trigger(); }},
        {"the front panel's print button", Editing, true,
         [&] { Frontplatte->PrintBtn->click(); }},
        {"the components list's print button", Editing, false,
         [&] { form.SList->SB_Print->click(); }},
        {"the oscilloscope's print button", Running, true, [&] { scope->PrintBtn->click(); }},
        {"the logic analyser's print button", Running, true,
         [&] { analyser->PrintBtn->click(); }},
        {"the pen plotter's pop-up Print", Running, true,
         [&] { MenuEntry(plotter.PopupMenu, print)->trigger(); }},
        {"the X-Y recorder's pop-up Print", Running, true,
         [&] { MenuEntry(xy.PopupMenu, print)->trigger(); }},
        {"the Y-t recorder's print button", Running, true,
         [&] { yt.ControlFrame->SB_Print->click(); }},
    };
    for (const auto& [path, when, preview, act] : paths) {
      SCOPED_TRACE(path);
      if (when == Running && !SimRunning) {
        ASSERT_NO_FATAL_FAILURE(StartRun(form));
      }
      for (const auto& condition : conditions) {
        SCOPED_TRACE(condition.Condition);
        SetPrinterListHook([printers = condition.Printers] { return printers; });
        TDialogScript script;
        script.ExpectMessage(QString::fromUtf8(w.*condition.Said), IDOK);
        std::shared_ptr<bool> previewed, printDialog;
        if (preview)
          previewed = WhenModal<TPreviewDlg>([](TPreviewDlg* d) { d->PrintBtn->click(); });
        else if (!condition.Printers.isEmpty())
          printDialog = WhenModal<QPrintDialog>([](QPrintDialog* d) { d->done(QDialog::Accepted); });
        act();
        if (previewed) {
          EXPECT_TRUE(*previewed) << "the preview did not open";
        }
        if (printDialog) {
          EXPECT_TRUE(*printDialog) << "the print dialog did not open";
        }
        EXPECT_TRUE(script.Done()) << "nothing was said";
      }
    }
    SetPrinterListHook({});
    StopRun(form);
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving(QString::fromUtf8(w.Question)));
  }
}

}  // namespace
