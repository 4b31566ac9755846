#pragma once

#include <QByteArray>
#include <Qt>

// When edit mode is on. Alt stands for the Option key, Super for Command.
namespace kestrelle::EditMode {

inline constexpr char forceVariable[] = "KESTRELLE_FORCE_EDIT";

// Only the exact value "1" forces edit mode; anything else counts as absent.
inline bool forcedBy(const QByteArray& value) {
  return value == "1";
}

// Edit mode needs accessibility trust; then it is forced, or Option is held alone among Shift,
// Control, Option and Command. Caps Lock, Num Lock and the keypad flag never matter.
inline bool wanted(Qt::KeyboardModifiers flags, bool trusted, bool force) {
  if (!trusted) return false;
  if (force) return true;
  constexpr Qt::KeyboardModifiers relevant =
      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  return (flags & relevant) == Qt::AltModifier;
}

}  // namespace kestrelle::EditMode
