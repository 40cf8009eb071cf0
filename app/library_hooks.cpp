/*
 * Installs the callbacks that the compiler and the main window call to reach devices, component
 * files and the front panel. The compiler hooks save or load a hardware component's device in the
 * INI, list the files each component class names (kept in NamedFileClasses), and gather the
 * panel's files, help file and icon. The main window hooks write and read the hardware INI for the
 * form's top sheet. Those lambdas keep a reference to the form, so the form must outlive them.
 */
#include "app/library_hooks.h"

#include <functional>

#include "components/logic/memories.h"
#include "components/panel_link/media_components.h"
#include "components/services/file_components.h"
#include "components/services/recorder.h"
#include "components/services/sound.h"
#include "components/services/user_library.h"
#include "core/globals.h"
#include "drivers/usb_daq/bmc/pc20.h"
#include "editor/compiler.h"
#include "editor/main_window.h"
#include "io/connections_dialog.h"
#include "io/hardware_component.h"
#include "panel/design.h"
#include "panel/front_panel.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/recorder.h"
#include "panel_instruments/value_table.h"
#include "platform/dynlib.h"
#include "platform/hid_library.h"
#include "platform/ini_file.h"

namespace {

// Stores a lister under the class name that takes any TBauteil and casts it to T, so the component
// must really be a T. Registering the same name again replaces the earlier lister.
template <class T>
void Names(const char* className, std::function<QStringList(T&)> files) {
  NamedFileClasses()[QLatin1String(className)] = [files](TBauteil& component) {
    return files(static_cast<T&>(component));
  };
}

QStringList MemoryImage(TBTMemory& memory) {
  // A ROM or RAM names its content file only when AutoLoad is set; otherwise the list is empty.
  return memory.AutoLoad ? QStringList{memory.ContentFile} : QStringList();
}

QStringList ReadFile(TBTFileComponent& component) { return {component.FileName}; }

QStringList ProjectorPictures(TBTProjektor& projector) {
  // A projector with no panel element yields an empty list instead of dereferencing null.
  return projector.Element() ? projector.Element()->Pictures : QStringList();
}

// The picture of every logo, the GRF file every Y-t recorder loads at the start and the two
// templates of every value table, over the root design and every nested one.
void CollectPanelFiles(TDesign* design, QStringList& files) {
  for (int32_t i = 0; i < design->ElementCount(); ++i) {
    TFP_Element* element = design->Element(i);
    if (auto* logo = dynamic_cast<TLogo*>(element)) files << logo->Dateiname;
    if (auto* recorder = dynamic_cast<TFPGraf*>(element)) files << recorder->ImportFile;
    if (auto* table = dynamic_cast<TTabelle*>(element))
      files << table->WordTemplate << table->ExcelTemplate;
    // Nested designs are walked recursively, so files from every depth land in the same list.
    if (auto* nested = dynamic_cast<TDesign*>(element)) CollectPanelFiles(nested, files);
  }
}

// The files each component class names, one row per class.
void RegisterNamedFileClasses() {
  Names<TBTSound>("TBTSound", [](TBTSound& c) { return QStringList{c.FileName}; });
  Names<TBTMediaPlayer>("TBTMediaPlayer",
                        [](TBTMediaPlayer& c) { return QStringList{c.GetMediaFileName()}; });
  // The library the loader found ("x.dll" may be "libx.so"), else the name as stored.
  Names<TBTDLL>("TBTDLL", [](TBTDLL& c) {
    const QString loaded = c.Dll().LoadedFile();
    return QStringList{loaded.isEmpty() ? c.DllName : loaded};
  });
  // Both file classes and both memory classes share one lister each.
  Names<TBTFileComponent>("TBTFileRead", ReadFile);
  Names<TBTFileComponent>("TBTFileReadLine", ReadFile);
  Names<TBTMemory>("TBTROM", MemoryImage);
  Names<TBTMemory>("TBTRAM", MemoryImage);
  Names<TBTSampler>("TBTSampler", [](TBTSampler& c) {
    return c.UseFile ? QStringList{c.SampleFileName} : QStringList();
  });
  Names<TBTProjektor>("TBTProjektor", ProjectorPictures);
}

void InstallCompilerHooks(TForm1& form) {
  CompilerHooks.HardwareIni = [](TBauteil* component, TIniFile& ini, const QString& section,
                                 bool save) {
    auto* hardware = dynamic_cast<TBTHardware*>(component);
    // Returns false for any component that is not a TBTHardware with a device; otherwise it
    // returns true once the device has saved or loaded its section.
    if (!hardware || !hardware->Device) return false;
    if (save) hardware->Device->SaveToIni(ini, section);
    else hardware->Device->LoadFromIni(ini, section);
    return true;
  };
  RegisterNamedFileClasses();
  CompilerHooks.PanelFiles = [] {
    QStringList files;
    if (Frontplatte) CollectPanelFiles(Frontplatte->Root, files);
    // Elements with no file give empty strings, which are removed here. For example, {"a.bmp", "",
    // ""} becomes {"a.bmp"}. Empty help or icon strings from the next hook are not removed.
    files.removeAll(QString());
    return files;
  };
  CompilerHooks.PanelHelpAndIcon = [] {
    // With no front panel the list is empty, rather than holding two empty strings.
    if (!Frontplatte) return QStringList();
    return QStringList{Frontplatte->HelpFile, Frontplatte->IconPath()};
  };
  // The int32_t argument is ignored. Saving and loading both use the form's top sheet and the INI
  // file named from ExeDir.
  MainWindowHooks.SaveHardwareIni = [&form](int32_t) {
    WriteHardwareIniFile(form.TopSheet, HardwareIniFile(ExeDir));
  };
  MainWindowHooks.LoadHardwareIni = [&form](int32_t) {
    ReadHardwareIniFile(form.TopSheet, HardwareIniFile(ExeDir));
  };
}

}  // namespace

void InstallLibraryHooks(TForm1& form) {
  InstallCompilerHooks(form);
  InstallConnectionsDialog();
}

void InstallDriverLibraryHooks() {
  // These are appended with push_back, so each call of this function adds another copy of every
  // entry.
  MainWindowHooks.BindSystemLibraries.push_back(BindHidLibrary);
  MainWindowHooks.UnbindSystemLibraries.push_back(UnbindHidLibrary);
  MainWindowHooks.UnloadVendorLibraries.push_back(RunLibraryUnloaders);
  // The PC20 controls belong to the main window.
  MainWindowHooks.CreateCommunication.push_back(CreatePC20Owner);
  MainWindowHooks.FreeCommunication.push_back(FreePC20Owner);
}
