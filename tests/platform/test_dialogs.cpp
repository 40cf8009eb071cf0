/*
 * Tests the program's message, input, file and colour boxes in two ways. TDialogScript, while it
 * lives, answers each box from a queue of expected steps and records what was asked. The real Qt
 * dialogs are driven by WhenShown from a timer once the box turns modal. The script reports
 * unexpected boxes, wrong kinds and unanswered steps through a failure callback, and it hands the
 * hook back to the script it replaced when it ends. Further cases cover how Windows-style file
 * filters become Qt name filters, the result codes for each button set and for Escape, and window
 * flags, icons and file dialog column widths.
 */
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include "platform/colors.h"
#include "tests/support/dialog_script.h"
#include "tests/support/qt_app.h"
#include "tests/support/whole_texts.h"

namespace {

// Runs `act` on the modal dialog of type D as soon as it is shown.
template <typename D, typename F>
void WhenShown(F act) {
  // The timer lives on the heap and outlives this call, because the modal dialog only opens after
  // WhenShown returns; it deletes itself once it has found the dialog.
  auto* timer = new QTimer;
  timer->setInterval(5);
  // Polls every 5 ms, and a tick does nothing until a modal widget of type D is active, so the
  // timer keeps waiting through earlier boxes of other types.
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
      // Stopped before act runs, so act runs only once even if the dialog stays open while it
      // works.
      timer->stop();
      timer->deleteLater();
      act(d);
    }
  });
  timer->start();
}

void PressEscape(QWidget* w) {
  // The key event goes straight to the box through sendEvent, so no focus or window activation is
  // needed.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

TEST(DialogScript, AnswersTheExpectedBoxesInOrder) {
  TDialogScript script;
  TCustomColors custom{};
  custom[3] = clTeal;
  // Steps are matched in order, each by a part of the box's text or title, and each carries the
  // answer to give.
  script.ExpectMessage("überschreiben", IDNO)
      .ExpectMessage("Fehler", IDOK)
      .ExpectSaveFile("Speichern", "/tmp/x/projekt")
      .ExpectSaveFile("Speichern", "/tmp/x/projekt.txt")
      .ExpectOpenFile("Öffnen", "")
      .ExpectInput("Name", QString("Neu"))
      .ExpectInput("Name", std::nullopt)
      .ExpectColor(clFuchsia, custom);

  EXPECT_FALSE(Question(QString::fromUtf8("Datei überschreiben?"), "Kalvoran"));
  EXPECT_EQ(MessageBox("Text", "Fehler", TMsgType::Error, TMsgButtons::OK), IDOK);
  // The scripted name has no extension, so the default kal is appended; the next step already has
  // one and keeps it.
  EXPECT_EQ(SaveFileDialog("Speichern", "Projekte (*.kal)|*.kal", "kal", "/tmp/x"),
            "/tmp/x/projekt.kal");
  EXPECT_EQ(SaveFileDialog("Speichern", "", "kal", ""), "/tmp/x/projekt.txt");
  // An empty scripted answer stands for a cancelled dialog and gives an empty path.
  EXPECT_EQ(OpenFileDialog(QString::fromUtf8("Öffnen"), "", "", ""), "");
  QString value = "Alt";
  EXPECT_TRUE(InputQuery("Eingabe", "Name:", value));
  EXPECT_EQ(value, "Neu");
  // A nullopt answer cancels the input box: the result is false and the value keeps what it had.
  EXPECT_FALSE(InputQuery("Eingabe", "Name:", value));
  EXPECT_EQ(value, "Neu");
  TColor color = clRed;
  TCustomColors mine{};
  // The scripted custom colours are copied into the caller's array.
  EXPECT_TRUE(ColorDialog(color, mine));
  EXPECT_EQ(color, clFuchsia);
  EXPECT_EQ(mine[3], clTeal);

  EXPECT_TRUE(script.Done());
  // Shown holds one request per box in call order, with the kind, buttons, filter and start folder
  // the program passed.
  const TDialogRequest& question = script.Shown()[0];
  EXPECT_EQ(question.Type, TMsgType::Confirmation);
  EXPECT_EQ(question.Buttons, TMsgButtons::YesNo);
  const TDialogRequest& save = script.Shown()[2];
  EXPECT_EQ(save.Filter, "Projekte (*.kal)|*.kal");
  EXPECT_EQ(save.InitialDir, "/tmp/x");
  // The colour request records the colour the dialog started with, not the answer.
  EXPECT_EQ(script.Shown()[7].Color, clRed);
}

TEST(DialogScript, ReportsUnexpectedAndMissingBoxes) {
  std::vector<std::string> failures;
  {
    // The inner script takes over the dialog hook while it lives, so the outer one must see none
    // of these boxes.
    TDialogScript outer;  // restored once the inner script ends; it expects nothing
    {
      // Failures go to this callback, so their texts can be checked below.
      TDialogScript script([&](const std::string& m) { failures.push_back(m); });
      script.ExpectMessage("Frage", IDYES).ExpectInput("Wert", QString("1"));
      EXPECT_EQ(MessageBox("Andere Meldung", "X", TMsgType::Warning, TMsgButtons::YesNoCancel),
                IDCANCEL);  // the unexpected box is cancelled
      EXPECT_TRUE(Question("Frage?", ""));
      // An open-file dialog where an input box is expected is reported and answered with an empty
      // path, and the input step stays pending.
      EXPECT_EQ(OpenFileDialog("Wert", "", "", ""), "");  // wrong kind
      // The queue still holds only the input step, so this box is unexpected too.
      EXPECT_FALSE(Question("Noch eine", ""));             // answers No: there is no Cancel
    }
    // At its end the script also reports the step nobody asked for, then gives the hook back.
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].find("Andere Meldung"), std::string::npos);
    EXPECT_NE(failures[1].find("open file"), std::string::npos);
    EXPECT_NE(failures[1].find("expected input"), std::string::npos);
    EXPECT_NE(failures[2].find("Noch eine"), std::string::npos);
    EXPECT_NE(failures[3].find("never shown: input box \"Wert\""), std::string::npos);
    EXPECT_TRUE(outer.Shown().empty());
  }
}

TEST(Dialogs, WindowsFiltersBecomeQtFilters) {
  struct Case { const char* windows; const char* qt; };
  // Each description and pattern pair becomes the description followed by its patterns in
  // parentheses, with semicolons turned into spaces and pairs joined by ;; in between. A
  // description that already shows its patterns in parentheses is kept unchanged.
  for (Case k : {Case{"Text (*.txt)|*.txt", "Text (*.txt)"},
                 Case{"Bilder|*.bmp;*.jpg|Alle Dateien (*.*)|*.*",
                      "Bilder (*.bmp *.jpg);;Alle Dateien (*.*)"},
                 Case{"", ""}}) {
    EXPECT_EQ(ToQtFilter(k.windows), k.qt) << k.windows;
  }
}

class RealDialogs : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
};

TEST_F(RealDialogs, MessageBoxResultsAndEscape) {
  // The No button of a Yes/No/Cancel box maps to IDNO.
  WhenShown<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->windowTitle(), "Titel");
    EXPECT_EQ(box->text(), "Speichern?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(MessageBox("Speichern?", "Titel", TMsgType::Confirmation, TMsgButtons::YesNoCancel),
            IDNO);

  struct Case { TMsgButtons buttons; int result; };
  // Escape gives IDCANCEL wherever the box has a way to cancel, and IDOK for a box with only OK.
  for (Case k : {Case{TMsgButtons::OK, IDOK}, Case{TMsgButtons::OKCancel, IDCANCEL},
                 Case{TMsgButtons::YesNoCancel, IDCANCEL}}) {
    WhenShown<QMessageBox>([](QMessageBox* box) { PressEscape(box); });
    EXPECT_EQ(MessageBox("Text", "T", TMsgType::Warning, k.buttons), k.result) << int(k.buttons);
  }
  WhenShown<QMessageBox>([](QMessageBox* box) {
    PressEscape(box);  // a Yes/No box ignores Escape
    EXPECT_TRUE(box->isVisible());
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_TRUE(Question("Weiter?", "T"));
  // Rejected without an answer, as the program's end rejects every box still open: no No.
  WhenShown<QMessageBox>([](QMessageBox* box) { box->reject(); });
  // The result differs from both IDYES and IDNO.
  EXPECT_EQ(MessageBox("Weiter?", "T", TMsgType::Confirmation, TMsgButtons::YesNo), IDCANCEL);
}

TEST_F(RealDialogs, MessageBoxesOfferNoMinimiseOrMaximise) {
  for (TMsgButtons buttons : {TMsgButtons::OK, TMsgButtons::YesNo}) {
    // Captured by reference so the flags read inside the dialog can be checked after MessageBox
    // returns.
    Qt::WindowFlags flags;
    WhenShown<QMessageBox>([&flags](QMessageBox* box) {
      flags = box->windowFlags();
      // Any button closes the box; only the flags matter here.
      box->buttons().first()->click();
    });
    MessageBox("Text", "T", TMsgType::Information, buttons);
    // Without the customise flag the window manager decorates the box as a main window.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << int(buttons);
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << int(buttons);
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << int(buttons);
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << int(buttons);
  }
}

TEST_F(RealDialogs, EachKindShowsItsIcon) {
  struct Case { TMsgType type; QMessageBox::Icon icon; };
  for (Case k : {Case{TMsgType::Warning, QMessageBox::Warning},
                 Case{TMsgType::Error, QMessageBox::Critical},
                 Case{TMsgType::Information, QMessageBox::Information},
                 Case{TMsgType::Confirmation, QMessageBox::Question},
                 Case{TMsgType::Custom, QMessageBox::NoIcon}}) {
    WhenShown<QMessageBox>([k](QMessageBox* box) {
      EXPECT_EQ(box->icon(), k.icon) << int(k.type);
      EXPECT_EQ(box->text(), "Nur leere!");
      box->button(QMessageBox::Ok)->click();
    });
    // Every kind, including Custom with no icon, gives IDOK for the OK button.
    EXPECT_EQ(MessageBox("Nur leere!", "T", k.type, TMsgButtons::OK), IDOK) << int(k.type);
  }
  // The plain box takes the same hook as every other box.
  TDialogScript script;
  // The script must also catch the Custom box and record its kind.
  script.ExpectMessage("Nur leere", IDOK);
  EXPECT_EQ(MessageBox("Nur leere!", "T", TMsgType::Custom, TMsgButtons::OK), IDOK);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Type, TMsgType::Custom);
}

TEST_F(RealDialogs, InputFileAndColourBoxes) {
  WhenShown<QInputDialog>([](QInputDialog* d) {
    EXPECT_EQ(d->labelText(), "Name:");
    EXPECT_EQ(d->textValue(), "Alt");
    d->setTextValue("Neu");
    d->accept();
  });
  QString value = "Alt";
  EXPECT_TRUE(InputQuery("Eingabe", "Name:", value));
  EXPECT_EQ(value, "Neu");

  QTemporaryDir dir;
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Sichern");
    EXPECT_EQ(d->nameFilters(), QStringList{"Text (*.txt)"});
    // A name without extension; the default txt is added to the returned path.
    d->selectFile(dir.filePath("notiz"));
    static_cast<QDialog*>(d)->accept();  // QFileDialog hides accept() but keeps it virtual
  });
  EXPECT_EQ(SaveFileDialog("Sichern", "Text (*.txt)|*.txt", "txt", dir.path()),
            dir.filePath("notiz.txt"));
  // A rejected file dialog gives an empty path.
  WhenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_EQ(OpenFileDialog("Laden", "Text (*.txt)|*.txt", "txt", dir.path()), "");

  TCustomColors custom{};
  custom[0] = clNavy;
  // The caller's custom colours are loaded into QColorDialog's shared slots before it opens, and
  // slots changed while it is open are copied back.
  WhenShown<QColorDialog>([](QColorDialog* d) {
    EXPECT_EQ(d->currentColor(), QColor(255, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(0), QColor(0, 0, 128));
    QColorDialog::setCustomColor(15, QColor(1, 2, 3));
    d->setCurrentColor(QColor(0, 128, 0));
    d->accept();
  });
  TColor color = clRed;
  EXPECT_TRUE(ColorDialog(color, custom));
  // The chosen colour comes back as a TColor: 0, 128, 0 is clGreen.
  EXPECT_EQ(color, clGreen);
  EXPECT_EQ(custom[0], clNavy);
  EXPECT_EQ(custom[15], RGB(1, 2, 3));
}

// The file dialog's size, type and date columns show their headings and texts whole, in German
// (with Qt's German texts, as the program loads them) and in English; the name column is at
// least as wide as its heading.
TEST_F(RealDialogs, FileDialogColumnsShowWholeTexts) {
  // The fresh folder serves both as the listed directory and as the settings location.
  QTemporaryDir dir;
  // Qt keeps the dialog's column widths in the user's settings; this test starts from none.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  // Two files and the folder below make the three rows the dialog waits for.
  for (const char* name : {"a.prj", "Ein ziemlich langer Projektname.prj"}) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QDir(dir.path()).mkdir(QStringLiteral("Unterordner"));
  // The empty name runs the English pass without a translator.
  for (const char* translation : {"qtbase_de", ""}) {
    SCOPED_TRACE(translation);
    QTranslator german;
    if (*translation) {
      ASSERT_TRUE(german.load(QString::fromLatin1(translation),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
      QCoreApplication::installTranslator(&german);
    }
    WhenShown<QFileDialog>([](QFileDialog* d) {
      auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"));
      ASSERT_TRUE(list);
      // The file list loads in the background, so the check waits for all three rows before
      // measuring.
      ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 3; }));
      // The columns take their sizes in a layout pass after the rows come.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return bool(ColumnsShowWholeTexts(*list, *list->header(), {1, 2, 3})); }));
      // Column 0 holds the names; it need only be as wide as its heading asks.
      EXPECT_GE(list->header()->sectionSize(0), list->header()->sectionSizeHint(0));
      d->reject();
    });
    // The dialog is rejected, so the result is empty.
    EXPECT_EQ(OpenFileDialog("Laden", "Projekt (*.prj)|*.prj|Alle|*", "prj", dir.path()), "");
    // Removed before the next pass, so the English run sees untranslated texts, and before the
    // translator is destroyed at the loop's end.
    QCoreApplication::removeTranslator(&german);
  }
  // Puts the settings path back to the standard user location for later tests.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

}  // namespace
