// The operator's panel of input elements: every input component drives a display, so the
// effect of each element can be seen on the front panel.
//
// ExampleIsMadeInTheMainWindow puts the circuit together on a scratch sheet, pastes it into the
// real main window (which gives every component its element), lays the elements out in pairs
// and saves the project. With KAL_WRITE_EXAMPLE set to a file name the project is also copied
// there; that is how examples/panel_inputs.prj was made.
//
// OperatorWorksTheExampleInARun opens that example, starts a run and works the real elements
// with the mouse and the keyboard; the displays follow. The run stops, the project is saved and
// opened again, and the next run starts with the operator's values and the elements' settings.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "components/panel_link/panel_keys.h"
#include "core/class_registry.h"
#include "core/stream.h"
#include "panel/front_panel.h"
#include "panel/inputs/entries.h"
#include "panel/inputs/gesture_inputs.h"
#include "panel/inputs/lists.h"
#include "panel/inputs/poti.h"
#include "panel/inputs/slider.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/ascii_display.h"
#include "panel_instruments/bars.h"
#include "panel_instruments/counter_display.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/source_path.h"

namespace {

// One wire of the example: output `Out` of input component `Input` to input `In` of `Display`.
struct TLink {
  int32_t Out;
  int32_t In;
};

// One input component, the display it drives and the wires between them.
struct TPair {
  const char* Input;
  const char* Display;
  std::vector<TLink> Links;
};

const std::vector<TPair>& ExamplePairs() {
  static const std::vector<TPair> pairs = {
      {"TBTSchalter", "TBTLed", {{0, 0}}},
      {"TBTTaster", "TBTLed", {{0, 0}}},
      {"TBTAnalogSchalter", "TBTLampe", {{0, 0}}},  // E1 is fed by +5 V
      {"TBTSlider", "TBTNumDisplay", {{0, 0}}},
      {"TBTPoti", "TBTLedBar", {{0, 0}}},
      {"TBTDSlider", "TBTHexDisplay", {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},  // D7..D4
      {"TBTDPoti", "TBTHexDisplay", {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},   // D7..D4
      {"TBTHexInput", "TBTHexDisplay", {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {"TBTJoyst", "TBTNumDisplay", {{2, 0}}},  // X
      {"TBTRaendel", "TBTCounter", {{0, 0}}},   // a pulse per detent counts up
      {"TBTTastatur",
       "TBTASCII_Display",
       {{8, 0}, {7, 1}, {6, 2}, {5, 3}, {4, 4}, {3, 5}, {2, 6}, {1, 7}, {0, 8}}},
      {"TBTSetliste", "TBTNumDisplay", {{1, 0}}},  // the index
      {"TBTAuswahlliste", "TBTHexDisplay", {{1, 3}, {2, 2}, {3, 1}, {4, 0}}},
      {"TBTNumEingabe", "TBTNumDisplay", {{0, 0}}},
      {"TBTHotkey_Empfangen", "TBTLed", {{0, 0}}},
  };
  return pairs;
}

// The keys of the example: the receiver listens for H, which the sender presses when the
// switch goes off and releases when it goes on again.
constexpr uint16_t kHotkey = 'H';
// Names that read the same in every language the program speaks.
const char* const kEntries[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon",
                                "Zeta",  "Eta",  "Theta", "Iota",  "Kappa"};

class PanelInputsTest : public TPanelJourneyFixture {
 protected:
  // A key typed on the running front panel, where the panel takes it.
  static QWidget* KeyTarget() {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == Frontplatte ? focus : Frontplatte;
  }
};

TEST_F(PanelInputsTest, ExampleIsMadeInTheMainWindow) {
  TForm1& form = Launch();

  // Inputs in a column on the left, each display beside its input on the right, half a pin
  // pitch lower, so that no wire runs across the corner of another.
  TDraft d(1100);
  int32_t y = 200;
  TIOBauteil* firstSwitch = nullptr;
  for (const TPair& p : ExamplePairs()) {
    TIOBauteil* input = d.Add(p.Input, {400, y});
    TIOBauteil* display = d.Add(p.Display, {2000, y + 10});
    for (const TLink& l : p.Links) d.Wire(input->Outputs[l.Out], display->Inputs[l.In]);
    if (!firstSwitch) firstSwitch = input;
    if (input->InputCount == 2) {
      // +5 V from the left, on a column of its own left of the input.
      TIOBauteil* vcc = d.Add("TBTVcc", {-400, y + 200});
      d.Wire(vcc->Outputs[0], input->Inputs[1], 200);
    }
    y += 600;
  }
  auto* sender = static_cast<TBTHotkey_Senden*>(d.Add("TBTHotkey_Senden", {2000, y}));
  sender->Hotkey->Taste = kHotkey;
  d.Wire(firstSwitch->Outputs[0], sender->Inputs[0]);

  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);

  // The elements in pairs, in rows as wide as the panel; the displays come in the order they
  // were added, one per pair.
  int32_t x = 12, top = 12, rowHeight = 0;
  std::vector<TIOBauteil*> displays;
  for (auto& o : sheet.Objects) {
    auto* c = dynamic_cast<TIOBauteil*>(o.get());
    if (c && c->FrontElement && c->X >= 1800) displays.push_back(c);
  }
  size_t displayIndex = 0;
  for (const TPair& p : ExamplePairs()) {
    TIOBauteil* input = All(sheet, p.Input).at(0);
    ASSERT_TRUE(input->FrontClassName().isEmpty() || input->FrontElement) << p.Input;
    TFP_Element* in = input->FrontElement;
    TFP_Element* out = displays.at(displayIndex++)->FrontElement;
    if (auto* bar = dynamic_cast<TBarElement*>(out)) bar->SetBounds(0, 0, 16, 96);
    const int32_t w = (in ? in->width() + 8 : 0) + out->width();
    if (x + w > 620) {
      x = 12;
      top += rowHeight + 16;
      rowHeight = 0;
    }
    if (in) {
      in->move(x, top);
      x += in->width() + 8;
    }
    out->move(x, top);
    x += out->width() + 28;
    rowHeight = std::max({rowHeight, in ? in->height() : 0, out->height()});
  }
  // The keys and the entries the operator is offered.
  auto& receiver = *All<TBTHotkey_Empfangen>(sheet, "TBTHotkey_Empfangen").at(0);
  receiver.Hotkey->Taste = kHotkey;
  auto& list = ElementOf<TAuswahlliste>(All(sheet, "TBTAuswahlliste").at(0));
  QStringList entries;
  for (const char* e : kEntries) entries << QString::fromUtf8(e);
  list.SetItems(entries);
  if (list.OnItemsChanged) list.OnItemsChanged(&list);
  ASSERT_EQ(All(sheet, "TBTAuswahlliste").at(0)->OutputCount, 5) << "ten entries, four bits";
  Frontplatte->resize(640, top + rowHeight + 120);
  // The panel remembers the operator's last settings from one run to the next.
  Frontplatte->Options.AutoSave = true;

  SaveExample(form, QStringLiteral("panel_inputs.prj"));
}

TEST_F(PanelInputsTest, OperatorWorksTheExampleInARun) {
  OpenExample(QStringLiteral("panel_inputs.prj"));
  TForm1& form = Form();
  TPlatine& top = *form.TopSheet;

  // Every input component has its element, and its first wire reaches a display (the nets are
  // known once a run is prepared).
  StartRun(form);
  for (const TPair& p : ExamplePairs()) {
    const auto found = All(top, p.Input);
    ASSERT_EQ(found.size(), 1u) << p.Input;
    EXPECT_TRUE(found[0]->FrontClassName().isEmpty() || found[0]->FrontElement) << p.Input;
    TIOBauteil* display = Driven(top, found[0]->Outputs[p.Links[0].Out]);
    ASSERT_TRUE(display) << p.Input;
    EXPECT_EQ(display->ClassName(), QString::fromLatin1(p.Display)) << p.Input;
  }
  auto shown = [&](const char* input, int32_t out = 0) {
    return Driven(top, All(top, input).at(0)->Outputs[out]);
  };
  TIOBauteil* swComponent = All(top, "TBTSchalter").at(0);
  auto& sw = ElementOf<TSchalter>(swComponent);
  auto& swLed = ElementOf<TPLED>(shown("TBTSchalter"));
  auto& button = ElementOf<TSchalter>(All(top, "TBTTaster").at(0));
  auto& buttonLed = ElementOf<TPLED>(shown("TBTTaster"));
  auto& slider = ElementOf<TSlider>(All(top, "TBTSlider").at(0));
  auto& sliderShown = ElementOf<TNumDisplay>(shown("TBTSlider"));
  auto& knob = ElementOf<TPoti>(All(top, "TBTPoti").at(0));
  auto& knobShown = ElementOf<TBarElement>(shown("TBTPoti"));
  auto& hex = ElementOf<THexInput>(All(top, "TBTHexInput").at(0));
  auto& hexShown = ElementOf<THexDisplay>(shown("TBTHexInput"));
  auto& keyboard = ElementOf<TTastatur>(All(top, "TBTTastatur").at(0));
  auto& terminal = ElementOf<TASCII_Display>(shown("TBTTastatur", 8));
  auto& number = ElementOf<TNumEingabe>(All(top, "TBTNumEingabe").at(0));
  auto& numberShown = ElementOf<TNumDisplay>(shown("TBTNumEingabe"));
  auto& wheel = ElementOf<TFPRaendel>(All(top, "TBTRaendel").at(0));
  auto& counter = ElementOf<TCounter>(shown("TBTRaendel"));
  auto& keyLed = ElementOf<TPLED>(shown("TBTHotkey_Empfangen"));
  auto& list = ElementOf<TAuswahlliste>(All(top, "TBTAuswahlliste").at(0));
  auto& listShown = ElementOf<THexDisplay>(shown("TBTAuswahlliste", 4));

  // At the start every display shows its input's preset.
  EXPECT_FALSE(swLed.Eingeschaltet);
  EXPECT_FALSE(buttonLed.Eingeschaltet);
  EXPECT_EQ(sliderShown.GetNDValue(), 0.0);
  EXPECT_EQ(hexShown.Stand, 0);
  EXPECT_EQ(list.GetItemCount(), 10);
  // Its entries read as choices in every language, none as a value that is missing.
  for (const QString& entry : list.Items())
    EXPECT_FALSE(QStringList({"null", "nil", "none", "undefined", ""}).contains(entry.toLower()))
        << entry.toStdString();

  // The switch latches, the push button follows the held mouse button.
  QTest::mouseClick(&sw, Qt::LeftButton, {}, sw.rect().center());
  QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
  Cycles(form, 3);
  EXPECT_TRUE(swLed.Eingeschaltet);
  EXPECT_TRUE(buttonLed.Eingeschaltet);
  QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
  Cycles(form, 3);
  EXPECT_FALSE(buttonLed.Eingeschaltet);
  EXPECT_TRUE(swLed.Eingeschaltet);

  // The slider's knob dragged upwards, the knob turned by a drag.
  QWidget* grip = slider.Knopf;
  const QPoint at = grip->rect().center();
  QTest::mousePress(grip, Qt::LeftButton, {}, at);
  for (int dy = 10; dy <= 60; dy += 10) QTest::mouseMove(grip, at - QPoint(0, dy));
  QTest::mouseRelease(grip, Qt::LeftButton, {}, at - QPoint(0, 60));
  const QPoint mid = knob.rect().center();
  QTest::mousePress(&knob, Qt::LeftButton, {}, mid);
  QTest::mouseMove(&knob, mid - QPoint(0, 10));
  QTest::mouseMove(&knob, mid - QPoint(0, 20));
  QTest::mouseRelease(&knob, Qt::LeftButton, {}, mid - QPoint(0, 20));
  Cycles(form, 3);
  EXPECT_GT(slider.GetWert(), 10.0L);
  EXPECT_EQ(sliderShown.GetNDValue(), double(slider.GetWert()));
  EXPECT_EQ(knob.Stellung, 20);
  EXPECT_EQ(knobShown.Wert, double(knob.GetWert()));

  // The digit's plus button, a number typed and confirmed, a thumbwheel step by key.
  QTest::mouseClick(hex.Plus, Qt::LeftButton);
  QTest::mouseClick(hex.Plus, Qt::LeftButton);
  QTest::keyClicks(number.Edit, QStringLiteral("42,5"));
  QTest::keyClick(number.Edit, Qt::Key_Return);
  wheel.setFocus();
  QTest::keyClick(&wheel, Qt::Key_PageUp);
  Cycles(form, 30);
  EXPECT_EQ(hexShown.Stand, 2);
  EXPECT_EQ(numberShown.GetNDValue(), 42.5);
  EXPECT_EQ(counter.GetCZaehlerstand(), 1) << "one detent, one pulse";

  // A key held on the keyboard field travels to the terminal when it is let go.
  QTest::keyPress(keyboard.Memo, 'A');
  Cycles(form, 3);
  EXPECT_TRUE(terminal.Text().isEmpty()) << "latched while the key is held";
  QTest::keyRelease(keyboard.Memo, 'A');
  Cycles(form, 3);
  EXPECT_EQ(terminal.Text(), QStringLiteral("A"));

  // The selection list: the chosen index on the digit.
  list.ComboBox->setCurrentIndex(7);
  Cycles(form, 3);
  EXPECT_EQ(listShown.Stand, 7);

  // H on the panel: the receiver's LED is lit while the key is held.
  QTest::keyPress(KeyTarget(), Qt::Key_H);
  Cycles(form, 2);
  EXPECT_TRUE(keyLed.Eingeschaltet);
  QTest::keyRelease(KeyTarget(), Qt::Key_H);
  Cycles(form, 2);
  EXPECT_FALSE(keyLed.Eingeschaltet);
  // The switch going off makes the sender press H on the panel; going on releases it.
  QTest::mouseClick(&sw, Qt::LeftButton, {}, sw.rect().center());
  Cycles(form, 3);
  EXPECT_FALSE(swLed.Eingeschaltet);
  EXPECT_TRUE(keyLed.Eingeschaltet) << "the sender's key reached the receiver";
  QTest::mouseClick(&sw, Qt::LeftButton, {}, sw.rect().center());
  Cycles(form, 3);
  EXPECT_TRUE(swLed.Eingeschaltet);
  EXPECT_FALSE(keyLed.Eingeschaltet);

  const Extended sliderValue = slider.GetWert();
  const double knobValue = knob.GetWert();
  StopRun(form);

  // Saved under its own name and opened again: the next run starts where the operator left
  // the elements (the panel remembers its last settings), with the elements' own settings.
  {
    TDialogScript script;
    form.Speichern1Click();
  }
  Open(form, Path(QStringLiteral("panel_inputs.prj")));
  TPlatine& again = *form.TopSheet;
  EXPECT_EQ(ElementOf<TAuswahlliste>(All(again, "TBTAuswahlliste").at(0)).Items().size(), 10);
  EXPECT_EQ(All<TBTHotkey_Senden>(again, "TBTHotkey_Senden").at(0)->Hotkey->Taste, kHotkey);
  StartRun(form);
  auto& sw2 = ElementOf<TSchalter>(All(again, "TBTSchalter").at(0));
  EXPECT_TRUE(sw2.GetEingeschaltet()) << "the switch was on at the stop";
  EXPECT_EQ(ElementOf<TSlider>(All(again, "TBTSlider").at(0)).GetWert(), sliderValue);
  EXPECT_EQ(ElementOf<TPoti>(All(again, "TBTPoti").at(0)).GetWert(), knobValue);
  EXPECT_EQ(ElementOf<THexInput>(All(again, "TBTHexInput").at(0)).GetStand(), 2);
  EXPECT_EQ(ElementOf<TNumEingabe>(All(again, "TBTNumEingabe").at(0)).GetWert(), 42.5);
  EXPECT_TRUE(ElementOf<TPLED>(Driven(again, All(again, "TBTSchalter").at(0)->Outputs[0]))
                  .Eingeschaltet)
      << "and its LED shows it";
  EXPECT_EQ(ElementOf<TNumDisplay>(Driven(again, All(again, "TBTNumEingabe").at(0)->Outputs[0]))
                .GetNDValue(),
            42.5);
  StopRun(form);
}

// The set list lists the settings files beside the project when a run is prepared, and the run
// starts with the entry the panel chose: the preset at first, then the one the panel remembered
// from the last run.
TEST_F(PanelInputsTest, TheSetListStartsARunWithItsChoice) {
  OpenExample(QStringLiteral("panel_inputs.prj"));
  WriteFile(QStringLiteral("Day.EST"), "[Kalvoran]\nProject=panel_inputs\n");
  WriteFile(QStringLiteral("Night.EST"), "[Kalvoran]\nProject=panel_inputs\n");
  TForm1& form = Form();
  TIOBauteil* component = All(*form.TopSheet, "TBTSetliste").at(0);
  auto& list = ElementOf<TSetliste>(component);
  list.Vorgabe = 1;
  for (const int32_t chosen : {1, 0}) {
    SCOPED_TRACE(chosen);
    StartRun(form);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItemIndex(), chosen);
    EXPECT_EQ(component->Outputs[1].Value, Extended(chosen));
    list.SetItemIndex(0);  // remembered at the stop
    StopRun(form);
  }
}

}  // namespace
