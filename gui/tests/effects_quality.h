// Holds the effects quality at a level for a test, and restores the pacing
// state after it.
#pragma once

#include "gui/frame_pacing.h"

namespace drawtest {

inline void set_effects_quality(int level)
{
    TlnGui::FramePacingSettings* s = TlnGui::GetFramePacingSettings();
    s->adaptive_quality = false;
    s->minimum_level = level;
    TlnGui::UpdateFramePacing(1.0f / 60.0f);
}

inline void restore_effects_quality()
{
    *TlnGui::GetFramePacingSettings() = TlnGui::FramePacingSettings{};
    TlnGui::ResetFramePacing();
}

} // namespace drawtest
