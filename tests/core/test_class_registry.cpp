#include "core/class_registry.h"

#include <gtest/gtest.h>

namespace {

class TRegistryGate : public TIOBauteil {
 public:
  void Create() override {
    TIOBauteil::Create();
    SetInputCount(2);
    SetOutputCount(1);
  }
  QString GetTypeCaption() override { return QStringLiteral("Gatter"); }
};

class TRegistryLabel : public TBauteil {};

class TUnregistered : public TIOBauteil {};

}  // namespace

TEST(ClassRegistry, CreatesRegisteredClassesByNameWithCreateRun) {
  RegisterBauteilClass<TRegistryGate>(QStringLiteral("TRegistryGate"));
  RegisterBauteilClass<TRegistryLabel>(QStringLiteral("TRegistryLabel"));
  EXPECT_TRUE(IsBauteilClassRegistered(QStringLiteral("TRegistryGate")));

  std::unique_ptr<TBauteil> object = CreateBauteil(QStringLiteral("TRegistryGate"));
  auto* gate = dynamic_cast<TRegistryGate*>(object.get());
  ASSERT_NE(gate, nullptr);
  // Create() of the final class ran, including its virtual caption.
  EXPECT_EQ(gate->InputCount, 2);
  EXPECT_EQ(gate->GetUserText(), QStringLiteral("Gatter"));
  EXPECT_EQ(gate->Grid, 20);
  EXPECT_EQ(gate->ClassName(), QStringLiteral("TRegistryGate"));

  std::unique_ptr<TBauteil> label = CreateBauteil(QStringLiteral("TRegistryLabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Grid, 20);
  EXPECT_EQ(label->ClassName(), QStringLiteral("TRegistryLabel"));
}

TEST(ClassRegistry, UnknownNamesGiveNothing) {
  EXPECT_EQ(CreateBauteil(QStringLiteral("TNichtDa")), nullptr);
  EXPECT_FALSE(IsBauteilClassRegistered(QStringLiteral("TNichtDa")));
  EXPECT_EQ(NewObject<TUnregistered>()->ClassName(), QString());
}
