// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dashtodock/atspi_dock_client.h"

#include "platform/atspi/atspi_bus.h"
#include "platform/atspi/atspi_read.h"
#include "platform/dashtodock/dash_items.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QTimer>
#include <algorithm>

namespace kestrelle::Atspi {

namespace {

// Finds gnome-shell's docks on the accessibility bus and reads their buttons through a chain of
// asynchronous D-Bus calls. startRead enters the chain at the first step whose result is not kept
// from before: the shell's bus name, then the containers that are docks, then each container's
// buttons and the icon places inside them. A step's reply handler starts the next step. finishRead
// ends the chain with the buttons, while fail() ends it without them and drops kept results, so
// that the next read searches again. probe() stands apart and only asks where the first button of
// each dock is.
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kShellName[] = "gnome-shell";
constexpr int kCallSlackMs = 50;
// Below a button the icon lies a few actors deep, with about six in all; more are not looked at.
constexpr std::size_t kMaxInsideButton = 32;
// Button sizes whose icons are remembered: two a layout (the app buttons and the toggle).
constexpr std::size_t kMaxInsets = 16;

// These are the bus's own answers for a name that nobody owns. Other errors, such as a timeout or
// a missing object, count as a shell that is still there.
bool shellGone(const QString& error) {
  return error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

}  // namespace

DockClient::DockClient(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  // No service is watched yet: setShell fills in the name once findShell has it, and takes it out
  // again when the shell leaves the bus.
  shellWatcher_.setConnection(bus_);
  shellWatcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  connect(&shellWatcher_, &QDBusServiceWatcher::serviceUnregistered, this,
          [this] { setShell({}); });
}

DockClient::~DockClient() = default;

QDBusConnection DockClient::connectTo(const QString& address) {
  return BusLink::connectTo(address);
}

void DockClient::setShell(const QString& shell) {
  // Dropped even when the name stays the same, since a shell that had to be looked for again may
  // have other containers. Only a changed name moves the watch and emits the signal.
  containers_.clear();
  insets_.clear();
  if (shell == shell_) return;
  shell_ = shell;
  shellWatcher_.setWatchedServices(shell.isEmpty() ? QStringList{} : QStringList{shell});
  emit shellChanged(shell_);
}

void DockClient::logOnce(const QString& problem) {
  // Only the latest problem is compared, so one that repeats read after read is logged once, while
  // two that alternate are logged each time.
  if (problem == lastProblem_) return;
  lastProblem_ = problem;
  qCWarning(lcAtspi).noquote() << problem;
}

// The calls of a read go through here, which gives them one rule for time limits, late replies and
// errors. The handler runs at most once, and does not run when the error ends the read.
void DockClient::call(const QString& service, const QString& path, const char* interface,
                      const QString& method, const QVariantList& arguments, Reply reply,
                      bool tolerant) {
  QDBusMessage message =
      QDBusMessage::createMethodCall(service, path, QString::fromLatin1(interface), method);
  message.setArguments(arguments);
  ++calls_;
  // A little past the read's end: a shell that does not answer runs the read over its budget
  // (the tree kept, the shell read less often) rather than failing it.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, read_.left() + kCallSlackMs),
                                              read_.context());
  const Read::Ticket ticket = read_.ticket();
  connect(watcher, &QDBusPendingCallWatcher::finished, read_.context(),
          [this, ticket, method, tolerant, reply = std::move(reply)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // A reply whose ticket is no longer live is dropped before it can touch the
            // containers, insets or buttons collected so far.
            if (!ticket.live()) return;
            const QDBusMessage answer = w->reply();
            if (answer.type() != QDBusMessage::ReplyMessage) {
              // An object gone between the list and now answers nothing, which a tolerant
              // caller takes as a reply that does not decode; a shell gone fails the read.
              if (tolerant && !shellGone(answer.errorName())) return reply({});
              fail(method + QLatin1String(" failed: ") + answer.errorName(), answer.errorName());
              return;
            }
            // A reply that does not convert is passed on as an empty list, the same form a
            // tolerant caller gets for an error, so handlers have one case to check.
            reply(valuesOf(answer).value_or(QVariantList{}));
          });
}

void DockClient::startRead(int budgetMs, std::function<void(ReadResult)> done) {
  // These three belong to a single read. The shell, containers and insets outlive it, and are what
  // makes a later read short.
  probed_.clear();
  collected_.clear();
  containerIndex_ = 0;
  if (!read_.start(budgetMs, bus_.isConnected(), std::move(done),
                   {.kind = ReadResult::Kind::OverBudget}))
    return;
  if (shell_.isEmpty())
    findShell();
  else if (containers_.empty())
    findContainers();
  else
    readContainers();
}

void DockClient::findShell() {
  call(QString::fromLatin1(kRegistryService), QString::fromLatin1(kRootPath), kAccessible,
       QStringLiteral("GetChildren"), {}, [this](const QVariantList& reply) {
         const std::optional<std::vector<ObjectRef>> apps = decodeRefs(reply);
         if (!apps || apps->empty()) return fail(QStringLiteral("no application on the bus"));
         // Shared between the reply handlers, which run after this function has returned. Each
         // writes its own slot, so the replies may come in any order.
         auto names = std::make_shared<std::vector<QString>>(apps->size());
         auto waiting = std::make_shared<std::size_t>(apps->size());
         for (std::size_t i = 0; i < apps->size(); ++i) {
           const ObjectRef app = (*apps)[i];
           call(app.service, app.path, kProperties, QStringLiteral("Get"),
                {QString::fromLatin1(kAccessible), QStringLiteral("Name")},
                [this, i, names, waiting, apps](const QVariantList& name) {
                  (*names)[i] = decodeName(name).value_or(QString());
                  // The names are searched only when the last one is in. With three applications
                  // the counter goes 2, 1, 0, and the first match in the registry's order wins,
                  // whichever application answered first.
                  if (--*waiting > 0) return;
                  for (std::size_t k = 0; k < apps->size(); ++k) {
                    if ((*names)[k] == QLatin1String(kShellName)) {
                      setShell((*apps)[k].service);
                      return findContainers();
                    }
                  }
                  fail(QStringLiteral("no gnome-shell on the accessibility bus"));
                });
         }
       });
}

// A reply that does not decode ends the read, but a decoded list with nothing in it goes on to
// found, which decides what that means.
void DockClient::matches(const ObjectRef& scope, QList<int> roles,
                         std::function<void(std::vector<ObjectRef>)> found) {
  call(scope.service, scope.path, kCollection, QStringLiteral("GetMatches"), matchArguments(roles),
       [this, found = std::move(found)](const QVariantList& reply) {
         std::optional<std::vector<ObjectRef>> refs = decodeRefs(reply);
         if (!refs) {
           logOnce(QStringLiteral("GetMatches answered ") + describe(reply));
           return fail(QStringLiteral("GetMatches does not decode"));
         }
         found(std::move(*refs));
       });
}

void DockClient::findContainers() {
  matches({shell_, QString::fromLatin1(kRootPath)}, {kRoleToggleButton},
          [this](std::vector<ObjectRef> toggles) { tryCandidate(std::move(toggles), 0); });
}

// One toggle at a time: its grandparent is a dock when push buttons show below it. A shell has a
// few toggles at most (Activities, and Show Applications per dock).
void DockClient::tryCandidate(std::vector<ObjectRef> toggles, std::size_t index) {
  // At most the toggles at 0 to 15 are tried. The docks found by then are read, and the read fails
  // only if there are none.
  if (index >= toggles.size() || index >= 16) {
    if (containers_.empty()) return fail(QStringLiteral("no dock showing in the shell"));
    return readContainers();
  }
  const ObjectRef toggle = toggles[index];
  // Used twice, for the toggle's parent and then for the parent's own; an answer that does not
  // decode at either step ends the read.
  const auto parentOf = [this](const ObjectRef& of, std::function<void(ObjectRef)> next) {
    call(of.service, of.path, kProperties, QStringLiteral("Get"),
         {QString::fromLatin1(kAccessible), QStringLiteral("Parent")},
         [this, next = std::move(next)](const QVariantList& reply) {
           const std::optional<ObjectRef> parent = decodeParent(reply);
           if (!parent) return fail(QStringLiteral("Parent answered ") + describe(reply));
           next(*parent);
         });
  };
  // The handlers copy the toggles and the index, because this call has returned long before they
  // run.
  parentOf(toggle, [=, this](ObjectRef parent) {
    parentOf(parent, [=, this](ObjectRef grandparent) {
      matches(grandparent, {kRolePushButton}, [=, this](std::vector<ObjectRef> buttons) {
        // Two toggles can share a grandparent. It is taken once, or its buttons would be collected
        // twice under two dock numbers.
        if (!buttons.empty() &&
            std::find(containers_.begin(), containers_.end(), grandparent) == containers_.end())
          containers_.push_back(grandparent);
        // The next toggle starts from this reply, so the containers, and with them the dock
        // numbers, follow the order of the toggles.
        tryCandidate(toggles, index + 1);
      });
    });
  });
}

// Reads one container at a time. containerIndex_ moves on when that container's buttons are
// collected or it turns out to have none, and this is then called again until the index passes the
// last one.
void DockClient::readContainers() {
  if (containerIndex_ >= containers_.size())
    return finishRead({.kind = ReadResult::Kind::Buttons, .buttons = std::move(collected_)});
  matches(containers_[containerIndex_], {kRolePushButton, kRoleToggleButton},
          [this](std::vector<ObjectRef> buttons) {
            // A dock over the limit is not cut short: the read fails, which also forgets the
            // containers, and the next read looks for docks afresh.
            if (buttons.size() > std::size_t(kMaxButtons)) {
              logOnce(QStringLiteral("a dock of %1 buttons: not read").arg(buttons.size()));
              return fail(QStringLiteral("too many buttons"));
            }
            readButtons(std::move(buttons));
          });
}

// Every button's name and extents asked at once. A button that went away meanwhile, or answers
// something that does not decode, is left out: the next read sees the dock as it is.
void DockClient::readButtons(std::vector<ObjectRef> buttons) {
  struct Partial {
    std::vector<QVariantList> names;
    std::vector<QVariantList> extents;
    std::size_t waiting = 0;
  };
  auto partial = std::make_shared<Partial>();
  partial->names.resize(buttons.size());
  partial->extents.resize(buttons.size());
  // Two replies are due for each button, its name and its extents, so five buttons wait for ten.
  partial->waiting = buttons.size() * 2;
  const auto complete = [this, partial, buttons] {
    if (--partial->waiting > 0) return;
    std::vector<std::pair<ObjectRef, Button>> found;
    for (std::size_t i = 0; i < partial->names.size(); ++i) {
      const QVariantList& name = partial->names[i];
      // Name and extents are paired by index, not by arrival, and both go into the decoding.
      // Buttons that pass keep the order they were listed in.
      if (std::optional<Button> button = decodeButton(name, partial->extents[i])) {
        button->dock = int(containerIndex_);
        found.emplace_back(buttons[i], std::move(*button));
      } else if (!name.isEmpty() && !decodeName(name))
        logOnce(QStringLiteral("a button's name does not decode: ") + describe(name));
    }
    measureIcons(std::move(found));
  };
  // With no calls to wait for, complete would never run and the read would stall, so the index
  // moves on here.
  if (buttons.empty()) {
    ++containerIndex_;
    return readContainers();
  }
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const ObjectRef& b = buttons[i];
    // Both calls are tolerant: a button that fails still answers with an empty list and counts
    // down, so the others are kept.
    call(
        b.service, b.path, kProperties, QStringLiteral("Get"),
        {QString::fromLatin1(kAccessible), QStringLiteral("Name")},
        [i, partial, complete](const QVariantList& reply) {
          partial->names[i] = reply;
          complete();
        },
        true);
    call(
        b.service, b.path, kComponent, QStringLiteral("GetExtents"), {uint(0)},
        [i, partial, complete](const QVariantList& reply) {
          partial->extents[i] = reply;
          complete();
        },
        true);
  }
}

// Every button of one size has its icon at the same place inside it: the icon is looked for below
// the first button of each size not seen before (all that shows below it, and the extents of
// each), and the place kept for that size until the dock is looked for again. A read of a dock
// whose sizes are known asks nothing more.
void DockClient::measureIcons(std::vector<std::pair<ObjectRef, Button>> found) {
  // Searches anew at each use rather than keeping an iterator, as insets_ can grow or be cleared
  // between the question and the replies.
  const auto inset = [this](QSize size) {
    return std::find_if(insets_.begin(), insets_.end(),
                        [size](const auto& known) { return known.first == size; });
  };
  // One button stands for each new size. Five buttons of 64 by 64 and one of 48 by 48, neither
  // size known, make two entries.
  std::vector<std::pair<ObjectRef, QRect>> unknown;
  for (const auto& [ref, button] : found) {
    const QSize size = button.extents.size();
    if (inset(size) == insets_.end() &&
        std::none_of(unknown.begin(), unknown.end(),
                     [size](const auto& u) { return u.second.size() == size; }))
      unknown.emplace_back(ref, button.extents);
  }
  // Gives each button its icon and hands the container's buttons over to the read. The kept place
  // is relative to the button: (8, 8) in a button at (10, 200) puts the icon at (18, 208). A size
  // kept with an empty place leaves the icon unset.
  const auto finish = [this, inset](std::vector<std::pair<ObjectRef, Button>> read) {
    for (auto& [ref, button] : read) {
      const auto known = inset(button.extents.size());
      if (known != insets_.end() && known->second.isValid())
        button.icon = known->second.translated(button.extents.topLeft());
      // Each dock's first button tells where that dock stands.
      if (collected_.empty() || collected_.back().dock != int(containerIndex_))
        probed_.push_back(ref);
      collected_.push_back(std::move(button));
    }
    ++containerIndex_;
    readContainers();
  };
  if (unknown.empty()) return finish(std::move(found));
  // The limit is kept by starting over: with 15 sizes kept and 2 new ones, 17 is past 16, so the
  // kept ones go first.
  if (insets_.size() + unknown.size() > kMaxInsets) insets_.clear();
  // Counts sizes, not buttons. The buttons wait in pending, and the measurement that ends last
  // moves them into finish.
  auto waiting = std::make_shared<std::size_t>(unknown.size());
  auto pending = std::make_shared<std::vector<std::pair<ObjectRef, Button>>>(std::move(found));
  for (const auto& [ref, extents] : unknown) {
    const QRect button = extents;
    // A button gone meanwhile answers nothing: this read goes on without its icon, and the next
    // one measures again. A button that answers but holds no icon is remembered so (an empty
    // place), and its size then decides.
    const auto measureInside = [=, this](const QVariantList& reply) {
      const std::optional<std::vector<ObjectRef>> below = decodeRefs(reply);
      std::vector<ObjectRef> inside = below.value_or(std::vector<ObjectRef>{});
      if (inside.size() > kMaxInsideButton) inside.resize(kMaxInsideButton);
      auto squares = std::make_shared<std::vector<std::optional<QRect>>>(inside.size());
      auto left = std::make_shared<std::size_t>(inside.size());
      // Tells a button that answered with nothing inside from one that did not answer, as inside
      // is empty in both cases.
      const bool answered = below.has_value();
      const auto measured = [=, this] {
        const std::optional<QRect> icon = DashToDock::iconAmong(button, *squares);
        const bool seen = std::any_of(squares->begin(), squares->end(),
                                      [](const std::optional<QRect>& one) { return bool(one); });
        // When the button lists actors but none of their extents decode, nothing is kept and the
        // size is measured again next time. A found icon is stored relative to its button: (18,
        // 208) in a button at (10, 200) is kept as (8, 8).
        if (icon || (answered && (inside.empty() || seen)))
          insets_.emplace_back(button.size(), icon ? icon->translated(-button.topLeft()) : QRect());
        if (--*waiting == 0) finish(std::move(*pending));
      };
      // No extents will be asked for, so no reply would ever bring the countdown to its end.
      if (inside.empty()) return measured();
      for (std::size_t i = 0; i < inside.size(); ++i) {
        call(
            inside[i].service, inside[i].path, kComponent, QStringLiteral("GetExtents"), {uint(0)},
            [=](const QVariantList& answer) {
              (*squares)[i] = decodeExtents(answer);
              if (--*left == 0) measured();
            },
            true);
      }
    };
    call(ref.service, ref.path, kCollection, QStringLiteral("GetMatches"), matchArguments({}),
         measureInside, true);
  }
}

void DockClient::probe(int timeoutMs, std::function<void(std::optional<QRect>)> done) {
  // In these cases done is not called at all, so a caller must not wait for it. An earlier probe
  // still under way and a running read both count.
  if (probed_.empty() || probing_ || reading() || !bus_.isConnected()) return;
  probing_ = true;
  struct Probe {
    std::vector<std::optional<QRect>> extents;
    std::size_t waiting = 0;
    std::function<void(std::optional<QRect>)> done;
  };
  auto state = std::make_shared<Probe>();
  state->extents.resize(probed_.size());
  state->waiting = probed_.size();
  state->done = std::move(done);
  for (std::size_t i = 0; i < probed_.size(); ++i) {
    QDBusMessage message = QDBusMessage::createMethodCall(probed_[i].service, probed_[i].path,
                                                          QString::fromLatin1(kComponent),
                                                          QStringLiteral("GetExtents"));
    message.setArguments({uint(0)});
    ++calls_;
    // Does not go through call(): a probe has its own timeout and no ticket, so a failed one
    // leaves the containers and insets as they are.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, state, i](QDBusPendingCallWatcher* w) {
              w->deleteLater();
              const std::optional<QVariantList> values = valuesOf(w->reply());
              state->extents[i] = values ? decodeExtents(*values) : std::nullopt;
              if (--state->waiting > 0) return;
              // Reset before done runs, so that done may start the next probe.
              probing_ = false;
              state->done(unitedFirstButtons(state->extents));
            });
  }
}

// One missing rectangle makes the whole result absent, since a union of the rest would look like
// docks that had moved. Squares of 64 at (0, 0) and (100, 0) unite to 164 by 64.
std::optional<QRect> unitedFirstButtons(const std::vector<std::optional<QRect>>& extents) {
  if (extents.empty()) return std::nullopt;
  QRect united;
  for (const std::optional<QRect>& one : extents) {
    if (!one) return std::nullopt;
    united = united.isNull() ? *one : united.united(*one);
  }
  return united;
}

void DockClient::fail(const QString& why, const QString& error) {
  qCDebug(lcAtspi).noquote() << why;
  // A shell that is gone is forgotten by name too, so the next read starts at findShell. After
  // another failure the name stays and the next read starts at findContainers.
  if (shellGone(error)) {
    setShell({});
  } else {
    containers_.clear();
    insets_.clear();
  }
  finishRead({});
}

void DockClient::finishRead(ReadResult result) {
  read_.finish(std::move(result));
}

}  // namespace kestrelle::Atspi
