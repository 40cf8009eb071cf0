#pragma once
// How a write the program makes on its own account (a setting kept, the states of a run saved)
// that failed is told: in a message box, as a failed save tells it.
#include <QString>
#include <exception>

#include "core/stream.h"
#include "platform/dialogs.h"

// A write that raised an error, whose text names the file and the reason.
inline void ReportWriteFailure(const std::exception& e) {
  MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Kalvoran"), TMsgType::Error,
             TMsgButtons::OK);
}

// "The file ... could not be written." with the system's reason below, when there is one.
inline void ReportWriteFailure(const QString& fileName, const QString& reason) {
  ReportWriteFailure(EFCreateError(fileName, reason));
}
