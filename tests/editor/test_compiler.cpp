// The hardware INI of the stand-alone compiler: section names by the depth-first level
// counter (checked with python's own INI reader), reading back, a file written anew; and the
// vendor files a device class needs, found under this platform's library names.
#include <gtest/gtest.h>

#include <QFile>

#include "editor/compiler.h"
#include "editor/macro.h"
#include "platform/ini_file.h"
#include "tests/editor/sheet_fixtures.h"
#include "tests/support/python_script.h"
#include "tests/support/temp_exe_dir.h"

namespace {

class HardwareIni : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSheetTestClasses();
    // Components with the prefix "HW" stand for hardware: their device keeps its text.
    CompilerHooks.HardwareIni = [](TBauteil* c, TIniFile& ini, const QString& section, bool save) {
      auto* io = dynamic_cast<TIOBauteil*>(c);
      if (!io || io->Prefix != QLatin1String("HW")) return false;
      if (save) ini.WriteString(section, QStringLiteral("Device"), io->UserText());
      else io->UserText() = ini.ReadString(section, QStringLiteral("Device"), QStringLiteral("?"));
      return true;
    };
  }
  void TearDown() override { CompilerHooks = TCompilerHooks{}; }

  static TIOBauteil* Add(TPlatine& sheet, const char* prefix, int32_t number, const char* text) {
    auto gate = NewObject<TTestGate>();
    gate->Prefix = QString::fromLatin1(prefix);
    gate->SetNumber(number);
    gate->UserText() = QString::fromLatin1(text);
    return static_cast<TIOBauteil*>(sheet.AddObject(std::move(gate)));
  }

  static TPlatine& AddMacro(TPlatine& sheet) {
    auto macro = NewObject<TMakro>();
    macro->SetSheet(std::make_unique<TPlatine>());
    TPlatine& inner = *macro->Sheet();
    sheet.AddObject(std::move(macro));
    return inner;
  }

  TTempExeDir Dir;
};

TEST_F(HardwareIni, SectionsFollowTheDepthFirstLevelCounter) {
  TPlatine top;
  Add(top, "HW", 1, "top-1");
  TPlatine& first = AddMacro(top);
  Add(first, "HW", 1, "first");
  Add(AddMacro(first), "HW", 1, "nested");
  Add(top, "G", 1, "no device");
  Add(top, "HW", 2, "top-2");  // after the macros, still on level 1
  Add(AddMacro(top), "HW", 1, "second");

  const QString file = Dir.Path("Settings/HARDWARE.INI");
  QDir().mkpath(Dir.Path("Settings"));
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[9.HW9]\r\nDevice=stale\r\n");
  }
  WriteHardwareIniFile(&top, file);

  const auto sections = RunPython({QStringLiteral("-c"), QStringLiteral(R"(
import configparser, sys
ini = configparser.ConfigParser()
ini.optionxform = str
ini.read(sys.argv[1], encoding='cp1252')
for s in ini.sections():
    print(s, ini[s]['Device'])
)"), file});
  ASSERT_TRUE(sections);
  EXPECT_EQ(QString::fromLatin1(*sections).split('\n', Qt::SkipEmptyParts),
            (QStringList{"1.HW1 top-1", "1.HW2 top-2", "2.HW1 first", "3.HW1 nested",
                         "4.HW1 second"}));

  // Reading walks the same way: each device gets its own section back.
  TIniFile edit(file);
  edit.WriteString(QStringLiteral("3.HW1"), QStringLiteral("Device"), QStringLiteral("changed"));
  ASSERT_TRUE(edit.UpdateFile());
  ReadHardwareIniFile(&top, file);
  const auto* macro = dynamic_cast<TMakro*>(top.Objects[1].get());
  ASSERT_NE(macro, nullptr);
  const auto* inner = dynamic_cast<TMakro*>(macro->Sheet()->Objects[1].get());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(static_cast<TIOBauteil*>(inner->Sheet()->Objects[0].get())->UserText(), "changed");
  EXPECT_EQ(static_cast<TIOBauteil*>(top.Objects[0].get())->UserText(), "top-1");
}

TEST_F(HardwareIni, VendorFilesAreTheLibrariesTheLoaderLoads) {
  // Only libraries the drivers load; Windows drivers, programs and runtimes have no place here,
  // and the FTDI converter goes through the system's library.
  EXPECT_EQ(VendorFiles(QStringLiteral("TK8061")), QStringList{"K8061.dll"});
  EXPECT_EQ(VendorFiles(QStringLiteral("TK8000")), QStringList{"K8D.dll"});
  EXPECT_EQ(VendorFiles(QStringLiteral("THT_USB_REL")), QStringList{"USB8IO.DLL"});
  EXPECT_EQ(VendorFiles(QStringLiteral("TEasyBus")), QStringList{"B32E.drv"});
  EXPECT_TRUE(VendorFiles(QStringLiteral("TUIO88")).isEmpty());
  EXPECT_TRUE(VendorFiles(QStringLiteral("TModbusTCP")).isEmpty());

  // Found as the loader tries them, in its order and as spelt.
  for (const char* present : {"libK8061.so", "K8061.so", "b32e.drv", "libB32E.drv.so"}) {
    QFile f(Dir.Path(QString::fromLatin1(present)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(FindVendorFile(QStringLiteral("K8061.dll")), Dir.Path("libK8061.so"));
  EXPECT_EQ(FindVendorFile(QStringLiteral("B32E.drv")), Dir.Path("libB32E.drv.so"));
  EXPECT_EQ(FindVendorFile(QStringLiteral("K8D.dll")), QString());
}

}  // namespace
