// Every kind of front-panel element as the user makes it new: a component placed on the sheet
// brings its element, the panel's menu adds the decorations. Each keeps its size through its
// first dialog confirmed untouched, through saving and through opening the project again, and
// what an untouched dialog leaves, the file keeps. Each element's dialog and its entry in the
// configuration tree carry its name, and no text of a dialog reads "???".
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSpinBox>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>

#include "tests/app/user_journey.h"
#include "tests/fakes/fake_media.h"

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
    // Left out: a new HEX selection has five outputs, which its first dialog or reading adapts
    // to its empty list of entries (three), as its component's rule has it.
    if (name == QStringLiteral("TBTAuswahlliste")) continue;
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

// The element dialogs of their own (the switching-time editor of both time switches, the
// switch's dialog, the frame dialog), opened from the panel's menu: the wheel over a list or
// spin box the user has not chosen changes nothing, also over the hour box, which has the
// keyboard as the editor opens; the one the user clicked takes the wheel.
TEST_F(NewElementsJourney, OwnDialogsTurnOnlyTheControlTheUserChoseUnderTheWheel) {
  TForm1& form = Launch();
  TDraft draft;
  draft.Add("TBTWochenSchaltuhr", {400, 400});
  draft.Add("TBTTagesSchaltuhr", {400, 1400});
  draft.Add("TBTSchalter", {400, 2400});
  draft.PasteInto(*form.TopSheet);
  StackPanelElements(*form.TopSheet);
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  TDesign& design = *Frontplatte->Root;
  const struct {
    const char* Name;
    const char* Component;
    TDesignMenuItem Item;
  } dialogs[] = {
      {"weekly switching times", "TBTWochenSchaltuhr", miProperties},
      {"daily switching times", "TBTTagesSchaltuhr", miProperties},
      {"switch", "TBTSchalter", miProperties},
      {"frame", "TBTSchalter", miFrame},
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
    int passed = 0;
    auto shown = WhenModal<QDialog>([&](QDialog* d) {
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
    design.DeselectAll();
    for (int32_t i = 0; i < design.ElementCount(); ++i)
      if (design.Element(i) ==
          LastOf(*form.TopSheet, QString::fromLatin1(dialog.Component))->FrontElement)
        design.SelectElement(i);
    design.PopupMenuPopup();
    design.PopupItems[size_t(dialog.Item)]->trigger();
    ASSERT_TRUE(*shown) << "no dialog";
    EXPECT_GT(passed, 0);
  }
}
