#include "platform/desktop_opener.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// xdg-open's exit codes for "a file it was given does not exist" and "a tool it started
// returned failure".
constexpr int kFileMissing = 2;
constexpr int kShowingFailed = 4;

// A web address goes as it is (a scheme of one letter would be a drive); anything else is a
// file, named by its absolute path, so that a name beginning with "-" is no option.
QString OpenerArgument(const QString& target) {
  if (!QFileInfo::exists(target) && QUrl(target).scheme().size() > 1) return target;
  return QFileInfo(target).absoluteFilePath();
}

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
                     // The program's end kills an opener that still waits for its viewer (the
                     // viewer stays): that is no failure, and no box could open any more.
                     if (QCoreApplication::closingDown()) return;
                     if (status == QProcess::NormalExit && code == 0)
                       opener->deleteLater();
                     else if (status == QProcess::NormalExit && code == kShowingFailed)
                       fail(TOpenerFailure::ShowingFailed);
                     else if (status == QProcess::NormalExit && code == kFileMissing)
                       fail(TOpenerFailure::FileMissing);
                     else
                       fail(TOpenerFailure::NothingFound);
                   });
  // The viewer the opener starts inherits its streams and outlives it: pipes of ours would be
  // closed by then, and a viewer that writes a warning would die of it.
  opener->setStandardInputFile(QProcess::nullDevice());
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  opener->start(QStringLiteral("xdg-open"), {OpenerArgument(target)});
}
