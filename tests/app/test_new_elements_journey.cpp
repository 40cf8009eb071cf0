// Every kind of front-panel element as the user makes it new: a component placed on the sheet
// brings its element, the panel's menu adds the decorations. Each keeps its size through its
// first dialog confirmed untouched, through saving and through opening the project again, and
// what an untouched dialog leaves, the file keeps. Each element's dialog and its entry in the
// configuration tree carry its name, and no text of a dialog reads "???".
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>

#include "core/format_dialog.h"
#include "io/lcd/lcd_dialogs.h"
#include "io/lcd/lcd_screen.h"
#include "io/opc/opc_client.h"
#include "tests/app/user_journey.h"
#include "tests/fakes/fake_media.h"
#include "tests/fakes/fake_opc.h"

namespace {

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where two files differ: the places and bytes, empty when they are equal.
std::string Differences(const QByteArray& now, const QByteArray& was) {
  std::string out;
  if (now.size() != was.size())
    out += "size " + std::to_string(now.size()) + " was " + std::to_string(was.size()) + "; ";
  for (qsizetype i = 0; i < std::min(now.size(), was.size()) && out.size() < 2000; ++i)
    if (now[i] != was[i])
      out += "at " + std::to_string(i) + ": " + now.mid(i, 8).toHex(' ').toStdString() + " was " +
             was.mid(i, 8).toHex(' ').toStdString() + "; ";
  return out;
}

// Every text a dialog shows: its title, labels, buttons, group titles, list entries and hints.
QStringList ShownTexts(QDialog* dialog) {
  QStringList texts{dialog->windowTitle()};
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    texts << w->toolTip();
    if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) texts << group->title();
    if (auto* list = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
  }
  return texts;
}

// The dialog's OK button: the shared dialog's, or the button an element's own dialog labels OK.
QAbstractButton* OkButtonOf(QDialog* dialog) {
  if (auto* shared = dynamic_cast<TDefault_Dlg*>(dialog)) return shared->OKBtn;
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
    if (b->text().remove(u'&') == QStringLiteral("OK")) return b;
  return nullptr;
}

// The sizes of the panel's elements, by class in the panel's order.
QMap<QString, QList<QSize>> ElementSizes(TDesign& design) {
  QMap<QString, QList<QSize>> sizes;
  for (int32_t i = 0; i < design.ElementCount(); ++i)
    sizes[ElementClassName(*design.Element(i))] << design.Element(i)->size();
  return sizes;
}

}  // namespace

class NewElementsJourney : public TDeviceJourneyFixture {
 protected:
  TFakeMediaGuard FMedia;  // the media player's element plays nothing here
};

TEST_F(NewElementsJourney, EveryElementKeepsItsSizeAndNameThroughDialogSaveAndOpen) {
  TForm1& form = Launch();
  // One component of every class that has a front-panel element, pasted as the user pastes.
  TDraft draft;
  int32_t placed = 0;
  for (const QString& name : BauteilClasses().Names()) {
    const auto* entry = BauteilClasses().Find(name);
    if (!entry->StoredName) continue;
    const auto probe = CreateBauteil(name);
    const auto* io = dynamic_cast<const TIOBauteil*>(probe.get());
    if (!io || io->FrontClassName().isEmpty()) continue;
    draft.Add(name.toLatin1().constData(), {400 + 2500 * (placed % 8), 400 + 2500 * (placed / 8)});
    ++placed;
  }
  ASSERT_GT(placed, 40);
  draft.PasteInto(*form.TopSheet);
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  TDesign& design = *Frontplatte->Root;
  ASSERT_TRUE(design.isEditing);
  // The decorations, from the panel's menu.
  design.DeselectAll();
  design.PopupMenuPopup();
  for (int item : {miAddLabel, miAddShape, miAddFrame, miAddBitmap, miAddScale})
    design.PopupItems[size_t(item)]->trigger();
  const QMap<QString, QList<QSize>> made = ElementSizes(design);

  const QString project = Path(QStringLiteral("elements.prj"));
  SaveAs(form, project);
  const QByteArray saved = FileBytes(project);
  ASSERT_FALSE(saved.isEmpty());

  // Each element's dialog, opened from the panel's menu and confirmed untouched.
  for (int32_t i = 0; i < design.ElementCount(); ++i) {
    TFP_Element* element = design.Element(i);
    const QString cls = ElementClassName(*element);
    SCOPED_TRACE(cls.toStdString());
    const QSize before = element->size();
    QString title;
    auto shown = WhenModal<QDialog>([&](QDialog* d) {
      title = d->windowTitle();
      for (const QString& text : ShownTexts(d))
        EXPECT_FALSE(text.contains(QStringLiteral("???"))) << text.toStdString();
      QAbstractButton* ok = OkButtonOf(d);
      EXPECT_TRUE(ok) << "no OK button";
      if (ok) ok->click();
      if (d->isVisible()) d->reject();
    });
    design.DeselectAll();
    design.SelectElement(i);
    design.PopupMenuPopup();
    design.PopupItems[miProperties]->trigger();
    ASSERT_TRUE(*shown) << "no dialog";
    EXPECT_EQ(element->size(), before)
        << "the untouched dialog changed " << before.width() << "x" << before.height() << " to "
        << element->width() << "x" << element->height();
    EXPECT_FALSE(title.isEmpty());
    EXPECT_NE(title, QApplication::applicationName());
    if (!TDesign::IsDecoration(element)) {
      EXPECT_FALSE(element->ShownHint().isEmpty()) << "the element has no name";
      EXPECT_EQ(title, element->ShownHint());
    }
  }
  form.Speichern1Click();
  EXPECT_EQ(Differences(FileBytes(project), saved), "") << "the untouched dialogs changed it";

  // The configuration tree lists each element's component with the element's name.
  QStringList entries;
  auto tree = WhenModal<TObjektliste>([&](TObjektliste* t) {
    for (QTreeWidgetItemIterator it(t->VTree); *it; ++it) entries << (*it)->text(0);
    t->Button1->click();
  });
  form.Anwendung1->trigger();
  ASSERT_TRUE(*tree) << "no configuration tree";
  for (auto& o : form.TopSheet->Objects) {
    auto* io = dynamic_cast<TIOBauteil*>(o.get());
    if (!io || !io->FrontElement) continue;
    const QString name = io->FrontElement->ShownHint();
    EXPECT_FALSE(name.isEmpty()) << io->GetUserText().toStdString();
    const QString entry = io->GetUserText() + QStringLiteral(" (") + io->Prefix +
                          QString::number(io->Number) + QStringLiteral(") (");
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [&](const QString& e) {
                              return e.startsWith(entry) &&
                                     e.endsWith(QStringLiteral("->") + name + u')');
                            }))
        << entry.toStdString() << "... ->" << name.toStdString() << ") is not listed";
  }

  // Opened again, every element has the size it was saved with, and saving writes the same.
  Open(form, project);
  const QMap<QString, QList<QSize>> read = ElementSizes(*Frontplatte->Root);
  for (auto it = made.begin(); it != made.end(); ++it)
    for (qsizetype k = 0; k < it.value().size(); ++k) {
      const QSize was = it.value()[k], now = read.value(it.key()).value(k);
      EXPECT_EQ(now, was) << it.key().toStdString() << " " << was.width() << "x" << was.height()
                          << " reads back " << now.width() << "x" << now.height();
    }
  form.Speichern1Click();
  EXPECT_EQ(Differences(FileBytes(project), saved), "");
}

// The dialogs of their own, opened as the user opens them: the element dialogs (the
// switching-time editor of both time switches, the switch's dialog, the frame dialog) from the
// panel's menu, the components' and devices' dialogs by a double click on the sheet, the format
// dialogs from the row or entry that opens them. The wheel over a list or spin box the user has
// not chosen changes nothing, also over the one that has the keyboard as the dialog opens; the
// one the user clicked takes the wheel.
TEST_F(NewElementsJourney, OwnDialogsTurnOnlyTheControlTheUserChoseUnderTheWheel) {
  TFakeOPCHost opcHost;  // the OPC client's dialog lists this computer's servers
  for (const char* server : {"Kal.Wheel.1", "Kal.Wheel.2"})
    opcHost.AddServer(QString::fromLatin1(server));
  TForm1& form = Launch();
  TPlatine& sheet = *form.TopSheet;
  TDraft draft;
  draft.Add("TBTWochenSchaltuhr", {400, 400});
  draft.Add("TBTTagesSchaltuhr", {400, 1400});
  draft.Add("TBTSchalter", {400, 2400});
  draft.Add("TBTStrFormat", {3000, 400});
  draft.Add("TBTRAM", {3000, 1400});
  draft.Add("TBT_I2C_Master", {3000, 2400});
  draft.AddHardware(NewDevice(QStringLiteral("TLCD")), {5000, 400});
  std::unique_ptr<TIOInterface> opc = NewDevice(QStringLiteral("TOPC_DA2_ReadClient"));
  static_cast<TOPC_DA2_Client&>(*opc).ProgID = QStringLiteral("Kal.Wheel.1");
  draft.AddHardware(std::move(opc), {5000, 1800}, 2);
  draft.PasteInto(sheet);
  // The pasted components follow the pointer until a click puts them down.
  QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(sheet.EditMode, 1);
  StackPanelElements(sheet);
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  TDesign& design = *Frontplatte->Root;
  using TCheck = std::function<void(QDialog*)>;
  // An element's dialog from the panel's menu.
  auto fromPanel = [&](const char* component, TDesignMenuItem item) {
    return [&design, &sheet, component, item](const TCheck& check) {
      auto shown = WhenModal<QDialog>(check);
      design.DeselectAll();
      for (int32_t i = 0; i < design.ElementCount(); ++i)
        if (design.Element(i) == LastOf(sheet, QString::fromLatin1(component))->FrontElement)
          design.SelectElement(i);
      design.PopupMenuPopup();
      design.PopupItems[size_t(item)]->trigger();
      EXPECT_TRUE(*shown) << "no dialog";
    };
  };
  // A component's dialog by a double click on it; `inside` acts in it and closes it.
  auto onSheet = [&](TBauteil* component, const TCheck& inside) {
    ASSERT_TRUE(component);
    const TRect r = component->GetBounds();
    const QPoint at = ::Device(sheet, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    ASSERT_TRUE(sheet.rect().contains(at)) << "out of sight";
    auto shown = WhenModal<QDialog>(inside);
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&sheet, Qt::LeftButton, {}, at);
    EXPECT_TRUE(*shown) << "no dialog";
  };
  auto component = [&](const char* cls) {
    return [&sheet, &onSheet, cls](const TCheck& check) {
      onSheet(LastOf(sheet, QString::fromLatin1(cls)), check);
    };
  };
  auto device = [&](const char* cls) {
    return [&sheet, &onSheet, cls](const TCheck& check) {
      onSheet(Device(sheet, cls), check);
    };
  };
  const struct {
    const char* Name;
    std::function<void(const TCheck&)> Open;
  } dialogs[] = {
      {"weekly switching times", fromPanel("TBTWochenSchaltuhr", miProperties)},
      {"daily switching times", fromPanel("TBTTagesSchaltuhr", miProperties)},
      {"switch", fromPanel("TBTSchalter", miProperties)},
      {"frame", fromPanel("TBTSchalter", miFrame)},
      {"number format",
       [&](const TCheck& check) {
         onSheet(LastOf(sheet, QStringLiteral("TBTStrFormat")), [&](QDialog* d) {
           auto* outer = static_cast<TDefault_Dlg*>(d);
           for (auto& row : outer->Props->Props)
             if (auto* format = dynamic_cast<TFormatProp*>(row.get())) {
               auto shown = WhenModal<TFormatDlg>(check);
               format->Ed()->ChangeBtn->click();
               EXPECT_TRUE(*shown) << "no format dialog";
             }
           outer->reject();
         });
       }},
      {"memory editor", component("TBTRAM")},
      {"I2C master", component("TBT_I2C_Master")},
      {"LCD", device("TLCD")},
      {"LCD entry format",
       [&](const TCheck& check) {
         onSheet(Device(sheet, "TLCD"), [&](QDialog* d) {
           // A fixed-point entry: both of its digit counts apply.
           auto& lcd = static_cast<TLCDDlg&>(*d);
           lcd.lbKinds->setCurrentRow(ikFixed);
           lcd.AddBtn->click();
           QListWidgetItem* entry = lcd.lbProgramm->item(lcd.lbProgramm->count() - 1);
           const QPoint at = lcd.lbProgramm->visualItemRect(entry).center();
           auto shown = WhenModal<TLCDFormatDLG>(check);
           QTest::mouseClick(lcd.lbProgramm->viewport(), Qt::LeftButton, {}, at);
           QTest::mouseDClick(lcd.lbProgramm->viewport(), Qt::LeftButton, {}, at);
           EXPECT_TRUE(*shown) << "no format dialog";
           d->reject();
         });
       }},
      {"OPC client", device("TOPC_DA2_ReadClient")},
  };
  auto wheel = [](QWidget* target, int notches) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  };
  // What a list or spin box holds.
  auto valueOf = [](QWidget* control) {
    if (auto* list = qobject_cast<QComboBox*>(control)) return list->currentIndex();
    if (auto* box = qobject_cast<QSpinBox*>(control)) return box->value();
    return static_cast<QAbstractSpinBox*>(control)->text().toInt();
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.Name);
    int passed = -1;
    dialog.Open([&](QDialog* d) {
      EXPECT_TRUE(QTest::qWaitForWindowActive(d));
      QList<QWidget*> candidates;  // spin boxes first: the hour box is one
      for (QWidget* control : d->findChildren<QWidget*>()) {
        if (!control->isVisible() || !control->isEnabled()) continue;
        auto* list = qobject_cast<QComboBox*>(control);
        auto* spin = qobject_cast<QAbstractSpinBox*>(control);
        if ((!list || list->count() < 2) && !spin) continue;
        const int value = valueOf(control);
        for (int notches : {1, -1}) {  // one way or the other may be at its end
          wheel(control, notches);
          EXPECT_EQ(valueOf(control), value)
              << control->metaObject()->className()
              << (control->hasFocus() ? " with the keyboard" : "") << " turned under the wheel";
        }
        spin ? candidates.prepend(control) : candidates.append(control);
      }
      passed = int(candidates.size());
      // The user clicks one (into a spin box's text; a list takes the focus a click gives it, as
      // its click would open it) and turns the wheel: it turns, one way or the other.
      bool turned = false;
      for (QWidget* chosen : candidates) {
        if (auto* text = chosen->findChild<QLineEdit*>())
          QTest::mouseClick(text, Qt::LeftButton);
        else
          chosen->setFocus(Qt::MouseFocusReason);
        if (!QTest::qWaitFor([&] { return chosen->hasFocus(); })) {
          ADD_FAILURE() << "a click gave no focus";
          continue;
        }
        const int value = valueOf(chosen);
        for (int notches : {1, -1}) {
          wheel(chosen, notches);
          turned = turned || valueOf(chosen) != value;
        }
        if (turned) break;
      }
      EXPECT_TRUE(turned) << "no control the user chose took the wheel";
      d->reject();
    });
    EXPECT_GT(passed, 0);
  }
}

// A new HEX selection has five outputs. Its component's dialog and its element's dialog,
// confirmed untouched, keep them, and so do saving and opening the project; entries the user
// types adapt them to the fewest that cover every entry.
TEST_F(NewElementsJourney, HexSelectionKeepsItsOutputsUntilItsEntriesChange) {
  TForm1& form = Launch();
  TDraft draft;
  draft.Add("TBTAuswahlliste", {400, 400});
  draft.PasteInto(*form.TopSheet);
  TPlatine& sheet = *form.TopSheet;
  QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(5, 5));  // puts the pasted one down
  ASSERT_EQ(sheet.EditMode, 1);
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  auto list = [&] { return LastOf(*form.TopSheet, QStringLiteral("TBTAuswahlliste")); };
  ASSERT_EQ(list()->OutputCount, 5);
  // The component's dialog by a double click on it.
  auto componentDialog = [&] {
    const TRect r = list()->GetBounds();
    const QPoint at = ::Device(sheet, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    auto shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) { d->OKBtn->click(); });
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&sheet, Qt::LeftButton, {}, at);
    EXPECT_TRUE(*shown) << "no dialog";
  };
  // The element's dialog from the panel's menu; `typed` replaces the entries' text unless null.
  auto elementDialog = [&](const char* typed) {
    TDesign& design = *Frontplatte->Root;
    auto shown = WhenModal<TDefault_Dlg>([typed](TDefault_Dlg* d) {
      if (typed) d->findChild<QPlainTextEdit*>()->setPlainText(QString::fromLatin1(typed));
      d->OKBtn->click();
    });
    design.DeselectAll();
    design.SelectElement(0);
    design.PopupMenuPopup();
    design.PopupItems[miProperties]->trigger();
    EXPECT_TRUE(*shown) << "no dialog";
  };
  componentDialog();
  EXPECT_EQ(list()->OutputCount, 5) << "the untouched component dialog";
  elementDialog(nullptr);
  EXPECT_EQ(list()->OutputCount, 5) << "the untouched element dialog";
  const QString project = Path(QStringLiteral("selection.prj"));
  SaveAs(form, project);
  Open(form, project);
  EXPECT_EQ(list()->OutputCount, 5) << "opened again";
  elementDialog("red\ngreen");
  EXPECT_EQ(list()->OutputCount, 3) << "two entries";
  elementDialog("1\n2\n3\n4\n5\n6\n7\n8\n9");
  EXPECT_EQ(list()->OutputCount, 5) << "nine entries";
}
