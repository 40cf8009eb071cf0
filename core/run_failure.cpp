/*
 * Turns whatever a catch block is handling into a run failure that names its component, and merges
 * several failures into one text.
 */
#include "core/run_failure.h"

#include <exception>

#include "core/component.h"
#include "core/globals.h"

QString CaughtText() {
  try {
    // Rethrowing the exception being handled lets the catch clauses sort it by type without it
    // being passed in.
    throw;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return Lang3("Unbekannter Fehler", "Unknown error", "Erreur inconnue");
  }
}

ERunFailure CaughtFailureOf(TIOBauteil& component) {
  try {
    throw;
  } catch (const ERunFailure& e) {
    // A failure that is already an ERunFailure names its component, so it passes unchanged instead
    // of being named twice.
    return e;
  } catch (...) {
    return FailureOf(component, CaughtText());
  }
}

ERunFailure FailureOf(TIOBauteil& component, const QString& what) {
  return ERunFailure(component.GetUserText() + QStringLiteral(" (") + component.Prefix +
                     QString::number(component.Number) + QStringLiteral("): ") + what);
}

ERunFailure BothFailures(const ERunFailure& first, const ERunFailure& then) {
  return ERunFailure(first.Text() + u'\n' + then.Text());
}

QString JoinFailures(QStringList failures) {
  // Empty entries are dropped, so no stray "; " separators appear.
  failures.removeAll(QString());
  return failures.join(QStringLiteral("; "));
}
