// The operator's journey with the input elements: the example project is opened, a run is
// started, the operator works the elements on the front panel with the mouse, the wired
// components see the new values, the run stops, and the project saved and opened again holds
// the same circuit and panel.
//
// ExampleBuilds makes the example: the circuit is put together component by component, the
// main window gives every input component its element, and the elements are laid out. With
// KAL_WRITE_EXAMPLE set to a file name the project is copied there; that is how
// examples/panel_inputs.prj was made.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTest>

#include "components/analog/register_analog.h"
#include "components/panel_link/register_panel_link.h"
#include "components/panel_link/switches.h"
#include "core/class_registry.h"
#include "core/stream.h"
#include "editor/segment.h"
#include "panel/design.h"
#include "panel/inputs/slider.h"
#include "panel/inputs/switch.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/source_path.h"

namespace {

// One input component and what its output n drives: input k of a component of class Target.
struct TWiring {
  const char* Input;
  int32_t Output;
  const char* Target;
  int32_t TargetInput;
};

const TWiring kExample[] = {
    {"TBTSchalter", 0, "TBTInverter", 0},
    {"TBTTaster", 0, "TBTInverter", 0},
    {"TBTAnalogSchalter", 0, "TBTGain", 0},
    {"TBTAnalogTaster", 0, "TBTGain", 0},
    {"TBTAnalogSchalter2", 0, "TBTGain", 0},
    {"TBTAnalogTaster2", 0, "TBTGain", 0},
    {"TBTSlider", 0, "TBTGain", 0},
    {"TBTDSlider", 7, "TBTInverter", 0},
    {"TBTPoti", 0, "TBTGain", 0},
    {"TBTDPoti", 7, "TBTInverter", 0},
    {"TBTHexInput", 3, "TBTInverter", 0},
    {"TBTJoyst", 2, "TBTGain", 0},
    {"TBTRaendel", 0, "TBTInverter", 0},
    {"TBTTastatur", 0, "TBTInverter", 0},
    {"TBTSetliste", 1, "TBTGain", 0},
    {"TBTAuswahlliste", 4, "TBTInverter", 0},
    {"TBTHotkey_Empfangen", 0, "TBTFPActivate", 0},
};

TPoint PinEnd(const TBauteilPin& pin) { return pin.Segment->P1; }

QByteArray CircuitBytes(TPlatine& sheet) {
  TMemoryStream stream;
  TWriter writer(stream);
  sheet.WriteCircuit(stream, writer, false);
  return stream.Data();
}

template <class T = TIOBauteil>
std::vector<T*> All(TPlatine& sheet, const QString& className) {
  std::vector<T*> found;
  for (auto& o : sheet.Objects)
    if (o->ClassName() == className) found.push_back(static_cast<T*>(o.get()));
  return found;
}

// The component whose input `k` the output `out` drives, through the wires of the sheet.
TIOBauteil* Driven(TPlatine& sheet, TBauteilPin& out, const QString& className) {
  for (TIOBauteil* c : All(sheet, className))
    for (TBauteilPin& in : c->Inputs)
      if (in.Source == &out) return c;
  return nullptr;
}

class PanelInputsJourney : public TMainWindowFixture {
 protected:
  void SetUp() override {
    TMainWindowFixture::SetUp();
    MainWindowHooks.RegisterClasses = {RegisterLogicClasses, RegisterAnalogClasses,
                                       RegisterPanelLinkClasses};
  }

  // The example circuit: each input component at the left, its driven component at the right,
  // joined by a wire with one corner; a +5 V source on the second input of the two-way
  // switches.
  QByteArray ExampleCircuit() {
    TPlatine sheet;
    int32_t row = 0;
    for (const TWiring& w : kExample) {
      const int32_t y = 200 + 260 * row++;
      auto* input =
          static_cast<TIOBauteil*>(sheet.AddObject(CreateBauteil(QString::fromLatin1(w.Input))));
      auto* target =
          static_cast<TIOBauteil*>(sheet.AddObject(CreateBauteil(QString::fromLatin1(w.Target))));
      input->MoveBy({400, y});
      target->MoveBy({1000, y + 40});
      const TPoint from = PinEnd(input->Outputs[w.Output]);
      const TPoint to = PinEnd(target->Inputs[w.TargetInput]);
      sheet.AddWire(from, TPoint{(from.X + to.X) / 2, from.Y});
      sheet.AddWire(TPoint{(from.X + to.X) / 2, from.Y}, TPoint{(from.X + to.X) / 2, to.Y});
      sheet.AddWire(TPoint{(from.X + to.X) / 2, to.Y}, to);
      if (input->InputCount > 0) {
        auto* vcc =
            static_cast<TIOBauteil*>(sheet.AddObject(CreateBauteil(QStringLiteral("TBTVcc"))));
        vcc->MoveBy({100, y + 100});
        const TPoint v = PinEnd(vcc->Outputs[0]);
        const TPoint last = PinEnd(input->Inputs[input->InputCount - 1]);
        sheet.AddWire(v, TPoint{(v.X + last.X) / 2, v.Y});
        sheet.AddWire(TPoint{(v.X + last.X) / 2, v.Y}, TPoint{(v.X + last.X) / 2, last.Y});
        sheet.AddWire(TPoint{(v.X + last.X) / 2, last.Y}, last);
      }
    }
    sheet.RebuildWireLinks();
    return CircuitBytes(sheet);
  }

  void SaveAs(TForm1& form, const QString& path) {
    TDialogScript script;
    script.ExpectSaveFile(QStringLiteral("Projekt speichern"), path);
    form.Speichernals1Click();
    EXPECT_TRUE(script.Done());
  }

  void Open(TForm1& form, const QString& path) {
    TDialogScript script;
    script.ExpectOpenFile(QString(), path);
    form.ffnen2Click();
    EXPECT_TRUE(script.Done());
  }

  // Runs slow-mode cycles on the timer until `cycles` more have passed.
  void RunCycles(TForm1& form, int64_t cycles) {
    const int64_t until = form.TopSheet->CycleCounter + cycles;
    QTRY_VERIFY(form.TopSheet->CycleCounter >= until || !SimRunning);
  }
};

TEST_F(PanelInputsJourney, ExampleBuilds) {
  TForm1& form = Start();
  Show();
  const QByteArray circuit = ExampleCircuit();
  TMemoryStream stream(circuit);
  TReader reader(stream);
  form.CurrentSheet->ReadCircuit(stream, reader, CurrentFormatVersion);
  // Every input component got its element; lay them out in a row per family.
  int32_t x = 16, y = 16, rowHeight = 0;
  for (auto& o : form.CurrentSheet->Objects) {
    auto* io = dynamic_cast<TIOBauteil*>(o.get());
    if (!io || io->FrontClassName.isEmpty()) continue;
    ASSERT_TRUE(io->FrontElement) << io->ClassName().toStdString();
    TFP_Element* e = io->FrontElement;
    if (x + e->width() > 620) {
      x = 16;
      y += rowHeight + 16;
      rowHeight = 0;
    }
    e->SetBounds(x, y, e->width(), e->height());
    x += e->width() + 24;
    rowHeight = std::max(rowHeight, e->height());
  }
  const QString project = Path(QStringLiteral("panel_inputs.prj"));
  SaveAs(form, project);
  ASSERT_TRUE(QFile::exists(project));
  if (const QByteArray copy = qgetenv("KAL_WRITE_EXAMPLE"); !copy.isEmpty()) {
    QFile::remove(QString::fromLocal8Bit(copy));
    EXPECT_TRUE(QFile::copy(project, QString::fromLocal8Bit(copy)));
  }
}

TEST_F(PanelInputsJourney, OperateTheExampleInARunThenSaveAndReopen) {
  const QString project = Path(QStringLiteral("panel_inputs.prj"));
  ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("examples/panel_inputs.prj")), project));
  TForm1& form = Start();
  Show();
  Open(form, project);
  TPlatine& top = *form.TopSheet;

  // Every input component of the example has its element and drives a component.
  for (const TWiring& w : kExample) {
    const auto found = All(top, QString::fromLatin1(w.Input));
    ASSERT_EQ(found.size(), 1u) << w.Input;
    ASSERT_TRUE(found[0]->FrontElement) << w.Input;
    EXPECT_TRUE(Driven(top, found[0]->Outputs[w.Output], QString::fromLatin1(w.Target))) << w.Input;
  }
  auto* sw = All(top, QStringLiteral("TBTSchalter"))[0];
  auto* swElement = dynamic_cast<TSchalter*>(sw->FrontElement);
  ASSERT_TRUE(swElement);
  TIOBauteil* inverter = Driven(top, sw->Outputs[0], QStringLiteral("TBTInverter"));
  auto* twoWay = All(top, QStringLiteral("TBTAnalogSchalter"))[0];
  TIOBauteil* gain = Driven(top, twoWay->Outputs[0], QStringLiteral("TBTGain"));
  auto* slider = All(top, QStringLiteral("TBTSlider"))[0];
  auto* sliderElement = dynamic_cast<TSlider*>(slider->FrontElement);
  TIOBauteil* sliderGain = Driven(top, slider->Outputs[0], QStringLiteral("TBTGain"));
  ASSERT_TRUE(inverter && gain && sliderElement && sliderGain);

  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  form.cbSpeed->setCurrentIndex(1);
  form.StartSimulation();
  ASSERT_TRUE(SimRunning);
  RunCycles(form, 3);
  EXPECT_TRUE(inverter->Outputs[0].Value >= 2.5L) << "switch off: the inverter is high";
  EXPECT_EQ(gain->Outputs[0].Value, 0.0L) << "two-way switch on E0 (open)";

  EXPECT_EQ(sliderGain->Outputs[0].Value, 0.0L) << "the slider stands at its preset 0";
  QTest::mouseClick(swElement, Qt::LeftButton, {}, swElement->rect().center());
  QTest::mouseClick(twoWay->FrontElement, Qt::LeftButton, {},
                    twoWay->FrontElement->rect().center());
  QWidget* knob = sliderElement->Knopf;
  const QPoint grip = knob->rect().center();
  QTest::mousePress(knob, Qt::LeftButton, {}, grip);
  for (int dy = 15; dy <= 60; dy += 15) QTest::mouseMove(knob, grip - QPoint(0, dy));
  QTest::mouseRelease(knob, Qt::LeftButton, {}, grip - QPoint(0, 60));
  EXPECT_TRUE(swElement->GetEingeschaltet());
  RunCycles(form, 3);
  EXPECT_TRUE(sw->Outputs[0].Value >= 2.5L);
  EXPECT_TRUE(inverter->Outputs[0].Value < 2.5L) << "switch on: the inverter is low";
  EXPECT_NE(gain->Outputs[0].Value, 0.0L) << "two-way switch on E1 (+5 V)";
  EXPECT_GT(sliderElement->GetWert(), 40.0L);
  EXPECT_EQ(sliderGain->Outputs[0].Value, sliderElement->GetWert()) << "the slider's value";
  form.SB_StopClick();
  QTRY_VERIFY(!SimRunning);

  // The operator's state is not part of the project; the circuit and the panel are.
  const QByteArray before = CircuitBytes(top);
  const QRect place = swElement->geometry();
  const QString copy = Path(QStringLiteral("again.prj"));
  SaveAs(form, copy);
  Open(form, copy);
  EXPECT_EQ(CircuitBytes(*form.TopSheet), before);
  auto* back = All(*form.TopSheet, QStringLiteral("TBTSchalter"))[0];
  ASSERT_TRUE(back->FrontElement);
  EXPECT_EQ(back->FrontElement->geometry(), place);
}

}  // namespace
