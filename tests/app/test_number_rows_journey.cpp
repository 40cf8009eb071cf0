// Dialog rows met through the real main window and front panel: a device's pins
// dialog, opened from the component's Properties command, and the range dialog
// of its Configuration button; the number rows of components, front-panel
// elements and devices, in edit mode and through the run-time configuration;
// the card number of the hardware connections dialog. Rows that must hold
// numbers refuse other text with a message naming the row, and keep what they
// had; the pins dialog of a project made in German speaks English in an English
// program. Every property dialog opens at its first row, and the mouse wheel
// scrolls it past the rows it crosses.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QTableWidget>

#include <QComboBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>

#include "app/library_hooks.h"
#include "core/real48.h"
#include "components/analog/amplifiers.h"
#include "components/analog/controllers.h"
#include "components/analog/converters.h"
#include "components/analog/correction_table.h"
#include "components/analog/integrator.h"
#include "components/logic/timing.h"
#include "components/panel_link/numeric_input.h"
#include "editor/configuration_tree.h"
#include "io/connections_dialog.h"
#include "io/lcd/lcd_dialogs.h"
#include "io/pin_editor.h"
#include "panel/inputs/entries.h"
#include "panel/inputs/poti.h"
#include "panel/inputs/slider.h"
#include "panel_instruments/bars.h"
#include "panel_instruments/chart.h"
#include "panel_instruments/chart_comments.h"
#include "panel_instruments/counter_display.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/meter.h"
#include "panel_instruments/recorder.h"
#include "panel_instruments/xy_recorder.h"
#include "tests/app/user_journey.h"

namespace {

class PinsDialogJourney : public TDeviceJourneyFixture {
protected:
  // The program folder's language setting, read at the next start.
  void ChooseLanguage(int language) {
    WriteFile(QStringLiteral("SPRACHE.INI"), QByteArray("[Sprache]\nSprache=") +
                                                 QByteArray::number(language) +
                                                 '\n');
  }

  // An SIOS box on the sheet: its analogue outputs have ranges the user may
  // set.
  static TBTHardware *PlaceSios(TPlatine &sheet) {
    return PlaceHardware(sheet, NewDevice(QStringLiteral("TSios")),
                         TPoint{400, 400});
  }

  // The index of the device's first port whose pins have an adjustable range.
  static int AdjustablePort(const TIOInterface &device) {
    for (size_t p = 0; p < device.Ports.size(); ++p)
      if (!device.Ports[p]->Pins.empty() &&
          device.Ports[p]->Pins[0]->RangeAdjustable)
        return int(p);
    return -1;
  }

  // The user selects the device's component, chooses Properties, opens the pins
  // dialog with the pins button and shows the first adjustable port there;
  // `inPins` then works the pins dialog, which is confirmed, and so is the
  // device's dialog.
  void
  InPinsDialog(TBTHardware &hw,
               const std::function<void(TPinEdit &, TDefault_Dlg *)> &inPins) {
    TForm1 &form = Form();
    form.TopSheet->SelectAll(false);
    form.TopSheet->SelectComponent(&hw, true);
    const int port = AdjustablePort(*hw.Device);
    ASSERT_GE(port, 0);
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg *config) {
      auto pins = WhenModal<TPinPortDlg>([&](TPinPortDlg *p) {
        p->PinEdit->PortList->setCurrentRow(port);
        inPins(*p->PinEdit, config);
        p->OKBtn->click();
      });
      config->PinBtn->click();
      EXPECT_TRUE(*pins) << "the pins dialog did not open";
      config->OKBtn->click();
    });
    ASSERT_TRUE(form.PopProperties->isEnabled());
    form.PopProperties->trigger();
    ASSERT_TRUE(*shown) << "the device's dialog did not open";
  }

  // The user clicks Configuration, types the range into its dialog and presses
  // OK; with a refusal expected, the message must name it, the dialog must stay
  // open, and Cancel ends it.
  static void TypeRange(TPinEdit &pins, TDefault_Dlg *config,
                        const QString &title, const QString &low,
                        const QString &high, const QString &refusal) {
    auto shown = WhenModal<TDefault_Dlg>(
        [&](TDefault_Dlg *d) {
          EXPECT_EQ(d->windowTitle(), title);
          auto *range = dynamic_cast<TRangeProp *>(d->Props->Props.at(0).get());
          EXPECT_NE(range, nullptr);
          if (range) {
            range->Ed()->MinEdit->setText(low);
            range->Ed()->MaxEdit->setText(high);
          }
          TDialogScript script;
          if (!refusal.isEmpty())
            script.ExpectMessage(refusal, IDOK);
          d->OKBtn->click();
          if (refusal.isEmpty())
            return;
          // Cancel only where the dialog stayed open: a Cancel after OK would
          // undo the OK.
          EXPECT_TRUE(d->isVisible()) << "the range dialog stays open";
          if (d->isVisible())
            d->Button1->click();
        },
        config);
    pins.ConfigButton->click();
    EXPECT_TRUE(*shown) << "the range dialog did not open";
  }
};

// A range that is no number is refused with a message naming the row and the
// number form it takes, in the user's language and with the decimal comma the
// row shows; the pin keeps the range it had, in the dialog and on the device.
TEST_F(PinsDialogJourney,
       RangeDialogRefusesTextThatIsNoNumberAndKeepsTheRange) {
  const struct {
    int Language;
    const char *Title;    // the output pin's description
    const char *Taken;    // the range label after a range was taken
    const char *Refusal;  // the message, %1 the typed text
    const char *Question; // the save question at the quit
  } cases[] = {
      {0, "Analog Ausgang A", "-2,5 ... 7,5 (Ausgang)",
       "\"Bereich [min/max]\": \"%1\" ist keine Zahl.\n"
       "Bitte eine Zahl eingeben, zum Beispiel 1,5 oder -2E3.",
       "Möchten Sie die aktuelle Schaltung speichern?"},
      {1, "Analogue output A", "-2,5 ... 7,5 (output)",
       "\"Range [min/max]\": \"%1\" is not a number.\n"
       "Please enter a number, for example 1,5 or -2E3.",
       "Save changes?"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Language);
    ChooseLanguage(c.Language);
    TForm1 &form = Launch();
    TBTHardware *hw = PlaceSios(*form.TopSheet);
    const QString title = QString::fromUtf8(c.Title),
                  taken = QString::fromUtf8(c.Taken);
    const QString refusal = QString::fromUtf8(c.Refusal);
    TPin *pin = nullptr;
    InPinsDialog(*hw, [&](TPinEdit &pins, TDefault_Dlg *config) {
      pin = pins.CurrentPin();
      ASSERT_TRUE(pin && pin->RangeAdjustable);
      TypeRange(pins, config, title, QStringLiteral("-2,5"),
                QStringLiteral(" 7,5 "), {});
      EXPECT_EQ(pins.RangeLabel->text(), taken);
      const struct {
        const char *Low, *High, *Refused;
      } typed[] = {{"abc", "3", "abc"}, {"1", "0x10", "0x10"}};
      for (const auto &t : typed) {
        SCOPED_TRACE(std::string(t.Low) + " / " + t.High);
        TypeRange(pins, config, title, QString::fromLatin1(t.Low),
                  QString::fromLatin1(t.High),
                  refusal.arg(QString::fromLatin1(t.Refused)));
        EXPECT_EQ(pins.RangeLabel->text(), taken)
            << "the dialog shows the old range";
      }
    });
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->Min, -2.5L);
    EXPECT_EQ(pin->Max, 7.5L);
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving(QString::fromUtf8(c.Question)));
  }
}

// The range dialog confirmed as it shows the range keeps every digit of it.
TEST_F(PinsDialogJourney, UntouchedRangeDialogKeepsTheRangeWhole) {
  TBTHardware *hw = PlaceSios(*Launch().TopSheet);
  TPin *pin = nullptr;
  InPinsDialog(*hw, [&](TPinEdit &pins, TDefault_Dlg *config) {
    pin = pins.CurrentPin();
    ASSERT_TRUE(pin && pin->RangeAdjustable);
    pin->Min = -1.23456789012L;
    pin->Max = 1.23456789012e10L;
    auto shown = WhenModal<TDefault_Dlg>(
        [](TDefault_Dlg *d) { d->OKBtn->click(); }, config);
    pins.ConfigButton->click();
    EXPECT_TRUE(*shown) << "the range dialog did not open";
  });
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->Min, -1.23456789012L);
  EXPECT_EQ(pin->Max, 1.23456789012e10L);
}

// A project made in German and opened by the English program: the pins dialog
// shows the pins' comments in English, the range below the Configuration button
// and never under it, and the range dialog is titled with the English comment.
TEST_F(PinsDialogJourney,
       GermanProjectShowsEnglishPinTextsAndTheRangeBelowTheButton) {
  const QString project = Path(QStringLiteral("Sios.prj"));
  PlaceSios(*Launch().TopSheet);
  SaveAs(Form(), project);
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());

  ChooseLanguage(1);
  TForm1 &form = StartWithProject(project);
  TBTHardware *hw = Device(*form.TopSheet);
  ASSERT_TRUE(hw);
  InPinsDialog(*hw, [&](TPinEdit &pins, TDefault_Dlg *config) {
    ASSERT_EQ(pins.Grid->rowCount(), 2);
    EXPECT_EQ(pins.Grid->item(0, 1)->text(), "Analogue output A");
    EXPECT_EQ(pins.Grid->item(1, 1)->text(), "Analogue output B");
    EXPECT_EQ(pins.PinGroup->title(), "Analogue output A [AOA]");
    const QRect button = pins.ConfigButton->geometry(),
                range = pins.RangeLabel->geometry();
    EXPECT_GT(range.top(), button.bottom())
        << "the range lies under the button";
    EXPECT_GE(range.height(), pins.RangeLabel->sizeHint().height());
    EXPECT_TRUE(pins.PinGroup->contentsRect().contains(range));
    EXPECT_EQ(pins.RangeLabel->text(), "0 ... 5 (output)");
    TypeRange(pins, config, QStringLiteral("Analogue output A"),
              QStringLiteral("0"), QStringLiteral("10"), {});
  });
  EXPECT_EQ(
      hw->Device->Ports[size_t(AdjustablePort(*hw->Device))]->Pins[0]->Max, 10);
}

class PanelNumberRowsJourney : public TDeviceJourneyFixture {};

// The number input's preset row and the X-Y recorder's range rows, opened from
// the front panel's pop-up menu, refuse text that is no number with a message
// naming the row; the dialog stays open, and Cancel leaves the element as it
// was.
TEST_F(PanelNumberRowsJourney, NumberRowsRefuseTextThatIsNoNumber) {
  TForm1 &form = Launch();
  TDraft draft;
  draft.Add("TBTNumEingabe", {200, 200});
  draft.Add("TBTXY", {200, 800});
  draft.PasteInto(*form.TopSheet);
  auto &entry =
      ElementOf<TNumEingabe>(All(*form.TopSheet, "TBTNumEingabe").at(0));
  auto &recorder = ElementOf<TFPXY>(All(*form.TopSheet, "TBTXY").at(0));
  StackPanelElements(*form.TopSheet);
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  TDesign &design = *Frontplatte->Root;
  ASSERT_TRUE(design.isEditing);

  enum TRow { Preset, XLow, YHigh };
  const struct {
    TRow Row;
    const char *Typed;
    const char *Refusal; // null: taken
  } cases[] = {
      {Preset, "-1,25", nullptr},
      {Preset, "1,5.3", "\"Vorgabe\": \"1,5.3\" ist keine Zahl."},
      {Preset, "0x10", "\"Vorgabe\": \"0x10\" ist keine Zahl."},
      {XLow, "1,5.3", "\"Bereich X\": \"1,5.3\" ist keine Zahl."},
      {YHigh, "abc", "\"Bereich Y\": \"abc\" ist keine Zahl."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + " in row " + std::to_string(c.Row));
    TFP_Element *element =
        c.Row == Preset ? static_cast<TFP_Element *>(&entry) : &recorder;
    design.DeselectAll();
    for (int32_t i = 0; i < design.ElementCount(); ++i)
      if (design.Element(i) == element)
        design.SelectElement(i);
    ASSERT_EQ(design.Selection.size(), 1u);
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg *d) {
      const QString typed = QString::fromLatin1(c.Typed);
      // The preset row is the edit row "Vorgabe"; the recorder's range rows are
      // X, then Y.
      std::vector<QLineEdit *> edits;
      for (auto &prop : d->Props->Props) {
        if (auto *edit = dynamic_cast<TEditProp *>(prop.get());
            edit && edit->Caption == "Vorgabe")
          edits.push_back(edit->Ed()->Edit);
        if (auto *range = dynamic_cast<TRangeProp *>(prop.get()))
          edits.push_back(c.Row == XLow ? range->Ed()->MinEdit
                                        : range->Ed()->MaxEdit);
      }
      const size_t row = c.Row == YHigh ? 1 : 0;
      EXPECT_LT(row, edits.size()) << "no such row";
      if (row < edits.size())
        edits[row]->setText(typed);
      TDialogScript script;
      if (c.Refusal)
        script.ExpectMessage(QString::fromUtf8(c.Refusal), IDOK);
      d->OKBtn->click();
      if (!c.Refusal)
        return;
      EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
      if (d->isVisible())
        d->Button1->click();
    });
    design.PopupMenuPopup();
    design.PopupItems[miProperties]->trigger();
    ASSERT_TRUE(*shown) << "the element's dialog did not open";
    EXPECT_EQ(entry.Vorgabe, -1.25);
    EXPECT_EQ(recorder.XRangeLow, -10);
    EXPECT_EQ(recorder.YRangeHigh, 10);
  }
}

// During a run the operator types numbers into the number input and presses
// Return: text that is no number, and a number beyond what the input's double
// holds, are refused with the message every number row gives, and the input
// keeps the value it took.
TEST_F(PanelNumberRowsJourney, NumberInputAtRunTimeRefusesWhatItsDoubleCannotHold) {
  TForm1 &form = Launch();
  TDraft draft;
  draft.Add("TBTNumEingabe", {200, 200});
  auto &entry = ElementOf<TNumEingabe>(
      All(draft.PasteInto(*form.TopSheet), "TBTNumEingabe").at(0));
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  StartRun(form);
  const struct {
    const char *Typed, *Refusal; // null: taken
  } typed[] = {
      {"-1,25", nullptr},
      {"1e400", "\"1e400\" ist nicht erlaubt.\nBitte eine Zahl von "
                "-1,7976931E0308 bis 1,7976931E0308 eingeben."},
      {"abc", "\"abc\" ist keine Zahl."},
  };
  for (const auto &c : typed) {
    SCOPED_TRACE(c.Typed);
    entry.Edit->setFocus();
    entry.Edit->selectAll();
    TDialogScript script;
    if (c.Refusal)
      script.ExpectMessage(QString::fromUtf8(c.Refusal), IDOK);
    QTest::keyClicks(entry.Edit, QString::fromLatin1(c.Typed));
    QTest::keyClick(entry.Edit, Qt::Key_Return);
    EXPECT_EQ(entry.GetWert(), -1.25);
  }
  StopRun(form);
}

// The number rows the user meets in the dialogs of components (the main
// window's Properties command), front-panel elements (the panel's pop-up menu)
// and devices (the hardware component's Properties): each refuses text that is
// no number, or lies outside what the row takes, with the message every number
// row gives; the dialog stays open, and Cancel leaves the circuit as it was.
class EveryNumberRowJourney : public TDeviceJourneyFixture {
protected:
  enum TWhere { Component, Element, Hardware };

  // The component of class `className` the table's cases use: a hardware
  // component placed anew for a device class, else the one pasted.
  static TIOBauteil *Placed(TPlatine &sheet, TWhere where,
                            const char *className) {
    sheet.SelectAll(false);
    return where == Hardware
               ? PlaceHardware(sheet, NewDevice(QString::fromLatin1(className)),
                               TPoint{2000, 400})
               : LastOf(sheet, QString::fromLatin1(className));
  }

  // The components of the cases' classes pasted, as a placed component gets
  // its front-panel element; the front panel shown.
  template <class TCases>
  static void PasteAndShow(TPlatine &sheet, const TCases &cases) {
    TDraft draft;
    int32_t y = 200;
    for (const auto &c : cases)
      if (c.Where != Hardware &&
          !LastOf(draft.Sheet, QString::fromLatin1(c.Class)))
        draft.Add(c.Class, {400, y += 600});
    draft.PasteInto(sheet);
    Frontplatte->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  }

  // The user opens the dialog of `placed`: an element's from the front
  // panel's pop-up menu, a component's or device's with the main window's
  // Properties command.
  static void OpenDialog(TForm1 &form, TIOBauteil *placed, TWhere where) {
    if (where == Element) {
      TDesign &design = *Frontplatte->Root;
      design.DeselectAll();
      for (int32_t i = 0; i < design.ElementCount(); ++i)
        if (design.Element(i) == placed->FrontElement)
          design.SelectElement(i);
      ASSERT_EQ(design.Selection.size(), 1u);
      design.PopupMenuPopup();
      design.PopupItems[miProperties]->trigger();
    } else {
      form.TopSheet->SelectAll(false);
      form.TopSheet->SelectComponent(placed, true);
      ASSERT_TRUE(form.PopProperties->isEnabled());
      form.PopProperties->trigger();
    }
  }

  // The edit of the row captioned `caption`: a range row's low or high end, or
  // the row's one edit.
  static QLineEdit *RowEdit(TDefault_Dlg *d, const QString &caption,
                            bool high) {
    for (auto &prop : d->Props->Props) {
      if (prop->Caption != caption)
        continue;
      if (auto *range = dynamic_cast<TRangeProp *>(prop.get()))
        return high ? range->Ed()->MaxEdit : range->Ed()->MinEdit;
      if (auto *edit = dynamic_cast<TEditProp *>(prop.get()))
        return edit->Ed()->Edit;
    }
    return nullptr;
  }
};

TEST_F(EveryNumberRowJourney, RefusesTextThatIsNoNumberOrOutOfRange) {
  // What a double holds, and a six-byte real.
  const std::string doubleRange =
      "Bitte eine Zahl von -1,7976931E0308 bis 1,7976931E0308 eingeben.";
  const std::string real48Range =
      "Bitte eine Zahl von -1,7014118E0038 bis 1,7014118E0038 eingeben.";
  const struct {
    TWhere Where;
    const char *Class; // the component's class, or the device's
    const char *Row;
    bool High; // a range row's high end
    const char *Typed;
    std::string Refusal;
  } cases[] = {
      {Element, "TBTZeiger", "Bereich", false, "abc",
       "\"Bereich\": \"abc\" ist keine Zahl.\n"
       "Bitte eine Zahl eingeben, zum Beispiel 1,5 oder -2E3."},
      {Element, "TBTLeuchtbalken", "Bereich", true, "1,5.3",
       "\"Bereich\": \"1,5.3\" ist keine Zahl."},
      {Element, "TBTGraf", "Bereich", false, "abc",
       "\"Bereich\": \"abc\" ist keine Zahl."},
      {Element, "TBTGraf", "Zeitfenster [s]", false, "10 s",
       "\"Zeitfenster [s]\": \"10 s\" ist keine Zahl."},
      {Element, "TBTLampe", "Spannung [V]", false, "zwölf",
       "\"Spannung [V]\": \"zwölf\" ist keine Zahl."},
      {Element, "TBTSlider", "Bereich", true, "1,5",
       "\"Bereich\": \"1,5\" ist nicht erlaubt.\n"
       "Bitte eine ganze Zahl von -32768 bis 32767 eingeben."},
      {Element, "TBTSlider", "Bereich", false, "-0,5",
       "\"Bereich\": \"-0,5\" ist nicht erlaubt.\n"
       "Bitte eine ganze Zahl von -32768 bis 32767 eingeben."},
      {Element, "TBTSlider", "Vorgabe", false, "2.5",
       "\"Vorgabe\": \"2.5\" ist nicht erlaubt.\n"
       "Bitte eine ganze Zahl von"},
      {Element, "TBTSlider", "Bereich", false, "abc",
       "\"Bereich\": \"abc\" ist nicht erlaubt.\n"
       "Bitte eine Zahl von -32768 bis 32767 eingeben."},
      {Element, "TBTSlider", "Vorgabe", false, "40000",
       "\"Vorgabe\": \"40000\" ist nicht erlaubt."},
      {Element, "TBTPoti", "Bereich", false, "abc",
       "\"Bereich\": \"abc\" ist keine Zahl."},
      {Element, "TBTPoti", "Vorgabe", false, "x",
       "\"Vorgabe\": \"x\" ist keine Zahl."},
      {Element, "TBTCounter", "Vorgabe", false, "2,5",
       "\"Vorgabe\": \"2,5\" ist nicht erlaubt.\n"
       "Bitte eine ganze Zahl von -9999999 bis 99999999 eingeben."},
      // Rows whose numbers are stored in a double.
      {Element, "TBTZeiger", "Bereich", true, "1e400",
       "\"Bereich\": \"1e400\" ist nicht erlaubt.\n" +
           doubleRange},
      {Element, "TBTLeuchtbalken", "Bereich", false, "-1E309",
       "\"Bereich\": \"-1E309\" ist nicht erlaubt.\n" +
           doubleRange},
      // The lamp stores its voltage in 80 bits.
      {Element, "TBTLampe", "Spannung [V]", false, "1e5000",
       "\"Spannung [V]\": \"1e5000\" ist nicht erlaubt.\n"
       "Bitte eine Zahl von -1,1897315E4932 bis 1,1897315E4932 eingeben."},
      {Element, "TBTPoti", "Bereich", true, "2e308",
       "\"Bereich\": \"2e308\" ist nicht erlaubt.\n" +
           doubleRange},
      {Element, "TBTPoti", "Vorgabe", false, "1e400",
       "\"Vorgabe\": \"1e400\" ist nicht erlaubt.\n" +
           doubleRange},
      {Element, "TBTNumEingabe", "Vorgabe", false, "1e400",
       "\"Vorgabe\": \"1e400\" ist nicht erlaubt.\n" +
           doubleRange},
      // Rows whose numbers are stored in a six-byte real; the recorders'
      // charts scale to no empty range and show no negative time window.
      {Element, "TBTGraf", "Bereich", true, "1e39",
       "\"Bereich\": \"1e39\" ist nicht erlaubt.\n" +
           real48Range},
      {Element, "TBTGraf", "Zeitfenster [s]", false, "1e39",
       "\"Zeitfenster [s]\": \"1e39\" ist nicht erlaubt.\n"
       "Bitte eine Zahl von 0 bis 1,7014118E0038 eingeben."},
      {Element, "TBTGraf", "Zeitfenster [s]", false, "-2",
       "\"Zeitfenster [s]\": \"-2\" ist nicht erlaubt.\n"
       "Bitte eine Zahl von 0 bis 1,7014118E0038 eingeben."},
      {Element, "TBTGraf", "Bereich", false, "10",
       "\"Bereich\": Der Bereich ist leer, Anfang und Ende müssen verschieden "
       "sein."},
      {Element, "TBTXY", "Bereich", false, "-1e39",
       "\"Bereich X\": \"-1e39\" ist nicht erlaubt.\n" +
           real48Range},
      {Element, "TBTXY", "Bereich", true, "-10",
       "\"Bereich X\": Der Bereich ist leer"},
      {Component, "TBTMonoFlop", "Dauer [s]", false, "abc",
       "\"Dauer [s]\": \"abc\" ist keine Zahl."},
      // A number beyond what an 80-bit row holds is a number all the same.
      {Component, "TBTMonoFlop", "Dauer [s]", false, "1e5000",
       "\"Dauer [s]\": \"1e5000\" ist nicht erlaubt.\n"
       "Bitte eine Zahl von -1,1897315E4932 bis 1,1897315E4932 eingeben."},
      {Component, "TBTADC", "Bereich [min/max]", true, "-1E5000",
       "\"Bereich [min/max]\": \"-1E5000\" ist nicht erlaubt.\n"},
      {Component, "TBTAdressdekoder", "Adressbereich [hex]", true, "xyz",
       "\"Adressbereich [hex]\": \"xyz\" ist nicht erlaubt.\n"
       "Bitte eine Zahl von 0 bis FFFF eingeben."},
      {Component, "TBTAdressdekoder", "Adressbereich [hex]", false, "10000",
       "\"Adressbereich [hex]\": \"10000\" ist nicht erlaubt."},
      {Component, "TBT_PI_Regler", "Grenze [min/max]", true, "viel",
       "\"Grenze [min/max]\": \"viel\" ist keine Zahl."},
      {Component, "TBT_PI_Regler", "Init", false, "abc",
       "\"Init\": \"abc\" ist keine Zahl."},
      {Component, "TBTADC", "Bereich [min/max]", false, "abc",
       "\"Bereich [min/max]\": \"abc\" ist keine Zahl."},
      {Component, "TBTDifferenzierer", "Filter fo [Hz]", false, "abc",
       "\"Filter fo [Hz]\": \"abc\" ist keine Zahl."},
      {Component, "TBTEmailSenden", "Port", false, "smtp",
       "\"Port\": \"smtp\" ist nicht erlaubt.\n"
       "Bitte eine Zahl von 1 bis 65535 eingeben."},
      {Hardware, "TLPTInterface", "Adresse [LPT]", false, "xyz",
       "\"Adresse [LPT]\": \"xyz\" ist nicht erlaubt.\n"
       "Bitte eine Zahl von 0 bis FFFF eingeben."},
      {Hardware, "TPIO32", "Basisadresse [hex]", false, "3G0",
       "\"Basisadresse [hex]\": \"3G0\" ist nicht erlaubt."},
      {Hardware, "T8255Interface", "Basisadresse [hex]", false, "-1",
       "\"Basisadresse [hex]\": \"-1\" ist nicht erlaubt."},
  };
  TForm1 &form = Launch();
  TPlatine &sheet = *form.TopSheet;
  ASSERT_NO_FATAL_FAILURE(PasteAndShow(sheet, cases));
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Class) + " " + c.Row + " " + c.Typed);
    TIOBauteil *placed = Placed(sheet, c.Where, c.Class);
    ASSERT_TRUE(placed);
    const QByteArray before = CircuitBytes(sheet);
    const QString refusal = QString::fromStdString(c.Refusal);
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg *d) {
      QLineEdit *edit = RowEdit(d, QString::fromUtf8(c.Row), c.High);
      EXPECT_TRUE(edit) << "no such row";
      if (edit)
        edit->setText(QString::fromUtf8(c.Typed));
      {
        TDialogScript script;
        script.ExpectMessage(refusal, IDOK);
        d->OKBtn->click();
      }
      EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
      if (d->isVisible())
        d->Button1->click();
    });
    ASSERT_NO_FATAL_FAILURE(OpenDialog(form, placed, c.Where));
    ASSERT_TRUE(*shown) << "the dialog did not open";
    // A component's or device's record holds what its dialog edits.
    if (c.Where != Element)
      EXPECT_EQ(CircuitBytes(sheet), before) << "Cancel changed the circuit";
  }
}

// Every number row's dialog confirmed untouched changes nothing, whatever the
// row holds: values at the ends of what their types hold, and values beyond a
// row's limits that a project may bring (a counter preset of -99999999, a
// device number of 10000 and more), are shown whole and kept.
TEST_F(EveryNumberRowJourney, UntouchedDialogOfEveryNumberRowChangesNothing) {
  const struct {
    TWhere Where;
    const char *Class;
    std::function<void(TIOBauteil *)> Store; // the values the rows show
  } cases[] = {
      {Element, "TBTCounter",
       [](TIOBauteil *c) { ElementOf<TCounter>(c).SetVorgabe(-99999999); }},
      {Element, "TBTLampe",
       [](TIOBauteil *c) { ElementOf<TPLampe>(c).SetNennSpannung(1e300L); }},
      {Element, "TBTPoti",
       [](TIOBauteil *c) {
         ElementOf<TPoti>(c).SetMinWert(-1e307);
         ElementOf<TPoti>(c).SetMaxWert(1.7e308);
         ElementOf<TPoti>(c).Vorgabe = 1e-307;
       }},
      {Element, "TBTSlider",
       [](TIOBauteil *c) {
         ElementOf<TSlider>(c).SetMinWert(-32768);
         ElementOf<TSlider>(c).SetMaxWert(32767);
         ElementOf<TSlider>(c).Vorgabe = -32768;
       }},
      {Element, "TBTNumEingabe",
       [](TIOBauteil *c) { ElementOf<TNumEingabe>(c).Vorgabe = -1.5e308; }},
      {Element, "TBTGraf",
       [](TIOBauteil *c) {
         auto &r = ElementOf<TFPGraf>(c);
         r.YRangeLow = -1.7e38;
         r.YRangeHigh = 1.7e38;
         r.TimeWindow = 1.5e38;
       }},
      {Element, "TBTXY",
       [](TIOBauteil *c) {
         auto &r = ElementOf<TFPXY>(c);
         r.XRangeLow = -1.7e38;
         r.XRangeHigh = 1.7e38;
         r.YRangeLow = -1e-30;
         r.YRangeHigh = 1e-30;
       }},
      {Component, "TBTMonoFlop",
       [](TIOBauteil *c) { static_cast<TBTMonoFlop *>(c)->Duration = 1e4000L; }},
      // Values of more than the eight digits a row shows of them.
      {Element, "TBTZeiger",
       [](TIOBauteil *c) {
         ElementOf<TMeter>(c).SetRange(-1.23456789012, 98.7654321098);
       }},
      {Element, "TBTLeuchtbalken",
       [](TIOBauteil *c) {
         ElementOf<TBarElement>(c).Von = 1.23456789012;
         ElementOf<TBarElement>(c).Bis = 123456789.012;
       }},
      {Element, "TBTLampe",
       [](TIOBauteil *c) {
         ElementOf<TPLampe>(c).SetNennSpannung(1.23456789012L);
       }},
      {Element, "TBTPoti",
       [](TIOBauteil *c) {
         ElementOf<TPoti>(c).SetMinWert(-1.23456789012);
         ElementOf<TPoti>(c).SetMaxWert(1.23456789012e300);
         ElementOf<TPoti>(c).Vorgabe = 0.123456789012;
       }},
      {Element, "TBTNumEingabe",
       [](TIOBauteil *c) { ElementOf<TNumEingabe>(c).Vorgabe = 1.23456789012; }},
      {Element, "TBTGraf",
       [](TIOBauteil *c) {
         auto &r = ElementOf<TFPGraf>(c);
         r.YRangeLow = AsReal48(-1.23456789012);
         r.YRangeHigh = AsReal48(1.23456789012e30);
         r.TimeWindow = AsReal48(12.3456789012);
       }},
      {Element, "TBTXY",
       [](TIOBauteil *c) {
         auto &r = ElementOf<TFPXY>(c);
         r.XRangeLow = AsReal48(-1.23456789012);
         r.XRangeHigh = AsReal48(1.23456789012);
         r.YRangeLow = AsReal48(-1.23456789012e-20);
         r.YRangeHigh = AsReal48(1.23456789012e20);
       }},
      {Component, "TBTMonoFlop",
       [](TIOBauteil *c) {
         static_cast<TBTMonoFlop *>(c)->Duration = 1.23456789012L;
       }},
      {Component, "TBT_PI_Regler",
       [](TIOBauteil *c) {
         auto *controller = static_cast<TBT_PI_Regler *>(c);
         controller->LowerLimit = -1.23456789012L;
         controller->UpperLimit = 1.23456789012e100L;
         controller->InitValue = 0.123456789012L;
       }},
      {Component, "TBTDifferenzierer",
       [](TIOBauteil *c) {
         static_cast<TBTDifferenzierer *>(c)->Filter.Omega = 1.23456789012L;
       }},
      {Component, "TBTADC",
       [](TIOBauteil *c) {
         static_cast<TBTADC *>(c)->Min = -1.23456789012L;
         static_cast<TBTADC *>(c)->Max = 1.23456789012L;
       }},
      {Hardware, "TBMC_PC20",
       [](TIOBauteil *c) {
         TIOInterface &device = *static_cast<TBTHardware *>(c)->Device;
         device.BaseAddressValue = device.BaseAddress = 10000;
         device.PropagateBaseAddress();
       }},
      {Hardware, "TLabJack_U12",
       [](TIOBauteil *c) {
         TIOInterface &device = *static_cast<TBTHardware *>(c)->Device;
         device.BaseAddressValue = device.BaseAddress = 65535;
         device.PropagateBaseAddress();
       }},
  };
  TForm1 &form = Launch();
  TPlatine &sheet = *form.TopSheet;
  ASSERT_NO_FATAL_FAILURE(PasteAndShow(sheet, cases));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Class);
    TIOBauteil *placed = Placed(sheet, c.Where, c.Class);
    ASSERT_TRUE(placed);
    c.Store(placed);
    const QByteArray before = CircuitBytes(sheet);
    // Without the maker's driver the device's dialog says so first.
    TDialogScript script;
    if (c.Where == Hardware)
      script.ExpectMessage(QStringLiteral("Treiber des Herstellers"), IDOK);
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg *d) {
      d->OKBtn->click();
      EXPECT_FALSE(d->isVisible()) << "OK refused a row left as it was";
      if (d->isVisible())
        d->Button1->click();
    });
    ASSERT_NO_FATAL_FAILURE(OpenDialog(form, placed, c.Where));
    ASSERT_TRUE(*shown) << "the dialog did not open";
    const QByteArray after = CircuitBytes(sheet);
    qsizetype at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
      ++at;
    EXPECT_EQ(after, before) << "OK changed the record from byte " << at << ": "
                             << before.mid(at, 12).toHex().toStdString() << " -> "
                             << after.mid(at, 12).toHex().toStdString();
  }
}

// The number fields of the dialogs of their own take what a number row takes
// and refuse the rest with its message, the dialog staying open: the point of
// a comment on the Y-t recorder's chart (a double; opened with a double click
// on the comment), a pair of the correction table (80-bit numbers; taken with
// its Add button) and the LCD's port address (four hexadecimal digits).
TEST_F(EveryNumberRowJourney, FieldsOfTheirOwnDialogsRefuseWhatNoNumberRowTakes) {
  TForm1 &form = Launch();
  TPlatine &sheet = *form.TopSheet;
  TDraft draft;
  draft.Add("TBTGraf", {400, 400});
  draft.Add("TBTKorrekturtabelle", {400, 1200});
  draft.PasteInto(sheet);
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));

  // A comment placed on the recorder's chart during a run, opened, refuses a
  // point beyond a double; left as it was shown (four digits), its point stays
  // whole.
  StartRun(form);
  TRaster &raster =
      *ElementOf<TFPGraf>(LastOf(sheet, QStringLiteral("TBTGraf"))).Graf->Raster;
  QTest::mouseDClick(&raster, Qt::LeftButton, {}, QPoint(61, 37));
  ASSERT_EQ(raster.Comments.size(), 1u);
  TKommentar &comment = *raster.Comments[0];
  const Extended pointX = comment.PointX, pointY = comment.PointY;
  for (const char *typed : {"1e400", ""}) {
    SCOPED_TRACE(typed);
    auto shown = WhenModal<TKommentarDlg>([&](TKommentarDlg *d) {
      if (*typed) {
        d->xEdit->setText(QString::fromLatin1(typed));
        TDialogScript script;
        script.ExpectMessage(
            "\"x-Wert\": \"1e400\" ist nicht erlaubt.\n"
            "Bitte eine Zahl von -1,7976931E0308 bis 1,7976931E0308 eingeben.",
            IDOK);
        d->Button1->click();
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
        return d->Button2->click();
      }
      d->Button1->click();
    });
    QTest::mouseDClick(&comment, Qt::LeftButton);
    ASSERT_TRUE(*shown) << "the comment's dialog did not open";
    EXPECT_EQ(comment.PointX, pointX);
    EXPECT_EQ(comment.PointY, pointY);
  }
  StopRun(form);

  // The correction table's Change and Add buttons refuse a pair that is no
  // pair of numbers, and the table stays as it was.
  TIOBauteil *table = LastOf(sheet, QStringLiteral("TBTKorrekturtabelle"));
  QByteArray before = CircuitBytes(sheet);
  auto shown = WhenModal<TKorrekturtabelleDlg>([&](TKorrekturtabelleDlg *d) {
    const int32_t points = d->Table.Count();
    const struct {
      const char *Input, *Output, *Refusal;
      QToolButton *Button;
    } pairs[] = {
        {"abc", "1", "\"Eingang\": \"abc\" ist keine Zahl.", d->ChangeBtn},
        {"3", "1,5.3", "\"Ausgang\": \"1,5.3\" ist keine Zahl.", d->AddBtn},
        {"3", "1e5000", "\"Ausgang\": \"1e5000\" ist nicht erlaubt.", d->AddBtn},
    };
    for (const auto &p : pairs) {
      SCOPED_TRACE(p.Input + std::string(" / ") + p.Output);
      d->E_Edit->setText(QString::fromLatin1(p.Input));
      d->A_Edit->setText(QString::fromLatin1(p.Output));
      TDialogScript script;
      script.ExpectMessage(QString::fromUtf8(p.Refusal), IDOK);
      ASSERT_TRUE(p.Button->isEnabled());
      p.Button->click();
      EXPECT_EQ(d->Table.Count(), points) << "the pair was taken";
    }
    d->OKBtn->click();
  });
  ASSERT_NO_FATAL_FAILURE(OpenDialog(form, table, Component));
  ASSERT_TRUE(*shown) << "the correction table did not open";
  EXPECT_EQ(CircuitBytes(sheet), before) << "the table changed";

  // The LCD's own port address refuses what is no word of hexadecimal digits.
  TIOBauteil *lcd = Placed(sheet, Hardware, "TLCD");
  ASSERT_TRUE(lcd);
  before = CircuitBytes(sheet);
  auto lcdShown = WhenModal<TLCDDlg>([&](TLCDDlg *d) {
    d->AndereBtn->click();
    for (const char *typed : {"12345", "3G0", ""}) {
      SCOPED_TRACE(typed);
      d->PortEdit->setText(QString::fromLatin1(typed));
      TDialogScript script;
      script.ExpectMessage(QStringLiteral("\"Anschluß\": \"%1\" ist nicht erlaubt.\n"
                                          "Bitte eine Zahl von 0 bis FFFF eingeben.")
                               .arg(QString::fromLatin1(typed)),
                           IDOK);
      d->OKBtn->click();
      EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
    }
    d->Button2->click();
  });
  ASSERT_NO_FATAL_FAILURE(OpenDialog(form, lcd, Hardware));
  ASSERT_TRUE(*lcdShown) << "the LCD's dialog did not open";
  EXPECT_EQ(CircuitBytes(sheet), before) << "Cancel changed the LCD";
}

// A number typed without the zero before its decimal point (".5", "-,5") is
// the number the row took, not the digits after the point: the rows of the
// monoflop, the controllers, the gain and the converters read their texts as
// signals do, which skip a point before the first digit.
TEST_F(EveryNumberRowJourney, TakesNumbersTypedWithoutTheZeroBeforeThePoint) {
  const struct {
    const char *Class, *Row;
    bool High;
    const char *Typed;
    std::function<Extended(TIOBauteil *)> Read;
    Extended Expected;
  } cases[] = {
      {"TBTMonoFlop", "Dauer [s]", false, ".5",
       [](TIOBauteil *c) { return static_cast<TBTMonoFlop *>(c)->Duration; },
       0.5L},
      {"TBT_PI_Regler", "Grenze [min/max]", false, "-,5",
       [](TIOBauteil *c) {
         return static_cast<TBTLimitedController *>(c)->LowerLimit;
       },
       -0.5L},
      {"TBTGain", "Verstärkung", false, " .25 ",
       [](TIOBauteil *c) { return static_cast<TBTGain *>(c)->Factor; }, 0.25L},
      {"TBTADC", "Bereich [min/max]", true, "+.75",
       [](TIOBauteil *c) { return static_cast<TBTConverter *>(c)->Max; },
       0.75L},
  };
  TForm1 &form = Launch();
  TPlatine &sheet = *form.TopSheet;
  TDraft draft;
  int32_t y = 200;
  for (const auto &c : cases)
    draft.Add(c.Class, {400, y += 600});
  draft.PasteInto(sheet);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Class) + " " + c.Typed);
    TIOBauteil *placed = LastOf(sheet, QString::fromLatin1(c.Class));
    ASSERT_TRUE(placed);
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg *d) {
      QLineEdit *edit = RowEdit(d, QString::fromUtf8(c.Row), c.High);
      EXPECT_TRUE(edit) << "no such row";
      if (edit)
        edit->setText(QString::fromLatin1(c.Typed));
      d->OKBtn->click();
      EXPECT_FALSE(d->isVisible()) << "the number was refused";
      if (d->isVisible())
        d->Button1->click();
    });
    sheet.SelectAll(false);
    sheet.SelectComponent(placed, true);
    ASSERT_TRUE(form.PopProperties->isEnabled());
    form.PopProperties->trigger();
    ASSERT_TRUE(*shown) << "the dialog did not open";
    EXPECT_EQ(c.Read(placed), c.Expected);
  }
}

// Through the run-time configuration, as the operator meets it: the front
// panel's "Anwendung" button opens the configuration tree, a double click on
// the pointer instrument opens its dialog, and its range row refuses text that
// is no number; the scale stays as it was until a range of numbers is
// confirmed.
TEST_F(EveryNumberRowJourney, MeterRangeAtRunTimeRefusesTextThatIsNoNumber) {
  TForm1 &form = Launch();
  TDraft draft;
  draft.Add("TBTZeiger", {400, 400});
  auto &meter = ElementOf<TMeter>(
      All(draft.PasteInto(*form.TopSheet), "TBTZeiger").at(0));
  meter.ZurLaufzeitEinstellbar = true;
  Frontplatte->Options.InternalBtn = true;
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  StartRun(form);
  ASSERT_FALSE(Frontplatte->InternalBtn->isHidden());
  const double left = meter.MLinks, right = meter.MRechts;

  const struct {
    const char *Low, *High, *Refusal; // null: taken
  } typed[] = {
      {"abc", "5", "\"Bereich\": \"abc\" ist keine Zahl."},
      {"-10", "x1", "\"Bereich\": \"x1\" ist keine Zahl."},
      {"-10", "10", nullptr},
  };
  auto tree = WhenModal<TObjektliste>([&](TObjektliste *t) {
    QTreeWidgetItem *node = nullptr;
    for (QTreeWidgetItemIterator it(t->VTree); *it; ++it)
      if ((*it)->text(0).contains(QStringLiteral("->")))
        node = *it;
    EXPECT_TRUE(node) << "the meter is not listed";
    if (node) {
      for (const auto &c : typed) {
        SCOPED_TRACE(std::string(c.Low) + " / " + c.High);
        auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg *d) {
          QLineEdit *low = RowEdit(d, QStringLiteral("Bereich"), false),
                    *high = RowEdit(d, QStringLiteral("Bereich"), true);
          EXPECT_TRUE(low && high) << "no range row";
          if (!low || !high)
            return d->Button1->click();
          low->setText(QString::fromLatin1(c.Low));
          high->setText(QString::fromLatin1(c.High));
          TDialogScript script;
          if (c.Refusal)
            script.ExpectMessage(QString::fromUtf8(c.Refusal), IDOK);
          d->OKBtn->click();
          if (!c.Refusal)
            return;
          EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
          if (d->isVisible())
            d->Button1->click();
        });
        const QPoint at = t->VTree->visualItemRect(node).center();
        QTest::mouseClick(t->VTree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(t->VTree->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(*shown) << "the meter's dialog did not open";
        if (c.Refusal) {
          EXPECT_EQ(meter.MLinks, left);
          EXPECT_EQ(meter.MRechts, right);
        }
      }
    }
    t->Button1->click();
  });
  Frontplatte->InternalBtn->click();
  ASSERT_TRUE(*tree) << "the configuration tree did not open";
  EXPECT_TRUE(SimRunning);
  EXPECT_EQ(meter.MLinks, -10);
  EXPECT_EQ(meter.MRechts, 10);
  StopRun(form);
}

// The card number of a Velleman K8055, changed in the hardware connections
// dialog that the front panel's "Hardware" button opens during a run: text that
// is no number, or a number the card does not take (0 .. 3), is refused with
// the message every number row gives; a number it takes reaches the device.
TEST_F(EveryNumberRowJourney,
       K8055CardNumberRefusesTextAndNumbersTheCardDoesNotTake) {
  TForm1 &form = Launch();
  InstallLibraryHooks(form);
  TBTHardware *hw = PlaceHardware(
      *form.TopSheet, NewDevice(QStringLiteral("TK8055")), TPoint{400, 400});
  ASSERT_TRUE(hw);
  Frontplatte->Options.HWBtn = true;
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  StartRun(form);
  ASSERT_FALSE(Frontplatte->HWBtn->isHidden());

  const struct {
    const char *Typed, *Refusal; // null: taken
  } typed[] = {
      {"abc", "\"ID\": \"abc\" ist nicht erlaubt.\nBitte eine Zahl von 0 bis 3 "
              "eingeben."},
      {"xyz", "\"ID\": \"xyz\" ist nicht erlaubt."},
      {"4", "\"ID\": \"4\" ist nicht erlaubt."},
      {"", "\"ID\": \"\" ist nicht erlaubt."},
      {"2", nullptr},
  };
  auto list = WhenModal<THardware_Dlg>([&](THardware_Dlg *h) {
    ASSERT_EQ(h->ListBox->topLevelItemCount(), 1);
    EXPECT_EQ(h->ListBox->topLevelItem(0)->text(2), "ID");
    EXPECT_EQ(h->ListBox->topLevelItem(0)->text(3), "0000");
    for (const auto &c : typed) {
      SCOPED_TRACE(c.Typed);
      h->ListBox->topLevelItem(0)->setSelected(true);
      auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg *d) {
        auto *edit = dynamic_cast<TEditProp *>(d->Props->Props.at(0).get());
        EXPECT_TRUE(edit);
        if (!edit)
          return d->Button1->click();
        edit->Ed()->Edit->setText(QString::fromLatin1(c.Typed));
        TDialogScript script;
        if (c.Refusal)
          script.ExpectMessage(QString::fromUtf8(c.Refusal), IDOK);
        d->OKBtn->click();
        if (!c.Refusal)
          return;
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
        if (d->isVisible())
          d->Button1->click();
      });
      h->ChangeBtn->click();
      EXPECT_TRUE(*shown) << "the change dialog did not open";
      EXPECT_EQ(h->ListBox->topLevelItem(0)->text(3),
                c.Refusal ? "0000" : "0002");
    }
    h->OKBtn->click();
  });
  Frontplatte->HWBtn->click();
  ASSERT_TRUE(*list) << "the hardware connections dialog did not open";
  EXPECT_TRUE(SimRunning);
  EXPECT_EQ(hw->Device->BaseAddress, 2);
  StopRun(form);
}

// The shared property dialog as the user scrolls it: every dialog opens at its
// first row (the panel's options from the panel's options button, the X-Y
// recorder's and the counter's from the panel's pop-up menu, each after a
// dialog left scrolled to its end), and the mouse wheel over a list, hotkey or
// spin row scrolls the dialog past it, also over the counter's first row, which
// has the keyboard when the dialog opens; only a row the user has focused (with
// a click or the Tab key) takes the wheel.
TEST_F(EveryNumberRowJourney,
       DialogsOpenAtTheirFirstRowAndTheWheelScrollsPastRows) {
  TForm1 &form = Launch();
  TDraft draft;
  draft.Add("TBTXY", {200, 200});
  draft.Add("TBTCounter", {200, 800});
  draft.PasteInto(*form.TopSheet);
  auto &recorder = ElementOf<TFPXY>(All(*form.TopSheet, "TBTXY").at(0));
  TFP_Element *counter =
      LastOf(*form.TopSheet, QStringLiteral("TBTCounter"))->FrontElement;
  StackPanelElements(*form.TopSheet);
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  TDesign &design = *Frontplatte->Root;

  auto wheel = [](QWidget *target, int notches) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  };
  // The control of the first row of that kind (a list row, a hotkey row's key,
  // a spin row) and its value.
  enum TKind { List, Hotkey, Spin };
  struct TControl {
    QWidget *Widget = nullptr;
    std::function<int()> Value;
  };
  auto controlOf = [](TDefault_Dlg *d, TKind kind) -> TControl {
    for (auto &prop : d->Props->Props) {
      if (auto *h = dynamic_cast<THotkeyProp *>(prop.get()); h && kind == Hotkey)
        return {h->Ed()->KeyCombo, [h] { return h->Ed()->KeyCombo->currentIndex(); }};
      if (auto *c = dynamic_cast<TComboProp *>(prop.get()); c && kind == List)
        return {c->Ed()->Combo, [c] { return c->Ed()->Combo->currentIndex(); }};
      if (auto *s = dynamic_cast<TSpinProp *>(prop.get()); s && kind == Spin)
        return {s->Ed()->Spin, [s] { return s->Ed()->Spin->value(); }};
    }
    return {};
  };
  auto openElementDialog = [&design](TFP_Element *element) {
    design.DeselectAll();
    for (int32_t i = 0; i < design.ElementCount(); ++i)
      if (design.Element(i) == element)
        design.SelectElement(i);
    design.PopupMenuPopup();
    design.PopupItems[miProperties]->trigger();
  };
  const struct {
    const char *Name;
    TKind Kind;
    std::function<void()> Open;
  } dialogs[] = {
      {"panel options", List, [] { Frontplatte->DlgBtn->click(); }},
      {"X-Y recorder", Hotkey, [&] { openElementDialog(&recorder); }},
      {"counter", Spin, [&] { openElementDialog(counter); }},
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto &dialog : dialogs) {
      SCOPED_TRACE(std::string(dialog.Name) + " round " +
                   std::to_string(round));
      auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg *d) {
        QScrollBar *bar = d->Props->verticalScrollBar();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        QApplication::processEvents();
        EXPECT_GT(bar->maximum(), 0) << "the dialog needs no scrolling";
        EXPECT_EQ(bar->value(), 0) << "opened scrolled down";
        const TControl control = controlOf(d, dialog.Kind);
        ASSERT_TRUE(control.Widget);
        if (dialog.Kind == Spin)
          EXPECT_TRUE(control.Widget->hasFocus()) << "the first row has the keyboard";
        const int value = control.Value();
        wheel(control.Widget, -1);
        EXPECT_EQ(control.Value(), value) << "the wheel changed the row";
        EXPECT_GT(bar->value(), 0) << "the wheel did not scroll the dialog";
        // Focused by the user, the row takes the wheel: a click into the spin
        // box's text (the counter's has the focus already), the focus a click
        // gives a list (whose click would open it).
        if (dialog.Kind == Spin)
          QTest::mouseClick(control.Widget->findChild<QLineEdit *>(),
                            Qt::LeftButton);
        else
          control.Widget->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return control.Widget->hasFocus(); }));
        const int scrolled = bar->value();
        wheel(control.Widget, -1);
        EXPECT_NE(control.Value(), value)
            << "the focused row ignored the wheel";
        EXPECT_EQ(bar->value(), scrolled);
        // Left at its end, for the next dialog to open.
        bar->setValue(bar->maximum());
        d->Button1->click();
      });
      dialog.Open();
      ASSERT_TRUE(*shown) << "the dialog did not open";
    }
  }
}

} // namespace
