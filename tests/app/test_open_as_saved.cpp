// Opening a project as it was saved: a file a save wrote opens without its wires being rebuilt,
// its saved state comes from its own bytes, and saving it again writes them unchanged. A file a
// save would write otherwise (a wire ending on another, values stored in other forms, a line
// break in a text, bytes after its end) opens as before. Either way the program asks about
// saving only once the user changed something.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "editor/labels.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/user_journey.h"
#include "tests/support/dialog_script.h"
#include "tests/support/source_path.h"

namespace {

QByteArray BytesOfFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The bytes with the one place that holds `from` holding `to` instead.
QByteArray Replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to) {
  const qsizetype at = bytes.indexOf(from);
  EXPECT_GE(at, 0) << from.toHex(' ').toStdString();
  EXPECT_EQ(bytes.indexOf(from, at + 1), -1) << from.toHex(' ').toStdString();
  return at < 0 ? bytes : bytes.replace(at, from.size(), to);
}

QByteArray StoredText(const char* text) {
  return QByteArray(1, char(6)) + char(std::strlen(text)) + text;
}

}  // namespace

class OpenAsSavedJourney : public TPanelJourneyFixture {
 protected:
  // An AND gate feeding an inverter, a switch lighting a LED (with their front-panel elements)
  // and a text label, pasted into the top sheet; the gate's text is "GateX", the inverter's
  // "Inv1".
  void BuildMixedCircuit(TForm1& form) {
    // The wires turn down between the components, clear of their pins.
    TDraft d(500);
    TIOBauteil* gate = d.Add("TBTAnd", {200, 200});
    TIOBauteil* inverter = d.Add("TBTInverter", {800, 200});
    gate->SetUserText(QStringLiteral("GateX"));
    inverter->SetUserText(QStringLiteral("Inv1"));
    d.Wire(gate->Outputs[0], inverter->Inputs[0]);
    TIOBauteil* sw = d.Add("TBTSchalter", {200, 800});
    TIOBauteil* led = d.Add("TBTLed", {800, 800});
    d.Wire(sw->Outputs[0], led->Inputs[0]);
    auto text = CreateBauteil(QStringLiteral("TText"));
    static_cast<TText*>(text.get())->Text = QStringLiteral("Hallo");
    d.Sheet.AddObject(std::move(text));
    d.PasteInto(*form.CurrentSheet);
  }

  // Opens the file in the running program; with nothing changed since, quitting asks nothing.
  void OpenUnasked(TForm1& form, const QString& path) {
    TDialogScript script;
    script.ExpectOpenFile(QString(), path);
    form.ffnen2Click();
  }
};

// A project saved, opened again in a new program: its wires are not rebuilt, its saved state is
// the file's bytes, and saving writes them again; quitting asks nothing. Opened once more and
// changed, quitting asks.
TEST_F(OpenAsSavedJourney, SavedProjectOpensWithoutRebuildAndSavesTheSameBytes) {
  const QString project = Path(QStringLiteral("mixed.prj"));
  {
    TForm1& form = Launch();
    BuildMixedCircuit(form);
    SaveAs(form, project);
    QuitWithoutSaving();
  }
  const QByteArray saved = BytesOfFile(project);
  ASSERT_FALSE(saved.isEmpty());

  TForm1& form = StartWithProject(project);
  EXPECT_EQ(form.TopSheet->FullWireRebuilds, 0);
  EXPECT_EQ(form.OpensWrittenAgain, 0);
  EXPECT_EQ(CountOf(*form.TopSheet, QStringLiteral("TBTLed")), 1);
  EXPECT_FALSE(form.HasUnsavedChanges());
  form.Speichern1Click();
  EXPECT_EQ(BytesOfFile(project).toHex(' '), saved.toHex(' '));
  {
    TDialogScript none;
    ASSERT_TRUE(Close());
  }
  FForm.reset();
  delete Frontplatte;
  Frontplatte = nullptr;

  TForm1& again = StartWithProject(project);
  TPlatine& sheet = *again.TopSheet;
  sheet.SelectAll(false);
  sheet.SelectComponent(LastOf(sheet, QStringLiteral("TBTInverter")), true);
  again.DeleteClick();
  TDialogScript script;
  script.ExpectMessage(kSaveQuestion, IDNO);
  EXPECT_TRUE(Close());
}

// Files a save would write otherwise open as before: each is read as it is, the program then
// asks nothing until a change, and saving writes what a save of the opened project writes.
TEST_F(OpenAsSavedJourney, FilesUnlikeASavesOpenAsBeforeAndAskOnlyAfterAChange) {
  TForm1& form = Launch();
  BuildMixedCircuit(form);
  const QString original = Path(QStringLiteral("original.prj"));
  SaveAs(form, original);
  const QByteArray saved = BytesOfFile(original);
  // The top sheet's print trailer begins with four offsets of 0 and the zoom 120.
  const QByteArray trailer = QByteArray::fromHex("0200020002000200027805");
  const struct {
    const char* what;
    QByteArray file;
    QByteArray savedAgain;
  } cases[] = {
      {"as saved", saved, saved},
      {"an integer in a longer form", Replaced(saved, trailer, QByteArray::fromHex("020002000200020003780005")),
       saved},
      {"a line break in a text", Replaced(saved, StoredText("GateX"), StoredText("Gate\r")),
       Replaced(saved, StoredText("GateX"), StoredText("Gate "))},
      {"an element flag without an element", Replaced(saved, StoredText("Inv1") + char(8), StoredText("Inv1") + char(9)),
       saved},
      {"bytes after its end", saved + QByteArray(3, '\0'), saved},
  };
  int writtenAgain = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Path(QStringLiteral("variant.prj"));
    WriteBytes(path, c.file);
    {
      TDialogScript script;
      script.ExpectOpenFile(QString(), path);
      if (form.HasUnsavedChanges()) script.ExpectMessage(kSaveQuestion, IDNO);
      form.ffnen2Click();
    }
    writtenAgain += c.file != saved;
    EXPECT_EQ(form.OpensWrittenAgain, writtenAgain);
    EXPECT_EQ(form.TopSheet->FullWireRebuilds, 0);
    EXPECT_FALSE(form.HasUnsavedChanges());
    form.Speichern1Click();
    EXPECT_EQ(BytesOfFile(path).toHex(' '), c.savedAgain.toHex(' '));
    EXPECT_FALSE(form.HasUnsavedChanges());
    form.TopSheet->SelectAll(true);
    form.DeleteClick();
    EXPECT_TRUE(form.HasUnsavedChanges());
  }
  TDialogScript script;
  script.ExpectMessage(kSaveQuestion, IDNO);
  EXPECT_TRUE(Close());
}

// A wire that ends on the middle of another, as other writers may leave it: opening cuts the
// other wire there with a junction dot, so that the three pieces form one net, and quitting
// right after asks nothing.
TEST_F(OpenAsSavedJourney, WireEndingOnAnotherOpensJoined) {
  TForm1& form = Launch();
  TDraft d;
  TIOBauteil* sw = d.Add("TBTSchalter", {200, 200});
  TIOBauteil* led = d.Add("TBTLed", {1200, 200});
  led->MoveBy({0, sw->Outputs[0].Y() - led->Inputs[0].Y()});
  TIOBauteil* lower = d.Add("TBTLed", {1200, 700});
  const TPoint out{sw->Outputs[0].X(), sw->Outputs[0].Y()};
  const TPoint in{led->Inputs[0].X(), led->Inputs[0].Y()};
  const TPoint down{lower->Inputs[0].X(), lower->Inputs[0].Y()};
  const int32_t column = (out.X + in.X) / 2;
  // Added as segments, not drawn: drawing would have cut the first wire at once.
  d.Sheet.AddSegment(out, in);
  d.Sheet.AddSegment({column, out.Y}, {column, down.Y});
  d.Sheet.AddSegment({column, down.Y}, down);
  d.PasteInto(*form.CurrentSheet);
  const QString project = Path(QStringLiteral("ending.prj"));
  SaveAs(form, project);
  form.DateiNeuBtnClick();

  OpenUnasked(form, project);
  TPlatine& sheet = *form.TopSheet;
  EXPECT_EQ(sheet.FullWireRebuilds, 1);
  EXPECT_EQ(form.OpensWrittenAgain, 1);
  std::vector<TSegment*> wires;
  for (auto& o : sheet.Objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get()); s && !s->Owner) wires.push_back(s);
  ASSERT_EQ(wires.size(), 4u);
  int dots = 0;
  for (TSegment* s : wires)
    dots += (s->P1 == TPoint{column, out.Y} && s->Dot1) + (s->P2 == TPoint{column, out.Y} && s->Dot2);
  EXPECT_EQ(dots, 3) << "each of the three pieces meeting there shows the dot";
  sheet.PrepareSimulation();
  for (TSegment* s : wires) EXPECT_EQ(s->Net, wires[0]->Net);
  EXPECT_NE(wires[0]->Net, 0);
  sheet.EndRun();
  TDialogScript none;
  EXPECT_TRUE(Close());
}

// Every example is stored as the program writes it: the program takes its saved state from the
// example's own bytes (no wire rebuilt, nothing it would write otherwise), asks nothing after
// opening it, and saving it untouched writes those bytes again, the window's place aside.
class ExamplesOpenAsSaved : public TDeviceJourneyFixture {
 protected:
  void SetUp() override {
    TDeviceJourneyFixture::SetUp();
    // The program folder as the build leaves it: the user library example beside the program.
    const QString library = QStringLiteral("libuser_example.so");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + u'/' + library, Path(library)));
  }
};

TEST_F(ExamplesOpenAsSaved, EveryExampleSavesTheSameBytes) {
  const QStringList names = QDir(SourcePath(QStringLiteral("examples")))
                                .entryList({QStringLiteral("*.prj")}, QDir::Files);
  EXPECT_EQ(names.size(), 26);
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_NO_FATAL_FAILURE(OpenExample(name));
    TForm1& form = Form();
    const QString project = Path(name);
    const QByteArray example = BytesOfFile(project);
    EXPECT_EQ(form.OpensWrittenAgain, 0) << "the program stores it otherwise";
    EXPECT_FALSE(form.HasUnsavedChanges());
    form.Speichern1Click();
    EXPECT_TRUE(SameButForTheWindowPlace(BytesOfFile(project), example));
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  }
}
