// File > New gives the front panel a new project's window: whatever the project before set in
// the panel's properties (any row of the dialog) or kept in its file (the print settings too),
// the new project's panel is the one File > New gives a program just started.
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "core/language.h"
#include "tests/app/user_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/dialog_script.h"

namespace {

// Everything of the front-panel window a project keeps or sets, one "name=value" a line.
QString NewProjectPanelState() {
  // Reads the global Frontplatte window at the moment of the call, so it describes whichever
  // project the form holds now; two calls compare equal only when every field below matches.
  const TFrontplatte& w = *Frontplatte;
  const TFrontplattenOptionen& o = w.Options;
  const TFrontplattenDruck& d = w.Druck;
  // The tab captions are joined with '|', so both their order and their count enter the state.
  QStringList tabs;
  for (int i = 0; i < w.TabControl1->count(); ++i) tabs << w.TabControl1->tabText(i);
  // Each pair becomes one "name=value" line, numbers and flags written with QString::number, so a
  // flag shows as 0 or 1 and the print page position as "X,Y".
  const std::pair<const char*, QString> fields[] = {
      {"Titel", w.Titel},
      {"tabs", tabs.join(u'|')},
      {"FrontplattenFarbe", QString::number(FrontplattenFarbe)},
      {"IconFile", w.IconFile},
      {"HelpFile", w.HelpFile},
      {"HintsOn", QString::number(w.HintsOn)},
      {"HintBtn checked", QString::number(w.HintBtn->isChecked())},
      {"ToolbarMode", QString::number(w.ToolbarMode)},
      {"OpenBtn", QString::number(o.OpenBtn)},
      {"SaveBtn", QString::number(o.SaveBtn)},
      {"PrintBtn", QString::number(o.PrintBtn)},
      {"CopyBtn", QString::number(o.CopyBtn)},
      {"DlgBtn", QString::number(o.DlgBtn)},
      {"HelpBtn", QString::number(o.HelpBtn)},
      {"HWBtn", QString::number(o.HWBtn)},
      {"HintBtn", QString::number(o.HintBtn)},
      {"InternalBtn", QString::number(o.InternalBtn)},
      {"ToolTitel", QString::number(o.ToolTitel)},
      {"Skalierbar", QString::number(o.Skalierbar)},
      {"AutoSave", QString::number(o.AutoSave)},
      {"FullScreen", QString::number(o.FullScreen)},
      {"print headline", d.Headline},
      {"print comments", d.Comments.join(u'|')},
      {"print zoom", QString::number(d.ZoomPos)},
      {"print scale", QString::number(double(d.ScaleFactor))},
      {"print orientation", QString::number(d.Orientation)},
      {"print centre", QString::number(d.PageCentre)},
      {"print black and white", QString::number(d.BlackWhite)},
      {"print background", QString::number(d.Background)},
      {"print page position",
       QStringLiteral("%1,%2").arg(d.PagePos.X).arg(d.PagePos.Y)},
  };
  // Built in the array's order, so a failed string comparison points at the line of the field that
  // differs.
  QString state;
  for (const auto& [name, value] : fields) state += QLatin1String(name) + u'=' + value + u'\n';
  return state;
}

class NewProjectPanel : public TUserJourney {
 protected:
  // Gives the first row whose caption matches, cast to TRow. It returns null with a recorded
  // failure when no caption matches, and null without one when the caption matches a row of
  // another class; callers use the result at once.
  template <class TRow>
  static TRow* Row(TDefault_Dlg* dialog, const QString& caption) {
    for (const auto& prop : dialog->Props->Props)
      if (prop->Caption == caption) return dynamic_cast<TRow*>(prop.get());
    ADD_FAILURE() << "no row " << caption.toStdString();
    return nullptr;
  }

  // File > New, the save question answered No.
  void FileNew() {
    // The script lives until the command returns, so the save question it raises is answered No;
    // that question is expected only while the form reports unsaved changes.
    TDialogScript script;
    if (Form().HasUnsavedChanges()) script.ExpectMessage(kSaveQuestion, IDNO);
    Form().Neu1->trigger();
  }
};

}  // namespace

TEST_F(NewProjectPanel, FileNewGivesEveryOptionOfThePanelANewProjectsValue) {
  // A real 16x16 ICO file, so the Icon row can be pointed at a file that exists.
  const QImage icon = [] {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
  }();
  ASSERT_TRUE(icon.save(Path(QStringLiteral("panel.ico")), "ICO"));
  Launch();
  // File > New in a program just started gives the reference state that every later File > New
  // must reproduce.
  FileNew();
  const QString fresh = NewProjectPanelState();

  // Each row of the front panel's properties, as the user changes it.
  const auto check = [](const char* caption) {
    // The action flips the box, so the row changes whatever value it starts with.
    return std::pair<QString, std::function<void(TDefault_Dlg*)>>{
        QString::fromUtf8(caption), [caption](TDefault_Dlg* d) {
          QCheckBox* box = Row<TCheckProp>(d, QString::fromUtf8(caption))->Ed()->Check;
          box->setChecked(!box->isChecked());
        }};
  };
  const std::pair<QString, std::function<void(TDefault_Dlg*)>> rows[] = {
      {QStringLiteral("Titel"),
       [](TDefault_Dlg* d) { Row<TEditProp>(d, QStringLiteral("Titel"))->Ed()->Edit->setText("Anlage"); }},
      {QStringLiteral("Name"),
       [](TDefault_Dlg* d) { Row<TEditProp>(d, QStringLiteral("Name"))->Ed()->Edit->setText("Kessel"); }},
      {QStringLiteral("Farbe"),
       [](TDefault_Dlg* d) { Row<TColorProp>(d, QStringLiteral("Farbe"))->Ed()->SetColor(clTeal); }},
      {QStringLiteral("Icon"),
       [this](TDefault_Dlg* d) {
         // Only this caption goes through Translate; the other captions are matched as written.
         Row<TFileProp>(d, Translate(QStringLiteral("Icon")))
             ->Ed()->Edit->setText(Path(QStringLiteral("panel.ico")));
       }},
      check("Letzte Einstellung merken"),
      check("Kleine Titelzeile"),
      check("Hinweistexte anzeigen"),
      {QStringLiteral("Werkzeugleiste"),
       [](TDefault_Dlg* d) {
         Row<TComboProp>(d, QStringLiteral("Werkzeugleiste"))->Ed()->Combo->setCurrentIndex(2);
       }},
      check("Einstellungen laden"),
      check("Einstellungen speichern"),
      check("Konfiguration: Frontplatte"),
      check("Konfiguration: Anwendung"),
      check("Konfiguration: Hardware"),
      check("Hinweistexte ein-/ausschaltbar"),
      check("Drucken"),
      check("Zwischenablage"),
      check("Hilfe"),
      {QStringLiteral("Datei [Hilfe]"),
       [](TDefault_Dlg* d) {
         Row<TFileProp>(d, QStringLiteral("Datei [Hilfe]"))->Ed()->Edit->setText("handbuch.pdf");
       }},
      check("Grösse einstellbar"),
      check("Vollbild"),
  };
  // For each row: change it, press OK, make sure the state moved, then File > New must give back
  // the fresh state.
  for (const auto& [caption, change] : rows) {
    SCOPED_TRACE(caption.toStdString());
    // Registered before the menu command because the dialog is modal and the trigger returns only
    // after it closes.
    auto shown = WhenModal<TDefault_Dlg>([&change](TDefault_Dlg* d) {
      change(d);
      d->OKBtn->click();
    });
    Form().FPEigenschaften1->trigger();
    ASSERT_TRUE(*shown);
    // Without a real change, the equality after File > New would prove nothing about that row.
    ASSERT_NE(NewProjectPanelState(), fresh) << "the row changed nothing";
    FileNew();
    EXPECT_EQ(NewProjectPanelState().toStdString(), fresh.toStdString());
  }

  // A project saved with print settings of its own, opened as the user opens it.
  TFrontplattenDruck& print = Frontplatte->Druck;
  // Print settings have no row in the dialog, so they are set on the window and reach the panel
  // only through the saved file.
  print.Headline = QStringLiteral("Anlage 3");
  print.Comments = {QStringLiteral("Kessel"), QStringLiteral("Pumpe")};
  print.ZoomPos = 150;
  print.ScaleFactor = 2.5;
  print.Orientation = 1;
  print.PageCentre = false;
  print.BlackWhite = true;
  print.Background = true;
  print.PagePos = {40, 60};
  const QString printed = Path(QStringLiteral("printed.prj"));
  SaveAs(Form(), printed);
  // File > New first, so after Open the print settings can only have come from the file.
  FileNew();
  Open(Form(), printed);
  // Confirms that opening restored the file's print settings before the last File > New is checked
  // against them.
  ASSERT_EQ(Frontplatte->Druck.Headline, QStringLiteral("Anlage 3"));
  FileNew();
  EXPECT_EQ(NewProjectPanelState().toStdString(), fresh.toStdString());
}

// The main window's component-hint button is the user's, for the program: a new or opened
// project gives the panel its hint setting and leaves the circuit's hints as the button has them.
TEST_F(NewProjectPanel, NewAndOpenLeaveTheComponentHintsAsTheMainWindowsButtonHasThem) {
  Launch();
  // This file is saved with the panel hints as Launch leaves them; its case expects them on.
  const QString hintsOn = Path(QStringLiteral("hints_on.prj"));
  const QString hintsOff = Path(QStringLiteral("hints_off.prj"));
  SaveAs(Form(), hintsOn);
  Frontplatte->HintsOn = false;
  SaveAs(Form(), hintsOff);
  // A settings file with ShowHint=0, loaded in the last case through the panel's open button
  // during a run.
  const QString settings = Path(QStringLiteral("hints_off.est"));
  {
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Kalvoran]\nProject=HINTS_OFF\nOpenBtn=1\nShowHint=0\n");
  }
  const struct {
    const char* Command;
    bool Button;  // the main window's hint button as the user left it
    std::function<void()> Run;
    // The panel's hint setting expected once Run has finished.
    bool PanelHints;
  } cases[] = {
      {"Open, panel hints on", false, [&] { Open(Form(), hintsOn); }, true},
      {"Open, panel hints off", true, [&] { Open(Form(), hintsOff); }, false},
      {"File > New", false, [this] { FileNew(); }, true},
      {"the panel's settings loaded during a run", true,
       [&] {
         // The open-file expectation is registered before the click so the file dialog is answered
         // with the settings path; the simulation is stopped afterwards.
         StartRun(Form());
         TDialogScript script;
         script.ExpectOpenFile(QString(), settings);
         Frontplatte->OpenBtn->click();
         Form().StopSimulation();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    // Clicked only when the button differs from the case, because a click toggles it; the
    // assertion checks that the circuit's hints follow the click.
    if (Form().SB_Hint->isChecked() != c.Button) Form().SB_Hint->click();
    ASSERT_EQ(ShowHints, c.Button);
    c.Run();
    // The panel takes its setting from the project or settings file, while the button and
    // ShowHints must stay as the user set them.
    EXPECT_EQ(Frontplatte->HintsOn, c.PanelHints);
    EXPECT_EQ(Form().SB_Hint->isChecked(), c.Button);
    EXPECT_EQ(ShowHints, c.Button) << "the circuit's hints follow the button";
  }
}
