// The program entry: the windows in their order, every library's classes, the hooks between
// the libraries, and the message loop.
#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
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

// SIGTERM and SIGINT (a logout, `kill`, `timeout`, Ctrl+C) end the program without a question,
// which nobody would be there to answer. Boxes, dialogs and menus still open are cancelled
// first, so that the main window closes from the outermost event loop with nothing of the
// circuit in use further down; the close stops a run first, and the program ends once the
// main window has closed.
int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(SignalPipe[0], &byte, 1);
}

void EndStep(QApplication& app, TForm1& form) {
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
  } else if (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->hide();
  } else if (QThread::currentThread()->loopLevel() > 1) {
    // A nested loop of a cancelled box has yet to return.
  } else if (form.isVisible()) {
    // Queued: a box the close shows (a setting that cannot be written) is cancelled by the
    // next step, which this timer could not take while the close ran inside it.
    QMetaObject::invokeMethod(&form, [&form] { form.CloseWithoutQuestion(); },
                              Qt::QueuedConnection);
  } else {
    app.quit();
  }
}

void EndOnSignal(QApplication& app, TForm1& form) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, &form, notifier] {
    char byte;
    [[maybe_unused]] const ssize_t got = ::read(SignalPipe[1], &byte, 1);
    notifier->setEnabled(false);
    // Repeated: a close refused during a run's start or stop is asked again.
    auto* step = new QTimer(&app);
    QObject::connect(step, &QTimer::timeout, &app, [&app, &form] { EndStep(app, form); });
    step->start(100);
    EndStep(app, form);
  });
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGINT}) ::sigaction(number, &action, nullptr);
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

  EndOnSignal(app, form);
  form.show();
  const int result = app.exec();
  delete Default_Dlg;
  Default_Dlg = nullptr;
  return result;
}
