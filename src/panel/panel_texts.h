#pragma once

#include <QCoreApplication>
#include <QString>

// The panel's own texts, source strings of the "PanelTexts" context: shown through text().
namespace kestrelle::PanelTexts {

inline QString text(const char* source) {
  return QCoreApplication::translate("PanelTexts", source);
}

// "1 line", otherwise the count and " lines" ("0 lines", "2 lines").
inline QString lineCount(qlonglong count) {
  if (count == 1) return QCoreApplication::translate("PanelTexts", "1 line");
  return QCoreApplication::translate("PanelTexts", "%1 lines").arg(count);
}

inline constexpr char sortTip[] = QT_TRANSLATE_NOOP(
    "PanelTexts",
    "Groups your apps by category and puts a line between groups. The Dock restarts.");
inline constexpr char undoTip[] =
    QT_TRANSLATE_NOOP("PanelTexts", "Puts back the app order and lines from before sorting");
// Where Option is not heard, the panel's own way into edit mode.
inline constexpr char editLines[] = QT_TRANSLATE_NOOP("PanelTexts", "Edit Lines\u2026");

}  // namespace kestrelle::PanelTexts
