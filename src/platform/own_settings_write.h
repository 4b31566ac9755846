#pragma once

#include <optional>

#include "dock/write_plan.h"

namespace kestrelle {

// A plan's write to Kestrelle's own stores, which every dock's plans share: the line set and the
// keys of its settings. Absent for a target of another store; otherwise whether it was taken.
std::optional<bool> writeOwnSetting(const WritePlan::Write& write);

}  // namespace kestrelle
