// Every dialog confirmed as it shows leaves what it edits as it was: one component of every
// registered component class on the sheet, its dialog opened with the main window's Properties
// command, and every front-panel element, its dialog opened from the panel's pop-up menu, each
// confirmed untouched, with stored values at the edges of what the class takes, values only a
// file or an older build holds among them (a scale without ticks, a number of more digits than
// a double holds, an infinity). Every example, its dialogs confirmed untouched, saves as it was
// opened.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QSet>
#include <cmath>
#include <iostream>
#include <limits>

#include "components/analog/controllers.h"
#include "components/analog/converters.h"
#include "components/logic/timing.h"
#include "components/panel_link/panel_keys.h"
#include "components/services/email.h"
#include "components/services/user_library.h"
#include "panel/inputs/poti.h"
#include "panel/inputs/slider.h"
#include "panel_instruments/bars.h"
#include "panel_instruments/clocks.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/meter.h"
#include "tests/app/user_journey.h"
#include "tests/fakes/fake_media.h"
#include "tests/support/source_path.h"

namespace {

constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

// What a save keeps of the sheet and the panel: the circuit with every component's element,
// and the panel's decorations.
QByteArray RecordBytes(TPlatine& sheet) {
  TMemoryStream stream;
  TWriter writer(stream);
  sheet.WriteCircuit(stream, writer, false);
  Frontplatte->Root->WriteDecorations(stream, writer);
  return stream.Data();
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where two records part: the first differing byte and what follows it.
std::string Difference(const QByteArray& now, const QByteArray& was) {
  qsizetype at = 0;
  while (at < now.size() && at < was.size() && now[at] == was[at]) ++at;
  if (at == now.size() && at == was.size()) return {};
  return "from byte " + std::to_string(at) + ": " + now.mid(at, 12).toHex(' ').toStdString() +
         " was " + was.mid(at, 12).toHex(' ').toStdString();
}

// The dialog's OK: the shared dialog's, or the button a class's own dialog labels OK.
QAbstractButton* OkButtonOf(QDialog* dialog) {
  if (auto* shared = dynamic_cast<TDefault_Dlg*>(dialog)) return shared->OKBtn;
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
    if (b->text().remove(u'&') == QStringLiteral("OK")) return b;
  return nullptr;
}

// Runs `open`, which brings up a dialog, and confirms the dialog as it shows. False when no
// dialog showed; the watch for it then leaves the next command's dialog alone.
bool ConfirmUntouched(const std::function<void()>& open) {
  auto live = std::make_shared<bool>(true);
  auto shown = WhenModal<QDialog>([live](QDialog* d) {
    if (!*live) return;
    QAbstractButton* ok = OkButtonOf(d);
    EXPECT_TRUE(ok) << "no OK button in \"" << d->windowTitle().toStdString() << '"';
    if (ok) ok->click();
    EXPECT_FALSE(d->isVisible()) << "OK refused the dialog as it showed";
    if (d->isVisible()) d->reject();
  });
  open();
  *live = false;
  return *shown;
}

// Values at the edges of what a class takes, stored before its dialogs open, by the class of
// the component (or of the decoration) they belong to.
using TStore = std::function<void(TIOBauteil* component, TFP_Element* element)>;

template <class E>
E& As(TFP_Element* element) {
  return *static_cast<E*>(element);
}

// The scale of a knob or slider: no ticks, no long ticks, or more than its spin rows go to.
void StoreScale(TFP_Element* e, int16_t divisions, int16_t start, int16_t distance) {
  auto& input = As<TScaledInput>(e);
  input.Teilungen = divisions;
  input.Start = start;
  input.Abstand = distance;
}

// A range only a file or an older build holds: ends the dialog's rows show as INF or NAN.
void StoreMeterRange(TFP_Element* e, double left, double right) {
  As<TMeter>(e).MLinks = left;
  As<TMeter>(e).MRechts = right;
}

void StoreBarRange(TFP_Element* e, double from, double to) {
  As<TBarElement>(e).Von = from;
  As<TBarElement>(e).Bis = to;
}

const QMap<QString, QList<TStore>>& Edges() {
  static const QMap<QString, QList<TStore>> edges{
      {QStringLiteral("TBTZeiger"),
       {[](TIOBauteil*, TFP_Element* e) {
          auto& meter = As<TMeter>(e);
          meter.SetMGrossStart(0);
          meter.SetMGrossSchritt(-100);
        },
        [](TIOBauteil*, TFP_Element* e) {
          auto& meter = As<TMeter>(e);
          meter.SetMGrossStart(-100);
          meter.SetMGrossSchritt(0);
        },
        [](TIOBauteil*, TFP_Element* e) { StoreMeterRange(e, 5, kInf); },
        [](TIOBauteil*, TFP_Element* e) { StoreMeterRange(e, kNaN, 5); }}},
      {QStringLiteral("TBTLedBar"),
       {[](TIOBauteil*, TFP_Element* e) { StoreBarRange(e, kNaN, 5); }}},
      {QStringLiteral("TBTLeuchtbalken"),
       {[](TIOBauteil*, TFP_Element* e) { StoreBarRange(e, -kInf, 5); }}},
      {QStringLiteral("TBTPoti"),
       {[](TIOBauteil*, TFP_Element* e) { StoreScale(e, 0, 0, 0); },
        [](TIOBauteil*, TFP_Element* e) { StoreScale(e, INT16_MAX, INT16_MIN, 500); },
        [](TIOBauteil*, TFP_Element* e) {
          auto& knob = As<TPoti>(e);
          knob.MinWert = -kInf;
          knob.MaxWert = kNaN;
          knob.Vorgabe = kInf;
        }}},
      {QStringLiteral("TBTSlider"),
       {[](TIOBauteil*, TFP_Element* e) { StoreScale(e, 0, 0, 0); },
        [](TIOBauteil*, TFP_Element* e) { StoreScale(e, 101, 200, INT16_MIN); }}},
      {QStringLiteral("TBTLampe"),
       {[](TIOBauteil*, TFP_Element* e) {
          As<TPLampe>(e).SetNennSpannung(12.3456789012345678901L);
        },
        [](TIOBauteil*, TFP_Element* e) { As<TPLampe>(e).SetNennSpannung(kInf); }}},
      {QStringLiteral("TBTSchaltUhr"),
       {[](TIOBauteil*, TFP_Element* e) { As<TSchaltUhr>(e).AlarmTime = 0.123456789012; }}},
      {QStringLiteral("TBTMonoFlop"),
       {[](TIOBauteil* c, TFP_Element*) { static_cast<TBTMonoFlop*>(c)->Duration = kInf; },
        [](TIOBauteil* c, TFP_Element*) { static_cast<TBTMonoFlop*>(c)->Duration = kNaN; }}},
      {QStringLiteral("TBT_PI_Regler"),
       {[](TIOBauteil* c, TFP_Element*) {
         auto* controller = static_cast<TBT_PI_Regler*>(c);
         controller->LowerLimit = -kInf;
         controller->UpperLimit = kInf;
         controller->InitValue = kNaN;
       }}},
      {QStringLiteral("TBTADC"),
       {[](TIOBauteil* c, TFP_Element*) {
         static_cast<TBTADC*>(c)->Min = -kInf;
         static_cast<TBTADC*>(c)->Max = kNaN;
       }}},
      {QStringLiteral("TBTEmailSenden"),
       {[](TIOBauteil* c, TFP_Element*) {
         auto* mail = static_cast<TBTEmailSenden*>(c);
         mail->Recipients = {QStringLiteral("a@example.org"), QString()};
         mail->Text = {QString()};
       }}},
      {QStringLiteral("TBeschriftung"),
       {[](TIOBauteil*, TFP_Element* e) { As<TBeschriftung>(e).Font.Height = -14; }}},
  };
  return edges;
}

class UntouchedDialogsJourney : public TDeviceJourneyFixture {
 protected:
  TFakeMediaGuard FMedia;  // the media player's element plays nothing here

  // The component classes the user places (hardware components host devices, whose dialogs
  // their own table covers).
  static QStringList ComponentClasses() {
    QStringList names;
    for (const QString& name : BauteilClasses().Names()) {
      if (!BauteilClasses().Find(name)->StoredName || name == QStringLiteral("TBTHardware"))
        continue;
      const auto probe = CreateBauteil(name);
      if (dynamic_cast<const TIOBauteil*>(probe.get())) names << name;
    }
    return names;
  }

  // The user selects the component and chooses Properties.
  static bool ConfirmOnSheet(TForm1& form, TIOBauteil* component) {
    form.TopSheet->SelectAll(false);
    form.TopSheet->SelectComponent(component, true);
    if (!form.PopProperties->isEnabled()) return false;
    return ConfirmUntouched([&] { form.PopProperties->trigger(); });
  }

  // The user selects the element on the panel and chooses Properties from its pop-up menu.
  static bool ConfirmOnPanel(TFP_Element* element) {
    TDesign& design = *Frontplatte->Root;
    design.DeselectAll();
    for (int32_t i = 0; i < design.ElementCount(); ++i)
      if (design.Element(i) == element) design.SelectElement(i);
    EXPECT_EQ(design.Selection.size(), 1u);
    return ConfirmUntouched([&] {
      design.PopupMenuPopup();
      design.PopupItems[miProperties]->trigger();
    });
  }
};

}  // namespace

TEST_F(UntouchedDialogsJourney, EveryClassKeepsItsRecordThroughItsDialogsConfirmedUntouched) {
  TForm1& form = Launch();
  TPlatine& sheet = *form.TopSheet;
  const QStringList classes = ComponentClasses();
  ASSERT_GT(classes.size(), 100);
  TDraft draft;
  for (qsizetype i = 0; i < classes.size(); ++i)
    draft.Add(classes[i].toLatin1().constData(),
              {400 + 2500 * int32_t(i % 10), 400 + 2500 * int32_t(i / 10)});
  draft.PasteInto(sheet);
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  TDesign& design = *Frontplatte->Root;
  design.DeselectAll();
  design.PopupMenuPopup();
  for (int item : {miAddLabel, miAddShape, miAddFrame, miAddBitmap, miAddScale})
    design.PopupItems[size_t(item)]->trigger();

  // Every element class the panel registers is met, through its component or the panel's menu
  // (a class registered under two names, as the LED is, by either).
  QSet<QString> met;
  for (int32_t i = 0; i < design.ElementCount(); ++i) met << ElementClassName(*design.Element(i));
  for (const QString& name : ElementClasses().Names())
    EXPECT_TRUE(met.contains(ElementClassName(*ElementClasses().Create(name))))
        << name.toStdString() << " is on no panel of the table";

  // Each component with its element, then each decoration: the defaults first, then each set
  // of edge values the table holds for the class.
  int32_t rows = 0;
  const auto check = [&](const QString& cls, TIOBauteil* component, TFP_Element* element) {
    QList<TStore> stores{TStore()};
    stores += Edges().value(cls);
    for (qsizetype k = 0; k < stores.size(); ++k) {
      SCOPED_TRACE(cls.toStdString() + (k ? " edge " + std::to_string(k) : " as made"));
      if (stores[k]) stores[k](component, element);
      // A user library's last user value carries the component's number, written as its dialog
      // opens; a component made anew holds 0 there until then.
      if (auto* dll = dynamic_cast<TBTDLL*>(component))
        dll->EUser[TBTDLL::Values - 1] = dll->Number;
      const QByteArray before = RecordBytes(sheet);
      ++rows;
      if (component) {
        ConfirmOnSheet(form, component);
        EXPECT_EQ(Difference(RecordBytes(sheet), before), "") << "Properties on the sheet";
      }
      if (element) {
        EXPECT_TRUE(ConfirmOnPanel(element)) << "the panel's Properties showed no dialog";
        EXPECT_EQ(Difference(RecordBytes(sheet), before), "") << "Properties on the panel";
      }
    }
  };
  for (const QString& cls : classes) {
    TIOBauteil* component = LastOf(sheet, cls);
    ASSERT_TRUE(component) << cls.toStdString();
    check(cls, component, component->FrontElement);
  }
  for (int32_t i = 0; i < design.ElementCount(); ++i)
    if (TDesign::IsDecoration(design.Element(i)))
      check(ElementClassName(*design.Element(i)), nullptr, design.Element(i));
  std::cout << classes.size() << " component classes, " << met.size() << " element classes, "
            << rows << " rows\n";
}

namespace {

class UntouchedExampleDialogs : public TDeviceJourneyFixture,
                                public testing::WithParamInterface<std::string> {
 protected:
  TFakeMediaGuard FMedia;
};

}  // namespace

// Every example, saved as opened, then every component's dialog (Properties on the sheet) and
// every element's (the panel's pop-up) confirmed untouched and saved again: byte for byte.
TEST_P(UntouchedExampleDialogs, SaveKeepsTheProjectByteForByte) {
  const QString name = QString::fromStdString(GetParam());
  ASSERT_NO_FATAL_FAILURE(OpenExample(name));
  TForm1& form = Form();
  form.Speichern1Click();
  const QByteArray opened = FileBytes(Path(name));
  ASSERT_FALSE(opened.isEmpty());
  {
    // Devices without their hardware or maker's library may say so as their dialog opens.
    TDialogScript warnings([](const std::string&) {});
    for (auto& o : form.TopSheet->Objects) {
      auto* component = dynamic_cast<TIOBauteil*>(o.get());
      if (!component) continue;
      SCOPED_TRACE(component->ClassName().toStdString());
      form.TopSheet->SelectAll(false);
      form.TopSheet->SelectComponent(component, true);
      if (form.PopProperties->isEnabled())
        ConfirmUntouched([&] { form.PopProperties->trigger(); });
    }
    TDesign& design = *Frontplatte->Root;
    for (int32_t i = 0; i < design.ElementCount(); ++i) {
      SCOPED_TRACE(ElementClassName(*design.Element(i)).toStdString());
      design.DeselectAll();
      design.SelectElement(i);
      ConfirmUntouched([&] {
        design.PopupMenuPopup();
        design.PopupItems[miProperties]->trigger();
      });
    }
  }
  form.Speichern1Click();
  EXPECT_EQ(Difference(FileBytes(Path(name)), opened), "");
}

INSTANTIATE_TEST_SUITE_P(Examples, UntouchedExampleDialogs, testing::ValuesIn(ExampleNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.size() - 4);
                         });
