// The registry of automation classes: only a registered class creates an object, and only one
// that offers the interface asked for; a failure in between creates none.
#include <gtest/gtest.h>

#include "platform/automation_controls.h"

namespace {

// Offers no interface beyond the base, so asking this object for IMemPio gives null.
class TPlainObject : public IAutomationObject {};

// Its card setter throws, so a call wrapped in AutomationCall reports failure while the other
// members return normally.
class TRaisingPio : public IMemPio {
 public:
  void SetCardId(int32_t) override { throw EAutomationError(QStringLiteral("card")); }
  void SetDirPort(int32_t, int32_t) override {}
  void SetDisableErrors(bool) override {}
  void DigitalOut(int16_t, int32_t) override {}
  void Service() override {}
  int32_t DigitalIn(int16_t) override { return 0; }
};

// One class id serves every registration below, and each RegisterAutomationClass call replaces the
// factory stored for it.
const QUuid kTestClass{QStringLiteral("{00000000-1111-2222-3333-444444444444}")};

}  // namespace

TEST(Automation, OnlyARegisteredClassOfferingTheInterfaceCreatesAnObject) {
  // Nothing is registered yet, so creation gives null.
  EXPECT_EQ(CreateAutomationObject(kTestClass), nullptr);
  RegisterAutomationClass(kTestClass, [] { return std::make_unique<TPlainObject>(); });
  EXPECT_NE(CreateAutomationObject(kTestClass), nullptr);
  EXPECT_EQ(CreateAutomationObject<IMemPio>(kTestClass), nullptr);
  RegisterAutomationClass(kTestClass, [] { return std::make_unique<TRaisingPio>(); });
  auto pio = CreateAutomationObject<IMemPio>(kTestClass);
  ASSERT_NE(pio, nullptr);
  // The thrown error is caught by AutomationCall and turned into false.
  EXPECT_FALSE(AutomationCall([&] { pio->SetCardId(1); }));
  EXPECT_TRUE(AutomationCall([&] { pio->SetDirPort(0, 1); }));
  // A factory that throws leaves no object behind, so creation returns null.
  RegisterAutomationClass(kTestClass, []() -> std::unique_ptr<IAutomationObject> {
    throw EAutomationError(QStringLiteral("not licensed"));
  });
  EXPECT_EQ(CreateAutomationObject(kTestClass), nullptr);
  // An empty factory behaves like no registration at all.
  RegisterAutomationClass(kTestClass, {});
  EXPECT_EQ(CreateAutomationObject(kTestClass), nullptr);
}
