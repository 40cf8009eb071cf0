/*
 * Tests the registry that makes component objects from class names. A registered class is created
 * with its final class's Create() already run. An unknown name gives a null pointer, or an
 * EClassNotFound from TClassRegistry::Create. Registering a class again moves the name its objects
 * store. Each registry entry also records whether objects of that class keep their records as
 * read, judged from which members the class overrides.
 */
#include "core/class_registry.h"

#include <gtest/gtest.h>

namespace {

// Create() gives two inputs and one output, so InputCount 2 proves the final Create() ran; its
// caption "Gatter" becomes the new user text.
class TRegistryGate : public TIOBauteil {
 public:
  void Create() override {
    TIOBauteil::Create();
    SetInputCount(2);
    SetOutputCount(1);
  }
  QString GetTypeCaption() override { return QStringLiteral("Gatter"); }
};

// Derives from TBauteil rather than TIOBauteil, so KeepsRecordAsRead is false for it.
class TRegistryLabel : public TBauteil {};

// Never registered, so its objects report an empty ClassName().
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

TEST(ClassRegistry, StoresTheClassOwnNameAndNamesAnUnknownClassInTheReadError) {
  TClassRegistry<TBauteil> registry;
  // The macro registers the class under its own type name, which Contains then finds.
  KAL_REGISTER_CLASS(registry, TRegistryGate);
  EXPECT_TRUE(registry.Contains(QStringLiteral("TRegistryGate")));
  std::unique_ptr<TBauteil> gate = registry.Create(QStringLiteral("TRegistryGate"));
  EXPECT_EQ(registry.NameOf(*gate), QStringLiteral("TRegistryGate"));
  EXPECT_EQ(static_cast<TIOBauteil*>(gate.get())->InputCount, 2);  // Create() ran

  // Registering again under another name replaces the stored name of that class.
  registry.Register<TRegistryGate>(QStringLiteral("TAndererName"));
  // NameOf follows the latest registration of the class, so the object made earlier now reports
  // the new name.
  EXPECT_EQ(registry.NameOf(*gate), QStringLiteral("TAndererName"));

  // Create throws for an unknown name, while TryCreate below returns null; the catch takes the
  // EReadError base and checks that the concrete type is EClassNotFound.
  try {
    registry.Create(QStringLiteral("TNichtDa"));
    FAIL() << "an unknown name must not create an object";
  } catch (const EReadError& error) {
    const auto* notFound = dynamic_cast<const EClassNotFound*>(&error);
    ASSERT_NE(notFound, nullptr);
    EXPECT_EQ(notFound->ClassName, QStringLiteral("TNichtDa"));
    EXPECT_NE(QString::fromStdString(error.what()).indexOf(QStringLiteral("TNichtDa")), -1);
  }
  EXPECT_EQ(registry.TryCreate(QStringLiteral("TNichtDa")), nullptr);
}

namespace {

// ReadData only forwards to the base, yet overriding it is enough to make KeepsRecordAsRead false.
class TOwnRecordGate : public TRegistryGate {
 public:
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override {
    TRegistryGate::ReadData(stream, reader, fileVersion);
  }
};

class TOwnTextGate : public TRegistryGate {
 public:
  // Trims the text before storing it, so the stored text can differ from the text that was read.
  void SetUserText(const QString& text) override { TRegistryGate::SetUserText(text.trimmed()); }
};

class TOwnCountGate : public TRegistryGate {
 public:
  // Ignores the requested count and always sets two inputs.
  void SetInputCount(int32_t) override { TRegistryGate::SetInputCount(2); }
};

class TLibraryGate : public TBTLibrary {
 public:
  TLibraryGate() : TBTLibrary(kInfo) {}
  // Pin counts come from this info: two inputs and one output; a TBTLibrary class with no
  // overrides still keeps its record.
  static inline const TLibraryInfo kInfo{.InputCount = 2, .OutputCount = 1};
};

}  // namespace

// A class whose record only TIOBauteil's own code reads and writes keeps what it reads; one
// that reads, writes, counts pins or keeps its text its own way may not.
TEST(ClassRegistry, KnowsWhichClassesWriteTheirRecordsAsRead) {
  EXPECT_TRUE((KeepsRecordAsRead<TBauteil, TRegistryGate>()));
  EXPECT_TRUE((KeepsRecordAsRead<TBauteil, TLibraryGate>()));
  EXPECT_FALSE((KeepsRecordAsRead<TBauteil, TOwnRecordGate>()));
  EXPECT_FALSE((KeepsRecordAsRead<TBauteil, TOwnTextGate>()));
  EXPECT_FALSE((KeepsRecordAsRead<TBauteil, TOwnCountGate>()));
  EXPECT_FALSE((KeepsRecordAsRead<TBauteil, TRegistryLabel>()));

  TClassRegistry<TBauteil> registry;
  registry.Register<TRegistryGate>(QStringLiteral("TGatter"));
  registry.Register<TOwnRecordGate>(QStringLiteral("TEigenes"));
  // The flag is stored on each registry entry, looked up by name with Find.
  EXPECT_TRUE(registry.Find(QStringLiteral("TGatter"))->RecordAsRead);
  EXPECT_FALSE(registry.Find(QStringLiteral("TEigenes"))->RecordAsRead);
  EXPECT_EQ(registry.Find(QStringLiteral("TNichtDa")), nullptr);

  // An older name still finds the class, but its objects store the newer one.
  EXPECT_TRUE(registry.Find(QStringLiteral("TGatter"))->StoredName);
  // A second name for the same class takes StoredName from the older entry, while TryCreate with
  // the older name still makes an object.
  registry.Register<TRegistryGate>(QStringLiteral("TNeuesGatter"));
  EXPECT_FALSE(registry.Find(QStringLiteral("TGatter"))->StoredName);
  EXPECT_TRUE(registry.Find(QStringLiteral("TNeuesGatter"))->StoredName);
  EXPECT_NE(registry.TryCreate(QStringLiteral("TGatter")), nullptr);
}
