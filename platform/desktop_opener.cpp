#include "platform/desktop_opener.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

// xdg-open's exit code for "a tool it started returned failure".
constexpr int kShowingFailed = 4;

}  // namespace

void OpenOnDesktop(const QString& target, std::function<void(TOpenerFailure)> failed) {
  auto* opener = new QProcess(QCoreApplication::instance());
  auto fail = [opener, failed = std::move(failed)](TOpenerFailure failure) {
    opener->deleteLater();
    if (failed) failed(failure);
  };
  QObject::connect(opener, &QProcess::errorOccurred, opener, [fail](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) fail(TOpenerFailure::NothingFound);
  });
  QObject::connect(opener, &QProcess::finished, opener,
                   [opener, fail](int code, QProcess::ExitStatus status) {
                     if (status == QProcess::NormalExit && code == 0)
                       opener->deleteLater();
                     else if (status == QProcess::NormalExit && code == kShowingFailed)
                       fail(TOpenerFailure::ShowingFailed);
                     else
                       fail(TOpenerFailure::NothingFound);
                   });
  opener->start(QStringLiteral("xdg-open"), {target});
}
