// The program entry: the windows in their order, every library's classes, the hooks between
// the libraries, and the message loop.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/libraries.h"
#include "core/property_dialog.h"
#include "components/logic/memories.h"
#include "core/globals.h"
#include "editor/compiler.h"
#include "editor/main_window.h"
#include "io/hardware_component.h"
#include "panel_instruments/decorations.h"
#include "platform/ini_file.h"
#include "io/register_io.h"
#include "panel/design.h"
#include "panel/frame_dialog.h"
#include "panel/front_panel.h"
#include "panel/main_window_link.h"
#include "platform/dynlib.h"
#include "platform/hid_library.h"

namespace {

// What the compiler and the hardware INI reach below the editor: devices, the files components
// and elements name, the front panel's options.
void InstallCompilerHooks(TForm1& form) {
  CompilerHooks.HardwareIni = [](TBauteil* component, TIniFile& ini, const QString& section,
                                 bool save) {
    auto* hardware = dynamic_cast<TBTHardware*>(component);
    if (!hardware || !hardware->Device) return false;
    if (save) hardware->Device->SaveToIni(ini, section);
    else hardware->Device->LoadFromIni(ini, section);
    return true;
  };
  const TNamedFiles memoryImage = [](TBauteil& component) {
    const auto& memory = static_cast<TBTMemory&>(component);
    return memory.AutoLoad ? QStringList{memory.ContentFile} : QStringList();
  };
  NamedFileClasses()[QStringLiteral("TBTROM")] = memoryImage;
  NamedFileClasses()[QStringLiteral("TBTRAM")] = memoryImage;
  CompilerHooks.PanelFiles = [] {
    QStringList files;
    std::function<void(TDesign*)> walk = [&](TDesign* design) {
      for (int32_t i = 0; i < design->ElementCount(); ++i) {
        TFP_Element* element = design->Element(i);
        if (auto* logo = dynamic_cast<TLogo*>(element)) files << logo->Dateiname;
        if (auto* nested = dynamic_cast<TDesign*>(element)) walk(nested);
      }
    };
    if (Frontplatte) walk(Frontplatte->Root);
    files.removeAll(QString());
    return files;
  };
  CompilerHooks.PanelHelpAndIcon = [] {
    return Frontplatte ? QStringList{Frontplatte->HelpFile, Frontplatte->IconFile} : QStringList();
  };
  const QString hardwareIni = QStringLiteral("Settings/HARDWARE.INI");
  MainWindowHooks.SaveHardwareIni = [&form, hardwareIni](int32_t) {
    WriteHardwareIniFile(form.TopSheet, ExeDir + hardwareIni);
  };
  MainWindowHooks.LoadHardwareIni = [&form, hardwareIni](int32_t) {
    ReadHardwareIniFile(form.TopSheet, ExeDir + hardwareIni);
  };
}

// SIGTERM closes the main window as its close box would (a run stops first, the stand-alone
// program writes its files), and the program ends once it has closed.
int TermPipe[2] = {-1, -1};

void OnTerm(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(TermPipe[0], &byte, 1);
}

void CloseOnTerm(QApplication& app, TForm1& form) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, TermPipe) != 0) return;
  auto* notifier = new QSocketNotifier(TermPipe[1], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, &form, notifier] {
    char byte;
    [[maybe_unused]] const ssize_t got = ::read(TermPipe[1], &byte, 1);
    notifier->setEnabled(false);
    auto* retry = new QTimer(&app);
    QObject::connect(retry, &QTimer::timeout, &app, [&app, &form] {
      if (form.isVisible()) form.close();
      else app.quit();
    });
    retry->start(100);
    form.close();
  });
  struct sigaction action{};
  action.sa_handler = OnTerm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kalvoran 4.0"));

  MainWindowHooks.RegisterClasses = {RegisterAllLibraries};
  // The HID system library lives as long as the main window; the vendor libraries whose
  // drivers registered an unloader are freed when it goes.
  MainWindowHooks.BindSystemLibraries.push_back(BindHidLibrary);
  MainWindowHooks.UnbindSystemLibraries.push_back(UnbindHidLibrary);
  MainWindowHooks.UnloadVendorLibraries.push_back(RunLibraryUnloaders);
  InstallIo();
  RegisterPanelClasses();
  InstallSheetElementHooks();
  TMainWindowLink link;
  FrontPanel = &link;

  TForm1 form;
  InstallCompilerHooks(form);
  form.FormCreate();
  Frontplatte = new TFrontplatte();
  PanelDlg();
  InstallFrameDialog();
  Default_Dlg = new TDefault_Dlg();

  CloseOnTerm(app, form);
  form.show();
  const int result = app.exec();
  delete Default_Dlg;
  Default_Dlg = nullptr;
  return result;
}
