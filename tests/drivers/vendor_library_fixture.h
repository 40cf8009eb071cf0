#pragma once
// The drivers of boards behind their makers' libraries, run against the fakes in tests/fakes:
// the program folder is the fakes' folder, each test reads the fake's call log (TFakeControl),
// and a library can be made missing for one test.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/property_dialog.h"
#include "platform/dynlib.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/fake_control.h"

class VendorLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDriverTestClasses();
    TVendorLibrary::ProgramFolder = FakesDir();
  }
  void TearDown() override {
    FBoard.reset();
    FFake.reset();
    TVendorLibrary::ProgramFolder.clear();
  }

  static QString FakesDir() { return QStringLiteral(KAL_FAKES_DIR); }

  // A device and the fake of its maker's library, whose log starts empty:
  //   auto [fake, h] = Board("K8055D.dll", "TK8055");
  // Both live until the test ends or the next board replaces them.
  struct TBoard {
    TFakeControl& Fake;
    TDeviceHarness& H;
  };
  TBoard Board(const char* library, const char* deviceClass) {
    FBoard.reset();
    FFake.emplace(FakesDir(), QString::fromLatin1(library));
    FBoard.emplace(QString::fromLatin1(deviceClass));
    return {*FFake, *FBoard};
  }

 private:
  std::optional<TFakeControl> FFake;
  std::optional<TDeviceHarness> FBoard;
};

// A test of devices on a system library whose fake stands in its own folder among the fakes:
// bound before each test, released after it; Fake reads its call log.
class SystemLibraryTest : public ::testing::Test {
 protected:
  SystemLibraryTest(const char* folder, const char* file, bool (*bind)(), void (*release)())
      : FFolder(QStringLiteral(KAL_FAKES_DIR) + QLatin1String(folder)),
        FFile(QString::fromLatin1(file)),
        FBind(bind),
        FRelease(release) {}
  void SetUp() override {
    RegisterDriverTestClasses();
    FRelease();  // a device made elsewhere may have bound the system's own library
    TVendorLibrary::ProgramFolder = FFolder;
    Fake = std::make_unique<TFakeControl>(FFolder, FFile);
    ASSERT_TRUE(FBind());
  }
  void TearDown() override {
    FRelease();
    TVendorLibrary::ProgramFolder.clear();
  }

  std::unique_ptr<TFakeControl> Fake;

 private:
  QString FFolder, FFile;
  bool (*FBind)();
  void (*FRelease)();
};

// While it lives, the program folder holds no library and the given binding is released, so
// the next load fails; afterwards the fakes are found again.
class TLibraryMissing {
 public:
  explicit TLibraryMissing(const std::function<void()>& release) {
    TVendorLibrary::ProgramFolder = FEmpty.path() + QLatin1Char('/');
    release();
  }
  ~TLibraryMissing() { TVendorLibrary::ProgramFolder = QStringLiteral(KAL_FAKES_DIR); }

 private:
  QTemporaryDir FEmpty;
};

// The milliseconds the device waited while act ran: each pass of a wait moves the clock 1 ms.
inline int64_t WaitedMs(TDeviceHarness& h, const std::function<void()>& act) {
  int64_t waited = 0;
  h.Hardware().SetWaitCallback([&waited] {
    ++waited;
    TComponentBench::Advance(1);
  });
  act();
  h.Hardware().SetWaitCallback([] { TComponentBench::Advance(1); });
  return waited;
}

// A call log as one line, "Name(arg,arg) | Name()", which a failing comparison shows as it is.
inline std::string Joined(const QStringList& calls) {
  return calls.join(QStringLiteral(" | ")).toStdString();
}
// The calls the fake logged while act ran.
inline std::string CallsDuring(TFakeControl& fake, const std::function<void()>& act) {
  const qsizetype before = fake.Calls().size();
  act();
  return Joined(fake.Calls().mid(before));
}

// The entries of a drop-down list, in order.
inline QStringList ItemTexts(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  return items;
}

// The boards the device's dialog offers in its first drop-down row; the dialog is cancelled.
inline QStringList OfferedBoards(TDeviceHarness& h) {
  QStringList boards;
  h.Configure([&](TDefault_Dlg* d) {
    boards = ItemTexts(*RowsOf<TComboProp>(d).at(0)->Ed()->Combo);
    d->reject();
  });
  return boards;
}

// A list of one connected module and a stored choice 2 that is not plugged in: the dialog shows
// the choice chosen, as `absent`, and OK keeps the record as it was (`kept` looks further);
// picking the connected entry takes it, and the absent entry leaves the next dialog's list.
inline void ExpectAnAbsentChoiceKeptUntilAnotherIsPicked(TDeviceHarness& h, const QString& absent,
                                                         const std::function<void()>& kept = {}) {
  h.SetBase(2);
  const QByteArray record = DeviceRecord(h.Device());
  ASSERT_EQ(h.Configure([&](TDefault_Dlg* d) {
    QComboBox* box = RowsOf<TComboProp>(d).at(0)->Ed()->Combo;
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(box->currentText(), absent);
    d->OKBtn->click();
  }), 1);
  EXPECT_EQ(DeviceRecord(h.Device()), record) << "OK kept the unplugged module";
  if (kept) kept();
  ASSERT_EQ(h.Configure([&](TDefault_Dlg* d) {
    RowsOf<TComboProp>(d).at(0)->Ed()->Combo->setCurrentIndex(1);
    d->OKBtn->click();
  }), 1);
  EXPECT_EQ(h.Device().BaseAddress, 1);
  ASSERT_EQ(h.Configure([&](TDefault_Dlg* d) {
    EXPECT_EQ(RowsOf<TComboProp>(d).at(0)->Ed()->Combo->count(), 2);
    d->reject();
  }), 2);
}
