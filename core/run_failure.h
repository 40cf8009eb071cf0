#pragma once
// What a run says of a failure: the component it happened in and what went wrong, in the
// current language. A start, an exchange or a stop that fails ends the run; the run's end says
// every such failure once, in one box.
#include <QString>
#include <QStringList>
#include <stdexcept>

class TIOBauteil;

// A failure whose text already names the component it happened in.
class ERunFailure : public std::runtime_error {
 public:
  explicit ERunFailure(const QString& text) : std::runtime_error(text.toStdString()) {}
  QString Text() const { return QString::fromUtf8(what()); }
};

// Inside a catch block: the text of the exception being handled ("Unbekannter Fehler" for one
// that is no std::exception).
QString CaughtText();

// Inside a catch block: the failure being handled, named after `component` unless it names one
// already.
ERunFailure CaughtFailureOf(TIOBauteil& component);

// "<name> (<designation>): <what>".
ERunFailure FailureOf(TIOBauteil& component, const QString& what);

// A failure and one met while letting go of what the failed step took, in one text.
ERunFailure BothFailures(const ERunFailure& first, const ERunFailure& then);

// The failures of one component that are there (not empty), in one text.
QString JoinFailures(QStringList failures);
