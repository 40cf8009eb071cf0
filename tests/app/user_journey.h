#pragma once
// What a user does with the real main window, as steps for tests that drive it: palette
// pages written as the build writes them, components placed from the palette, wires drawn
// with the mouse, keys sent where the user's keys go.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

#include "core/class_registry.h"
#include "core/pins.h"
#include "core/stream.h"
#include "editor/palette.h"
#include "editor/project_files.h"
#include "editor/segment.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/source_path.h"

// Keys go where the user's keys go: to the focus widget of the active window.
inline QWidget* KeyTarget(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  return focus && focus->window() == window ? focus : window;
}

inline int32_t CountOf(TPlatine& sheet, const QString& className) {
  int32_t n = 0;
  for (auto& o : sheet.Objects) n += o->ClassName() == className;
  return n;
}

inline QPoint Device(TPlatine& sheet, TPoint logical) {
  const TPoint d = sheet.ToDevice(logical);
  return QPoint(d.X, d.Y);
}

// The free end of a pin: where its stub lies.
inline TPoint PinEnd(const TBauteilPin& pin) { return pin.Segment()->P1; }

inline QByteArray CircuitBytes(TPlatine& sheet) {
  TMemoryStream stream;
  TWriter writer(stream);
  sheet.WriteCircuit(stream, writer, false);
  return stream.Data();
}

template <class T = TIOBauteil>
inline T* LastOf(TPlatine& sheet, const QString& className) {
  for (auto it = sheet.Objects.rbegin(); it != sheet.Objects.rend(); ++it)
    if ((*it)->ClassName() == className) return static_cast<T*>(it->get());
  return nullptr;
}

inline TIOBauteil* AddComponent(TPlatine& sheet, const QString& className, TPoint at) {
  auto owned = CreateBauteil(className);
  auto* component = static_cast<TIOBauteil*>(owned.get());
  component->MoveBy({at.X - component->X, at.Y - component->Y});  // pins and all
  sheet.AddObject(std::move(owned));
  sheet.AttachPinWires(component);
  return component;
}

inline QAction* PageItem(TForm1& form, int32_t page) {
  for (QMenu* group : form.GroupItems)
    for (QAction* item : group->actions())
      if (item->data().toInt() == page && !item->isSeparator()) return item;
  return nullptr;
}

class TUserJourney : public TMainWindowFixture {
 protected:
  // The gate page of the palette, as the build writes it, with an AND gate and an inverter.
  void WriteGatePage() {
    QDir(FDir.path()).mkpath(QStringLiteral("EXP_BIBO"));
    RegisterLogicClasses();
    TPlatine page;
    for (const char* name : {"TBTAnd", "TBTInverter"}) {
      auto entry = CreateBauteil(QString::fromLatin1(name));
      ASSERT_TRUE(entry) << name;
      page.AddObject(std::move(entry));
    }
    WriteLibraryPage(Path(QStringLiteral("EXP_BIBO/gatter.bib")), page, ExpertFileHeader);
  }

  // Clicks a palette entry: what it stands for then hangs at the mouse.
  void ClickEntry(int32_t entry) {
    TBibo& bibo = *Form().Bibo;
    const int32_t top = entry == 0 ? 0 : bibo.EntryBottoms[size_t(entry - 1)];
    const TPoint inside{bibo.LogicalWidth / 2, (top + bibo.EntryBottoms[size_t(entry)]) / 2};
    const TPoint click = bibo.ToDevice(inside);
    QTest::mouseClick(&bibo, Qt::LeftButton, {}, QPoint(click.X, click.Y));
  }

  // Drops what hangs at the mouse.
  void Drop(QPoint at) {
    TPlatine& sheet = *Form().CurrentSheet;
    EXPECT_EQ(sheet.EditMode, 3) << "something should hang at the mouse";
    QTest::mouseMove(&sheet, at);
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, at);
    EXPECT_EQ(sheet.EditMode, 1);
  }

  // Clicks the palette entry and drops the component that then hangs at the mouse.
  TIOBauteil* PlaceFromPalette(int32_t entry, QPoint drop) {
    const QString className = Form().Bibo->Entries[size_t(entry)]->ClassName();
    ClickEntry(entry);
    Drop(drop);
    return LastOf(*Form().CurrentSheet, className);
  }

  // Draws a wire from one pin end to another in wiring mode: across, then down or up.
  void Wire(TPoint from, TPoint to) {
    TForm1& form = Form();
    TPlatine& sheet = *form.CurrentSheet;
    form.SB_Verbindungen->click();
    const TPoint corner{to.X, from.Y};
    for (TPoint p : {from, corner, to}) {
      QTest::mouseMove(&sheet, Device(sheet, p));
      QTest::mouseClick(&sheet, Qt::LeftButton, {}, Device(sheet, p));
    }
    QTest::mouseClick(&sheet, Qt::RightButton, {}, Device(sheet, to));
    form.SB_Standard->click();
  }
};

// The file names of every example project.
inline std::vector<std::string> ExampleNames() {
  std::vector<std::string> names;
  for (const QString& name : QDir(SourcePath(QStringLiteral("examples")))
                                 .entryList({QStringLiteral("*.prj")}, QDir::Files))
    names.push_back(name.toStdString());
  return names;
}

// Equal but for at most the eight bytes of the front-panel window's place and size, which the
// window manager may have moved since.
inline bool SameButForTheWindowPlace(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  qsizetype first = -1, last = -1;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      if (first < 0) first = i;
      last = i;
    }
  return first < 0 || last - first < 8;
}
