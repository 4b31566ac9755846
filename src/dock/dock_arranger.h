// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace kestrelle {

// What Kestrelle may do to a Dock's own list of items: sort it by category and undo that once,
// keeping a one-time backup first, and, where the list takes them, place spacer tiles after the
// lines that need room. A Dock without an arranger keeps its list as it is; its lines stay within
// their gaps.
class DockArranger {
 public:
  // How a sort or an undo went: done (the list and the lines were rewritten), nothing to do, or
  // refused with a reason that names the file at fault. A refusal may follow a partial change
  // (the list rewritten, the Dock not started again): then both are set.
  struct Outcome {
    bool changed = false;
    // For the user's alert; empty when it was done or there was nothing to do.
    QString refusal;
    QString detail;
    // The spacer set now in place after a sort, for the refresh cycle's record; absent when it
    // must be reconciled again (after an undo, or on a list without spacers).
    std::optional<QSet<QString>> spacersInPlace;
    // Sent to a store that has not answered yet: nothing is changed so far, `refusal` and
    // `detail` say so for an alert should the answer be slow, and the end comes once through the
    // settled handler.
    bool pending = false;
    // While pending: how long the store holds back on purpose before its answer can come, which
    // the alert of a slow answer waits out first.
    int spacingMs = 0;
  };
  using Settled = std::function<void(const Outcome&)>;

  virtual ~DockArranger() = default;

  // Regroups the Dock's items by category with a line after each group but the last.
  virtual Outcome sort(double iconSize) = 0;
  // Puts back the order and lines before the last sort.
  virtual Outcome undo() = 0;
  // The key in Kestrelle's own settings that holds this list's undo snapshot: a snapshot of one
  // Dock's list is never written back to another's.
  virtual QString undoKey() const = 0;

  // Whether the list takes spacer tiles. Without them, lines stay within their gaps.
  virtual bool offersSpacers() const { return false; }
  // Places the managed spacers after the given lines and nowhere else; false when the list could
  // not be read or written, so that a later refresh tries again.
  virtual bool placeSpacers(const QSet<QString>& wanted) { return false; }

  // Called once with the end of each sort or undo that returned pending.
  void whenSettled(Settled handler) { settled_ = std::move(handler); }

 protected:
  void settle(const Outcome& outcome) const {
    if (settled_) settled_(outcome);
  }

 private:
  Settled settled_;
};

}  // namespace kestrelle
