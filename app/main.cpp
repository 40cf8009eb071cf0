// The program entry: the windows in their order, every library's classes, the hooks between
// the libraries, and the message loop.
#include <QApplication>

#include "components/analog/register_analog.h"
#include "components/logic/register_logic.h"
#include "components/text/register_text.h"
#include "core/property_dialog.h"
#include "editor/main_window.h"
#include "panel/design.h"
#include "panel/frame_dialog.h"
#include "panel/front_panel.h"
#include "panel/main_window_link.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kalvoran 4.0"));

  MainWindowHooks.RegisterClasses = {RegisterLogicClasses, RegisterAnalogClasses,
                                     RegisterTextClasses};
  RegisterPanelClasses();
  InstallSheetElementHooks();
  TMainWindowLink link;
  FrontPanel = &link;

  TForm1 form;
  form.FormCreate();
  Frontplatte = new TFrontplatte();
  PanelDlg();
  InstallFrameDialog();
  Default_Dlg = new TDefault_Dlg();

  form.show();
  const int result = app.exec();
  delete Default_Dlg;
  Default_Dlg = nullptr;
  return result;
}
