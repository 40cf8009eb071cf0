/*
 * Start, stop and dialog code shared by the clocked-module devices. The shared-port form only
 * switches two line options off. The own-line form opens its COM port after the base start and
 * closes it after the base stop, so the ports stop before the line goes.
 */
#include "drivers/serial/clocked/clocked_device.h"

#include "core/language.h"
#include "core/property_dialog.h"
#include "core/run_failure.h"

void TClockedSerialInterface::InitLineSettings(TCate& comm) {
  TComByteDevice::InitLineSettings(comm);
  comm.Multimeter = false;
  comm.BisteGDM = false;
}

void TOwnLineInterface::SimStart() {
  TIOInterface::SimStart();
  Line.Open(BaseAddress);
  if (!Line.IsOpen()) OpenFailed = true;
  // Lets the run see the line's loss through a pointer to its flag.
  LineLoss = &Line.Loss.Flag();
}

QString TOwnLineInterface::TakeFailure() {
  return JoinFailures({TIOInterface::TakeFailure(), Line.Loss.Take()});
}

void TOwnLineInterface::SimStop() {
  TIOInterface::SimStop();
  Line.Close();
}

void TOwnLineInterface::PrepareRows() {
  if (FComList.isEmpty()) {
    FComList << Translate(QStringLiteral("Kein"));
    // Index n is COM n and index 0 is none, matching the base address the combo sets.
    for (int i = 1; i <= 19; ++i) FComList << QStringLiteral("COM %1").arg(i);
  }
}

void TOwnLineInterface::AddRows(TPropScrollbox& props) {
  props.AddComboProp(QStringLiteral("COM"), BaseAddressValue, 130, FComList);
}

void TOwnLineInterface::RestartWithOutputsOff() {
  const bool wasRunning = Running;
  if (wasRunning) SimStop();
  ForgetWrites();
  SimStart();
  // The base's ResetOutputs is called directly, not the virtual one, because TCOM_D's override
  // calls this method and would recurse.
  TIOInterface::ResetOutputs();
  if (!wasRunning) SimStop();
}

void TOwnLineInterface::ClearOutputsBetweenRuns() {
  // Only between runs; this calls the virtual ResetOutputs.
  if (!Running) ResetOutputs();
}
