// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/cinnamon/cinnamon_eval.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace kestrelle::Cinnamon {

Q_LOGGING_CATEGORY(lcCinnamon, "kestrelle.cinnamon", QtInfoMsg)

namespace {

// A little past the read's end: a shell that does not answer runs the read over its budget
// rather than failing it.
constexpr int kCallSlackMs = 50;

// Errors of a shell that is not there just now, as opposed to one that answers but not as asked.
bool absent(const QString& error) {
  return error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
         error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
         error == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
         error == QLatin1String("org.freedesktop.DBus.Error.TimedOut") ||
         error == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
         error == QLatin1String("org.qtproject.QtDBus.Error.InvalidMessage");
}

}  // namespace

// The grouped window list keeps one list per workspace and shows the current one; each button is
// an app group whose state names the app and whether it is pinned. Boxes are where the stage
// draws the actors, in its pixels. A panel under a fullscreen window stays mapped: Cinnamon only
// stops painting it. None of this is an interface Cinnamon promises: the decoder
// checks every field.
QString readScript() {
  return QStringLiteral(
      "(() => {"
      " const box = (a) => {"
      "  const [x, y] = a.get_transformed_position();"
      "  const [w, h] = a.get_transformed_size();"
      "  return [x, y, w, h];"
      " };"
      " return imports.ui.appletManager"
      "  .getRunningInstancesForUuid('grouped-window-list@cinnamon.org')"
      "  .map((applet) => {"
      "   const list = applet.getCurrentAppList ? applet.getCurrentAppList()"
      "                                         : applet.getCurrentWorkspace();"
      "   const ui = imports.ui.main.uiGroup;"
      "   const hidden = !!applet.panel && typeof ui.get_skip_paint === 'function' &&"
      "    ui.get_skip_paint(applet.panel.actor);"
      "   return {"
      "    panel: applet.panel ? applet.panel.panelId : -1,"
      "    side: applet._orientation,"
      "    buttons: list ? (list.appList || list.appGroups).map((g) => ({"
      "     app: g.groupState.appId,"
      "     pinned: g.groupState.isFavoriteApp === true,"
      "     shown: g.actor.is_mapped() && !hidden,"
      "     box: box(g.actor),"
      "     icon: box(g.iconBox)"
      "    })) : []"
      "   };"
      "  });"
      "})()");
}

EvalClient::EvalClient(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void EvalClient::read(int budgetMs, std::function<void(Result)> done) {
  if (!read_.start(budgetMs, bus_.isConnected(), std::move(done),
                   {.kind = Result::Kind::OverBudget,
                    .lists = {},
                    .why = QStringLiteral("no answer within the budget")}))
    return;
  QDBusMessage message =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QStringLiteral("/org/Cinnamon"),
                                     QString::fromLatin1(kService), QStringLiteral("Eval"));
  message.setArguments({readScript()});
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, read_.left() + kCallSlackMs),
                                              read_.context());
  const CancellableRead<Result>::Ticket ticket = read_.ticket();
  connect(
      watcher, &QDBusPendingCallWatcher::finished, read_.context(),
      [this, ticket](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!ticket.live()) return;
        const QDBusMessage answer = w->reply();
        Result result;
        if (answer.type() != QDBusMessage::ReplyMessage) {
          result.kind =
              absent(answer.errorName()) ? Result::Kind::Failed : Result::Kind::Unsupported;
          result.why = QStringLiteral("Eval failed: ") + answer.errorName();
          return read_.finish(std::move(result));
        }
        const QVariantList args = answer.arguments();
        // Eval answers (b success, s JSON); success is false where the script threw, as it
        // does where the applet's fields are not what they were.
        if (args.size() != 2 || args[0].metaType() != QMetaType::fromType<bool>() ||
            args[1].metaType() != QMetaType::fromType<QString>()) {
          result.kind = Result::Kind::Unsupported;
          result.why = QStringLiteral("Eval answered with another signature");
          return read_.finish(std::move(result));
        }
        if (!args[0].toBool()) {
          result.kind = Result::Kind::Unsupported;
          result.why = QStringLiteral("Eval refused the script: ") + args[1].toString().left(200);
          return read_.finish(std::move(result));
        }
        // Measured before it is converted: a huge answer is refused as it stands.
        const QString json = args[1].toString();
        std::optional<std::vector<WindowList>> lists =
            json.size() > kMaxAnswerBytes ? std::nullopt : decodeLists(json.toUtf8(), &result.why);
        if (json.size() > kMaxAnswerBytes)
          result.why = QStringLiteral("the answer is %1 characters long").arg(json.size());
        if (!lists) {
          result.kind = Result::Kind::Unsupported;
          return read_.finish(std::move(result));
        }
        result.kind = Result::Kind::Lists;
        result.lists = std::move(*lists);
        read_.finish(std::move(result));
      });
}

}  // namespace kestrelle::Cinnamon
