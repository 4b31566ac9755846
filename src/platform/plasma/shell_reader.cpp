// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plasma/shell_reader.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <memory>

namespace kestrelle::Plasma {
namespace {

using Atspi::ObjectRef;

// Runs a read as a chain of stages, each started from the last one's reply: findShell() when no
// name is known yet, then walk(), then describe(), which folds the answers into panels. The stages
// share read_, which holds the time left and the ticket that tells a callback whether its read
// still goes on. A stage that cannot continue ends the read itself, with its own result or through
// fail(). The name found stays in shell_ for later reads, until a call or a walk shows that
// plasmashell went away.
constexpr char kShellName[] = "plasmashell";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr int kRoleFrame = 23;
// A little past the read's end: a shell that does not answer runs the read over its budget.
constexpr int kCallSlackMs = 50;
// More than any desktop's panels hold; a tree with more is not read.
constexpr std::size_t kMaxFound = 1024;

// Both errors say that nobody owns the bus name. An error about a single object is not among them,
// so call() lets the read go on after it.
bool shellGone(const QString& error) {
  return error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

// What one found object answered.
struct Described {
  // Each optional stays absent where its call failed or its answer did not decode, and describe()
  // then decides what the object is still worth.
  std::optional<int> role;
  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<QRect> extents;
  int answers = 0;
};

}  // namespace

ShellReader::ShellReader(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(bus), walk_(bus) {}

ShellReader::~ShellReader() = default;

// Sends one call and hands its decoded values to `reply`, or nothing when the call failed. When
// the service itself is gone, `reply` is not run: fail() ends the whole read instead.
void ShellReader::call(const QString& service, const QString& path, const char* interface,
                       const QString& method, const QVariantList& arguments, Reply reply) {
  QDBusMessage message =
      QDBusMessage::createMethodCall(service, path, QString::fromLatin1(interface), method);
  message.setArguments(arguments);
  ++calls_;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, read_.left() + kCallSlackMs),
                                              read_.context());
  // Taken at sending, so that the answer is tied to the read that asked for it and not to one
  // started later.
  const Read::Ticket ticket = read_.ticket();
  connect(watcher, &QDBusPendingCallWatcher::finished, read_.context(),
          [this, ticket, method, reply = std::move(reply)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // The watcher is released first, since a late answer leaves here without touching the
            // read.
            if (!ticket.live()) return;
            const QDBusMessage answer = w->reply();
            if (answer.type() != QDBusMessage::ReplyMessage && shellGone(answer.errorName()))
              return fail(method + QLatin1String(" failed: ") + answer.errorName(), true);
            // An object gone between the walk and now answers an error: taken as no answer.
            reply(Atspi::valuesOf(answer));
          });
}

void ShellReader::startRead(int budgetMs, std::function<void(Result)> done) {
  if (!read_.start(budgetMs, bus_.isConnected(), std::move(done),
                   {.kind = Result::Kind::OverBudget, .panels = {}}))
    return;
  // A name kept from an earlier read saves asking every application for its own again.
  if (shell_.isEmpty())
    findShell();
  else
    walk();
}

// Asks all the registry's applications for their names at once and chooses only when the last has
// answered, so the choice does not depend on which answers first.
void ShellReader::findShell() {
  const QString registry = QString::fromLatin1(Atspi::kRegistryService);
  call(registry, QString::fromLatin1(Atspi::kRootPath), Atspi::kAccessible,
       QStringLiteral("GetChildren"), {}, [this](std::optional<QVariantList> reply) {
         const std::optional<std::vector<ObjectRef>> apps =
             reply ? Atspi::decodeRefs(*reply) : std::nullopt;
         if (!apps || apps->empty()) {
           read_.finish({.kind = Result::Kind::NoShell, .panels = {}});
           return;
         }
         // Held by shared pointers because the callbacks that fill them run after this lambda has
         // returned.
         auto names = std::make_shared<std::vector<QString>>(apps->size());
         auto waiting = std::make_shared<std::size_t>(apps->size());
         for (std::size_t i = 0; i < apps->size(); ++i) {
           const ObjectRef app = (*apps)[i];
           // Not through call(): another application gone meanwhile is no shell gone.
           QDBusMessage message = QDBusMessage::createMethodCall(
               app.service, app.path, QString::fromLatin1(kProperties), QStringLiteral("Get"));
           message.setArguments({QString::fromLatin1(Atspi::kAccessible), QStringLiteral("Name")});
           ++calls_;
           auto* watcher = new QDBusPendingCallWatcher(
               bus_.asyncCall(message, read_.left() + kCallSlackMs), read_.context());
           const Read::Ticket ticket = read_.ticket();
           connect(watcher, &QDBusPendingCallWatcher::finished, read_.context(),
                   [this, ticket, i, names, waiting, apps](QDBusPendingCallWatcher* w) {
                     w->deleteLater();
                     if (!ticket.live()) return;
                     const std::optional<QVariantList> name = Atspi::valuesOf(w->reply());
                     (*names)[i] =
                         (name ? Atspi::decodeName(*name) : std::nullopt).value_or(QString());
                     // A failed answer counts too, as an empty name, or the countdown would never
                     // end: with three applications it goes 3, 2, 1, 0 and only the last callback
                     // goes on.
                     if (--*waiting > 0) return;
                     // In the registry's order: of two applications with this name the first is
                     // taken.
                     for (std::size_t k = 0; k < apps->size(); ++k) {
                       if ((*names)[k] == QLatin1String(kShellName)) {
                         // Must come before walk(), which starts from shell_.
                         setShell((*apps)[k].service);
                         return walk();
                       }
                     }
                     read_.finish({.kind = Result::Kind::NoShell, .panels = {}});
                   });
         }
       });
}

// Collects the frames and push buttons below plasmashell's root in the time the earlier stages
// left over.
void ShellReader::walk() {
  const Read::Ticket ticket = read_.ticket();
  walk_.start({shell_, QString::fromLatin1(Atspi::kRootPath)}, {kRoleFrame, Atspi::kRolePushButton},
              read_.left(), [this, ticket](Atspi::ChildrenWalk::Result result) {
                if (!ticket.live()) return;
                using Kind = Atspi::ChildrenWalk::Result::Kind;
                if (result.kind == Kind::OverBudget) {
                  read_.finish({.kind = Result::Kind::OverBudget, .panels = {}});
                  return;
                }
                // A walk fails where plasmashell went away (restarted under a new name): it is
                // looked for again.
                if (result.kind != Kind::Found)
                  return fail(QStringLiteral("the walk of plasmashell's tree failed"), true);
                // Checked before describe() sends four calls for each object: 1024 objects still
                // pass, with 4096 calls, and 1025 do not. The shell is still there, so its name is
                // kept.
                if (result.found.size() > kMaxFound)
                  return fail(QStringLiteral("more than %1 frames and buttons").arg(kMaxFound));
                describe(std::move(result.found));
              });
}

void ShellReader::describe(std::vector<ObjectRef> found) {
  // Without objects no call would be sent and no callback would end the read. A shell that shows
  // nothing is an answer with no panels, not a failure.
  if (found.empty()) {
    read_.finish({.kind = Result::Kind::Panels, .panels = {}});
    return;
  }
  auto all = std::make_shared<std::vector<Described>>(found.size());
  // One count for each of the four calls below, so 10 objects wait for 40 answers. A call added to
  // or taken from the loop must change this factor.
  auto waiting = std::make_shared<std::size_t>(found.size() * 4);
  const auto answered = [this, all, waiting](std::size_t i) {
    ++(*all)[i].answers;
    if (--*waiting > 0) return;
    Result result{.kind = Result::Kind::Panels, .panels = {}};
    // Rebuilds the panels from the flat list by its order: a button belongs to the last frame
    // before it, so frame A, two buttons, frame B, one button gives A two and B one. A frame
    // without extents is still added, with an empty rectangle, to hold its buttons; a button
    // without extents is dropped.
    for (const Described& d : *all) {
      if (!d.role) continue;
      if (*d.role == kRoleFrame) {
        result.panels.push_back({.frame = d.extents.value_or(QRect()), .buttons = {}});
      } else if (*d.role == Atspi::kRolePushButton && !result.panels.empty() && d.extents) {
        result.panels.back().buttons.push_back({.name = d.name.value_or(QString()),
                                                .description = d.description.value_or(QString()),
                                                .extents = *d.extents});
      }
    }
    read_.finish(std::move(result));
  };
  const auto property = [](const char* name) {
    return QVariantList{QString::fromLatin1(Atspi::kAccessible), QString::fromLatin1(name)};
  };
  for (std::size_t i = 0; i < found.size(); ++i) {
    const ObjectRef& ref = found[i];
    call(ref.service, ref.path, Atspi::kAccessible, QStringLiteral("GetRole"), {},
         [all, i, answered](std::optional<QVariantList> r) {
           (*all)[i].role = r ? Atspi::decodeRole(*r) : std::nullopt;
           answered(i);
         });
    call(ref.service, ref.path, kProperties, QStringLiteral("Get"), property("Name"),
         [all, i, answered](std::optional<QVariantList> r) {
           (*all)[i].name = r ? Atspi::decodeName(*r) : std::nullopt;
           answered(i);
         });
    call(ref.service, ref.path, kProperties, QStringLiteral("Get"), property("Description"),
         [all, i, answered](std::optional<QVariantList> r) {
           (*all)[i].description = r ? Atspi::decodeName(*r) : std::nullopt;
           answered(i);
         });
    // The argument must be unsigned, as the method's D-Bus signature asks; a plain int would be
    // sent as another type.
    call(ref.service, ref.path, Atspi::kComponent, QStringLiteral("GetExtents"), {uint(0)},
         [all, i, answered](std::optional<QVariantList> r) {
           (*all)[i].extents = r ? Atspi::decodeExtents(*r) : std::nullopt;
           answered(i);
         });
  }
}

// Ends the read with a default Result, which is Failed with no panels. The name is forgotten
// first, so shell_ is already empty when the read ends.
void ShellReader::fail(const QString& why, bool gone) {
  qCDebug(Atspi::lcAtspi).noquote() << why;
  if (gone) setShell({});
  read_.finish({});
}

// Signals real changes only, and after storing the name, so that a slot calling shell() sees the
// new one; an empty name means plasmashell is not known.
void ShellReader::setShell(const QString& shell) {
  if (shell == shell_) return;
  shell_ = shell;
  emit shellChanged(shell_);
}

}  // namespace kestrelle::Plasma
