// The program entry: the windows in their order, every library's classes, the hooks between
// the libraries, and the message loop.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/libraries.h"
#include "app/library_hooks.h"
#include "core/property_dialog.h"
#include "editor/main_window.h"
#include "io/register_io.h"
#include "panel/frame_dialog.h"
#include "panel/front_panel.h"
#include "panel/main_window_link.h"

namespace {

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
  InstallDriverLibraryHooks();
  InstallIo();
  RegisterPanelClasses();
  InstallSheetElementHooks();
  TMainWindowLink link;
  FrontPanel = &link;

  TForm1 form;
  InstallLibraryHooks(form);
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
