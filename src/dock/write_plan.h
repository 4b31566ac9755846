#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// A sort or an undo as data: the writes a dock's rules decided on, in order, each with the write
// that takes it back. The rules that make one read nothing and write nothing; the platform's
// applier (plan_applier.h) performs it against the stores the targets name.
namespace kestrelle::WritePlan {

// One write to one store. The target names the store (the dock's list, the lines, a key of
// Kestrelle's own settings); an invalid value removes what the target holds.
struct Write {
  QString target;
  QVariant value;

  bool operator==(const Write&) const = default;
};

// A write the plan depends on: should it or a later one fail, the ones done before are taken
// back, last first. A step with no way back (the first write, which nothing precedes) needs none.
struct Step {
  Write write;
  std::optional<Write> back;

  bool operator==(const Step&) const = default;
};

struct Plan {
  // Performed in order; the first that fails ends the plan and takes the done ones back.
  QList<Step> steps;
  // Performed once every step held, each whatever the one before gave, and never taken back:
  // they follow a change that is in place (the lines that go with a list the dock now has).
  QList<Write> then;

  bool operator==(const Plan&) const = default;
  bool empty() const { return steps.isEmpty() && then.isEmpty(); }
};

// Kestrelle's line set as a target: a list of item keys, written as LineSet does.
inline constexpr char linesTarget[] = "lines";

// A key of Kestrelle's own settings as a target, and the one it names back (absent for another
// target).
QString settingTarget(const QString& key);
std::optional<QString> settingOf(const QString& target);

}  // namespace kestrelle::WritePlan
