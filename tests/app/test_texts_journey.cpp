// The texts a new user reads in the element dialogs and the file dialog, in German and in
// English, met through the real main window and front panel.
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMimeDatabase>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "components/text/register_text.h"
#include "core/property_dialog.h"
#include "panel/design.h"
#include "panel/front_panel.h"
#include "panel/hint_box.h"
#include "tests/app/main_window_fixture.h"
#include "tests/core/property_dialog_modal.h"

namespace {

class TextsJourney : public TJourneyWithClasses<RegisterLogicClasses, RegisterAnalogClasses,
                                                RegisterPanelLinkClasses, RegisterTextClasses> {
 protected:
  void UseLanguage(const char* sprache) {
    WriteFile(QStringLiteral("SPRACHE.INI"), QByteArray("[Sprache]\r\nSprache=") + sprache);
  }

  void EndProgram() {
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
  }
};

}  // namespace

// The German examples opened in the English program: an element dialog opened from the front
// panel's menu is titled by the element's English name, which the example stores in German, as
// is the hint over the element; the dialog's hotkey rows show "Ctrl", "Alt" and "Shift" whole,
// side by side.
TEST_F(TextsJourney, ElementDialogsSpeakEnglishAndShowTheirHotkeyKeysWhole) {
  const struct {
    const char* Example;
    const char* Component;
    const char* Title;
    int HotkeyRows;
  } cases[] = {
      {"showcase.prj", "TBTLeuchtbalken", "Luminous row", 0},
      {"plotters.prj", "TBTXY", "XY-Plotter", 10},
      {"showcase.prj", "TBTZeiger", "Meter", 0},
      {"time_and_media.prj", "TBTStopUhr", "Stop watch", 10},
      {"time_and_media.prj", "TBTTaster", "Push button", 0},
  };
  UseLanguage("1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Example);
    QFile::remove(Path(QString::fromLatin1(c.Example)));  // an example met before
    ASSERT_NO_FATAL_FAILURE(OpenExample(QString::fromLatin1(c.Example)));
    TDesign& design = *Frontplatte->Root;
    ASSERT_TRUE(design.isEditing);
    TFP_Element* element = All(*Form().TopSheet, c.Component).at(0)->FrontElement;
    design.DeselectAll();
    design.ShowHintAt({element->x() + element->width() / 2, element->y() + element->height() / 2});
    EXPECT_TRUE(Frontplatte->HintBox->HintText().startsWith(QString::fromLatin1(c.Title) + u' '))
        << Frontplatte->HintBox->HintText().toStdString();
    for (int32_t i = 0; i < design.ElementCount(); ++i)
      if (design.Element(i) == element) design.SelectElement(i);
    QString title;
    int hotkeyRows = 0;
    auto shown = WhenModal<QDialog>([&](QDialog* shownDialog) {
      title = shownDialog->windowTitle();
      auto* d = dynamic_cast<TDefault_Dlg*>(shownDialog);
      if (!d) {  // an element with a dialog of its own (the switches)
        shownDialog->reject();
        return;
      }
      for (auto& prop : d->Props->Props) {
        auto* row = dynamic_cast<THotkeyProp*>(prop.get());
        if (!row) continue;
        ++hotkeyRows;
        int right = 0;
        for (QToolButton* key : {row->Ed()->CtrlBtn, row->Ed()->AltBtn, row->Ed()->ShiftBtn}) {
          EXPECT_GE(key->width(), key->sizeHint().width()) << key->text().toStdString();
          EXPECT_GE(key->x(), right) << key->text().toStdString();
          right = key->geometry().right() + 1;
        }
        EXPECT_GE(row->Ed()->ActionCombo->x(), right);
      }
      d->Button1->click();
    });
    design.PopupMenuPopup();
    design.PopupItems[miProperties]->trigger();
    ASSERT_TRUE(*shown) << "the element's dialog did not open";
    EXPECT_EQ(title.toStdString(), c.Title);
    EXPECT_EQ(hotkeyRows, c.HotkeyRows);
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  }
}

// The program's file dialog, opened from the main window, speaks the program's language
// throughout: its own texts, the type of a project file and its date.
TEST_F(TextsJourney, TheFileDialogSpeaksTheProgramsLanguage) {
  // Qt keeps the dialog's state in the user's settings; this test keeps its own.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Path(QStringLiteral("qt")));
  const QString project = Path(QStringLiteral("Anlage.prj"));
  {
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64, '\x01'));
  }
  const QFileInfo info(project);
  const struct {
    const char* Sprache;
    QLocale Locale;
    const char* LookIn;
  } cases[] = {
      {"0", QLocale(QLocale::German), "Suchen in:"},
      {"1", QLocale(QLocale::English), "Look in:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sprache);
    // The type as the shared MIME database names it in the case's language.
    const QLocale saved;
    QLocale::setDefault(c.Locale);
    const QString type = QMimeDatabase().mimeTypeForFile(info).comment();
    QLocale::setDefault(saved);
    UseLanguage(c.Sprache);
    TForm1& form = Launch();
    QStringList shown;
    QStringList labels;
    auto seen = WhenModal<QFileDialog>([&](QFileDialog* d) {
      auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"));
      EXPECT_TRUE(list);
      if (list) {
        QAbstractItemModel& m = *list->model();
        QModelIndex row;
        EXPECT_TRUE(QTest::qWaitFor([&] {
          for (int r = 0; r < m.rowCount(list->rootIndex()); ++r)
            if (m.index(r, 0, list->rootIndex()).data().toString() == "Anlage.prj")
              row = m.index(r, 0, list->rootIndex());
          return row.isValid() && !m.index(row.row(), 2, row.parent()).data().toString().isEmpty();
        })) << "the file's row shows no size";
        for (int column = 1; column <= 3; ++column)
          shown << m.index(row.row(), column, row.parent()).data().toString();
      }
      for (QLabel* label : d->findChildren<QLabel*>()) labels << label->text();
      d->reject();
    });
    form.ffnen2Click();
    ASSERT_TRUE(*seen) << "no file dialog";
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].toStdString(), c.Locale.formattedDataSize(info.size()).toStdString());
    EXPECT_EQ(shown[1].toStdString(), type.toStdString());
    EXPECT_EQ(shown[2].toStdString(),
              c.Locale.toString(info.lastModified(), QLocale::ShortFormat).toStdString());
    EXPECT_TRUE(labels.contains(QString::fromLatin1(c.LookIn))) << labels.join(", ").toStdString();
    EndProgram();
  }
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}
