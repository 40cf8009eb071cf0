#include "platform/desktop_opener.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

// xdg-open's exit code for "a tool it started returned failure".
constexpr int kViewerFailed = 4;

}  // namespace

void OpenOnDesktop(const QString& target, std::function<void()> nothingFound) {
  auto* opener = new QProcess(QCoreApplication::instance());
  auto failed = [opener, nothingFound = std::move(nothingFound)] {
    opener->deleteLater();
    if (nothingFound) nothingFound();
  };
  QObject::connect(opener, &QProcess::errorOccurred, opener, [failed](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) failed();
  });
  QObject::connect(opener, &QProcess::finished, opener,
                   [opener, failed](int code, QProcess::ExitStatus status) {
                     if (status == QProcess::NormalExit && (code == 0 || code == kViewerFailed))
                       opener->deleteLater();
                     else
                       failed();
                   });
  opener->start(QStringLiteral("xdg-open"), {target});
}
