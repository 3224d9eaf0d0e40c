/*
 * Runs the start screens' resume offer as coroutines. showResumeSessionDialog turns the dialog's
 * answer into an optional bool. offerResume acts on that answer only while `offer.shown()` still
 * holds, and checks it again after resuming.
 */
#include "widgets/ResumeSessionFlow.h"

#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "widgets/DialogFlow.h"

#include <QPointer>
#include <QQuickItem>

namespace tuvek {

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<bool>> showResumeSessionDialog(QQuickItem *screen)
{
    QObject *dialog = openDialog(screen, QUrl(u"qrc:/Tuvek/widgets/ResumeSessionDialog.qml"_s));
    if (!dialog)
        co_return std::nullopt;
    // Any answer that is not a bool, such as a dismissal, counts as no answer.
    const QVariant answer = co_await dialogResult(dialog);
    if (answer.typeId() != QMetaType::Bool)
        co_return std::nullopt;
    co_return answer.toBool();
}

QCoro::Task<bool> offerResume(QQuickItem *screen, ResumeOffer offer)
{
    const std::optional<bool> answer = co_await showResumeSessionDialog(screen);
    // A nullopt compares unequal to true, so a dismissed dialog ends here just as Cancel does.
    if (answer != true || !offer.shown())
        co_return false;
    const bool resumed = co_await offer.resume();
    // If the screen went away during the resume, a session resumed meanwhile is abandoned instead
    // of shown.
    if (!offer.shown()) {
        if (resumed && offer.abandon)
            offer.abandon();
        co_return false;
    }
    if (resumed) {
        appRouter().push(u"/practice"_s);
        co_return true;
    }
    const QString text = offer.errorText();
    AppNotices::instance().showFailure(text.isEmpty() ? u"Could not resume."_s : text);
    co_return false;
}

} // namespace tuvek
