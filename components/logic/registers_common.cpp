/*
 * Saves and restores the word shown by registers, latches and shift registers under the State key,
 * and resets and names their outputs.
 */
#include "components/logic/registers_common.h"

#include "platform/ini_file.h"

namespace {

const QString KeyWordState = QStringLiteral("State");

}  // namespace

void TBTWordOutputs::SaveState(TIniFile& ini, const QString& levelPath) {
  ini.WriteInteger(StateSection(levelPath), KeyWordState, State);
}

void TBTWordOutputs::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  State = ini.ReadInteger(StateSection(levelPath), KeyWordState, 0);
  // Written directly, since Show would skip a word equal to the freshly loaded State.
  WriteOutputWord(*this, 0, FWidth, State);
}

void TBTWordOutputs::SimStart() {
  for (int32_t k = 0; k < OutputCount; ++k) SetDigitalOutput(k, false);
  State = 0;
}

void TBTWordOutputs::NameOutputPins() { NameOutputWord(*this, 0, OutputCount); }
