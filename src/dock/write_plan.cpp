/*
 * Builds and reads the targets that name a settings key: settingTarget turns "x" into "setting:x",
 * and settingOf gives "x" back.
 */
#include "dock/write_plan.h"

namespace kestrelle::WritePlan {
namespace {

constexpr char kSettingPrefix[] = "setting:";

}  // namespace

QString settingTarget(const QString& key) {
  return QLatin1String(kSettingPrefix) + key;
}

std::optional<QString> settingOf(const QString& target) {
  if (!target.startsWith(QLatin1String(kSettingPrefix))) return std::nullopt;
  return target.sliced(qsizetype(sizeof kSettingPrefix) - 1);
}

}  // namespace kestrelle::WritePlan
