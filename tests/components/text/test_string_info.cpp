/*
 * Exercises TBTStrInfo, which puts the name of its chosen item on $N and the item's text on $I.
 * The 71 items are the system facts of TSysInfo in their order, then four program items. KindOf
 * sorts system names into whole numbers, memory sizes, True/False switches and free text so each
 * value's form can be checked, and ValueOf reads one item on a fresh bench after one step. Program
 * items are read from the globals Frontplatte, CycleRate and StandAlone, which the tests set
 * directly; the record and dialog tests check the stored item.
 */
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <thread>
#include <memory>

#include "components/text/string_info.h"
#include "core/property_dialog.h"
#include "panel/design.h"
#include "panel/front_panel.h"
#include "platform/sysinfo.h"
#include "tests/components/text/text_fixtures.h"

namespace {

using StringInfo = TextTest;
using StringInfoDialog = TextDialogTest;

constexpr int32_t kName = 0, kInfo = 1;

enum Kind { Whole, Memory, Switch, Text };

// The kind of every item in list order, as the text of each must look.
Kind KindOf(const QString& name) {
  // Whole-number items may carry a minus sign, which the pattern below allows.
  static const QStringList whole = {"BuildNumber",  "ColorDepth",       "KeyboardDelay",
                                    "KeyboardSpeed", "ProcessorNumber", "ScreenHeight",
                                    "ScreenPPI",    "ScreenSaverDelay", "ScreenWidth",
                                    "TimeZoneDiff"};
  static const QStringList switches = {"CapsLock",         "FontSmoothing",  "NumLockState",
                                       "PlusAvailable",    "ScreenSaveActive", "ScrollLockState",
                                       "SnapToDefaultButton", "WarningBeep", "WindowAnimation"};
  if (whole.contains(name)) return Whole;
  if (switches.contains(name)) return Switch;
  // MemoryLoaded starts with Mem but is not a memory size, so it falls through to free text and
  // its form goes unchecked.
  if (name.startsWith(QStringLiteral("Mem")) && name != QStringLiteral("MemoryLoaded"))
    return Memory;
  return Text;
}

QString ValueOf(int32_t item) {
  TComponentBench b("TBTStrInfo");
  b.As<TBTStrInfo>().Item = item;
  b.Start();
  b.Step();
  // The name output must match the item's entry in the list, which carries a SYS - prefix.
  EXPECT_EQ(b.Text(kName), b.As<TBTStrInfo>().ItemNames[item]);
  return b.Text(kInfo);
}

TEST_F(StringInfo, ConstructionAndItemList) {
  TComponentBench b("TBTStrInfo");
  TIOBauteil& c = b.Component();
  EXPECT_EQ(c.GetTypeCaption(), QStringLiteral("$Info"));
  EXPECT_EQ(c.Prefix, QStringLiteral("$Inf"));
  EXPECT_EQ(c.HelpContext, 35010);
  EXPECT_TRUE(c.Editable);
  EXPECT_EQ(c.InputCount, 0);
  ASSERT_EQ(c.OutputCount, 2);
  EXPECT_EQ(c.Outputs[kName].Name(), QStringLiteral("$N"));
  EXPECT_EQ(c.Outputs[kInfo].Name(), QStringLiteral("$I"));

  const QStringList& names = b.As<TBTStrInfo>().ItemNames;
  // Indices 0 to 66 hold system items and 67 to 70 the program items, as the marks below show.
  ASSERT_EQ(names.size(), 71);
  const struct {
    int32_t Index;
    const char* Name;
  } marks[] = {{0, "SYS - BuildNumber"},       {8, "SYS - KeyboardSpeed"},
               {9, "SYS - LocaleAfternoonSymbol"}, {19, "SYS - LocaleCurrency"},
               {36, "SYS - LocaleZero"},       {37, "SYS - MemoryLoaded"},
               {44, "SYS - MemVirtTotal"},     {45, "SYS - NumLockState"},
               {61, "SYS - TimeZoneDiff"},     {66, "SYS - WinSysPath"},
               {67, "KV - Caption"},           {68, "KV - SimFreq"},
               {69, "KV - ActiveFrontPanel"},  {70, "KV - CompiledApplication"}};
  for (const auto& m : marks) EXPECT_EQ(names[m.Index], QString::fromLatin1(m.Name));
}

TEST_F(StringInfo, EverySystemItemHasTheTextOfItsKind) {
  TestApp();  // screen facts come from the application's screen
  const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
  const QRegularExpression memory(QStringLiteral("^[0-9]+$"));
  // The item index equals the TSysInfo index, since system items come first and in the same order.
  for (int32_t i = 0; i < TSysInfo::Count; ++i) {
    const QString name = TSysInfo::Names()[i];
    SCOPED_TRACE(name.toStdString());
    const QString value = ValueOf(i);
    switch (KindOf(name)) {
      case Whole:
        EXPECT_TRUE(whole.match(value).hasMatch()) << value.toStdString();
        break;
      case Memory:
        EXPECT_TRUE(memory.match(value).hasMatch()) << value.toStdString();
        break;
      case Switch:
        EXPECT_TRUE(value == QStringLiteral("True") || value == QStringLiteral("False"))
            << value.toStdString();
        break;
      case Text:
        break;
    }
  }
  // Facts whose value this machine knows for certain.
  EXPECT_EQ(ValueOf(TSysInfo::Names().indexOf("ProcessorNumber")),
            QString::number(std::min(std::thread::hardware_concurrency(), 255u)));
  // The temp path is reported with a trailing slash.
  EXPECT_EQ(ValueOf(TSysInfo::Names().indexOf("TempPath")), QDir::tempPath() + '/');
  EXPECT_GT(ValueOf(TSysInfo::Names().indexOf("MemPhysTotal")).toULongLong(),
            ValueOf(TSysInfo::Names().indexOf("MemPhysFree")).toULongLong());
  // Off an X display no key lock is on.
  EXPECT_EQ(ValueOf(TSysInfo::Names().indexOf("CapsLock")), QStringLiteral("False"));
}

TEST_F(StringInfo, OnlyKeyLocksAndFreeMemoryAreLive) {
  // Items are collected in list order, so the expected list follows that order.
  QStringList live;
  for (int32_t i = 0; i < TSysInfo::Count; ++i)
    if (TSysInfo::IsLive(i)) live << TSysInfo::Names()[i];
  EXPECT_EQ(live, QStringList({"CapsLock", "MemoryLoaded", "MemPageFree", "MemPhysFree",
                               "MemVirtFree", "NumLockState", "ScrollLockState"}));
}

TEST_F(StringInfo, ProgramItemsFollowTheRunningProgram) {
  TestApp();
  auto panel = std::make_unique<TFrontplatte>();
  Frontplatte = panel.get();
  panel->setWindowTitle(QStringLiteral("Anlage 7"));
  // A second panel makes tab indices 0 and 1 report as 1 and 2.
  panel->Root->AddPanel();

  TComponentBench b("TBTStrInfo");
  auto& info = b.As<TBTStrInfo>();
  b.Start();
  // Changing Item on a started bench takes effect at the next step, without a restart.
  const auto read = [&](int32_t item) {
    info.Item = item;
    b.Step();
    return b.Text(kInfo);
  };
  EXPECT_EQ(read(TBTStrInfo::KVCaption), QStringLiteral("Anlage 7"));
  panel->SelectPanelTab(0);
  EXPECT_EQ(read(TBTStrInfo::KVActiveFrontPanel), QStringLiteral("1"));
  panel->SelectPanelTab(1);
  EXPECT_EQ(read(TBTStrInfo::KVActiveFrontPanel), QStringLiteral("2"));
  // Caption and cycle rate are read again in every step.
  panel->setWindowTitle(QStringLiteral("Anlage 8"));
  EXPECT_EQ(read(TBTStrInfo::KVCaption), QStringLiteral("Anlage 8"));
  CycleRate = 12345;
  EXPECT_EQ(read(TBTStrInfo::KVSimFreq), QStringLiteral("12345"));
  CycleRate = 0;
  // CompiledApplication follows StandAlone, reading False and then True.
  EXPECT_EQ(read(TBTStrInfo::KVCompiledApplication), QStringLiteral("False"));
  StandAlone = true;
  EXPECT_EQ(read(TBTStrInfo::KVCompiledApplication), QStringLiteral("True"));
  EXPECT_EQ(b.Text(kName), QStringLiteral("KV - CompiledApplication"));
  // The panel is destroyed when the test ends, so the global must not keep pointing at it.
  Frontplatte = nullptr;
}

TEST_F(StringInfo, RecordCarriesTheItem) {
  TComponentBench b("TBTStrInfo");
  b.As<TBTStrInfo>().Item = 69;
  const QByteArray record = b.Record();
  // The item follows the component record as a byte-sized integer.
  EXPECT_EQ(record.right(2), Bytes({0x02, 69}));
  TComponentBench copy(TComponentBench::ReadRecord(QStringLiteral("TBTStrInfo"), record));
  EXPECT_EQ(copy.As<TBTStrInfo>().Item, 69);
  // Writing the copy gives back the same bytes.
  EXPECT_EQ(copy.Record(), record);

  QByteArray wrong = record;
  wrong[wrong.size() - 1] = char(71);  // one past the list
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTStrInfo"), wrong), EReadError);
}

TEST_F(StringInfoDialog, DialogPicksTheItem) {
  TComponentBench b("TBTStrInfo");
  const int32_t result = RunDialog(b.Component(), [](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("$Info"));
    EXPECT_EQ(d->HelpContext, 35010);
    auto* row = Row<TComboProp>(d, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Caption, QStringLiteral("Info"));
    EXPECT_EQ(row->Ed()->Combo->count(), 71);
    // Index 68 is KV - SimFreq; after OK the component holds it.
    row->Ed()->Combo->setCurrentIndex(68);
    EXPECT_EQ(d->Props->Props.size(), 4u);  // Info, then the three design rows
    Ok(d);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(b.As<TBTStrInfo>().Item, 68);
}

}  // namespace
