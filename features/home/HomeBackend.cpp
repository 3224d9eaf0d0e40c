#include "features/home/HomeBackend.h"

#include "features/home/PracticeCalls.h"
#include "providers/accounts/AuthNotifier.h"
#include "providers/home/ActiveSessionProvider.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"

#include <QPointer>

namespace tuvek {

namespace {
const User *signedInUser()
{
    const auto &user = AuthNotifier::instance()->state().user();
    return user ? &*user : nullptr;
}
} // namespace

HomeBackend::HomeBackend(QObject *parent)
    : QObject(parent)
    , m_activeSession(new ActiveSessionProvider({}, this))
{
    connect(AuthNotifier::instance(), &AuthNotifier::stateChanged, this, &HomeBackend::userChanged);
    connect(m_activeSession, &ActiveSessionProvider::changed, this, &HomeBackend::sessionChanged);
    m_activeSession->watch();
}

HomeBackend::~HomeBackend() = default;

bool HomeBackend::hasUser() const
{
    return signedInUser() != nullptr;
}

QString HomeBackend::greetingFor(const QString &fullName)
{
    const qsizetype space = fullName.indexOf(QLatin1Char(' '));
    const QString first = space < 0 ? fullName : fullName.left(space);
    return QStringLiteral("Hi, %1 \U0001F44B").arg(first);
}

QString HomeBackend::greeting() const
{
    const User *user = signedInUser();
    return user ? greetingFor(user->fullName) : QString();
}

QString HomeBackend::accountLine() const
{
    const User *user = signedInUser();
    return user ? QStringLiteral("Exam year: %1 • Status: %2").arg(user->examYear).arg(user->status) : QString();
}

QStringList HomeBackend::subjects() const
{
    const User *user = signedInUser();
    return user ? user->subjectCombination : QStringList();
}

bool HomeBackend::isMarketer() const
{
    const User *user = signedInUser();
    return user && user->isMarketer;
}

bool HomeBackend::hasSession() const
{
    return m_activeSession->value().has_value();
}

QString HomeBackend::sessionDetail() const
{
    return hasSession() ? sessionDetailOf(*m_activeSession->value()) : QString();
}

QString HomeBackend::modeLabel(const QString &mode)
{
    if (mode == QLatin1String("timed"))
        return QStringLiteral("Timed");
    if (mode == QLatin1String("untimed"))
        return QStringLiteral("Untimed (with solutions)");
    if (mode == QLatin1String("untimed_solution"))
        return QStringLiteral("Untimed (no solutions)");
    return QStringLiteral("Practice");
}

QString HomeBackend::sessionDetailOf(const QJsonObject &session)
{
    QStringList pieces{modeLabel(session.value(QLatin1String("mode")).toString())};
    const QJsonValue subject = session.value(QLatin1String("subject"));
    if (!subject.isNull() && !subject.isUndefined()) {
        const QString text = subject.isString() ? subject.toString() : subject.toVariant().toString();
        if (!text.isEmpty())
            pieces << text;
    }
    const QJsonValue number = session.value(QLatin1String("question_number"));
    const QJsonValue total = session.value(QLatin1String("total_questions"));
    auto shown = [](const QJsonValue &v) { return v.isString() ? v.toString() : v.toVariant().toString(); };
    if (!number.isNull() && !number.isUndefined() && !total.isNull() && !total.isUndefined())
        pieces << QStringLiteral("Q%1/%2").arg(shown(number), shown(total));
    return pieces.join(QStringLiteral(" • "));
}

void HomeBackend::openRow(const QString &row)
{
    if (row == QLatin1String("practice"))
        _pushAndRefresh(QStringLiteral("/practice/setup"));
    else if (row == QLatin1String("documents"))
        appRouter().push(QStringLiteral("/documents"));
    else if (row == QLatin1String("results"))
        appRouter().push(QStringLiteral("/results"));
    else if (row == QLatin1String("marketer"))
        appRouter().push(isMarketer() ? QStringLiteral("/marketer") : QStringLiteral("/marketer/portal"));
    else if (row == QLatin1String("about"))
        appRouter().push(QStringLiteral("/info"));
}

QCoro::Task<> HomeBackend::_pushAndRefresh(QString path)
{
    QPointer<HomeBackend> self(this);
    co_await appRouter().push(path);
    if (self)
        self->m_activeSession->invalidate();
}

void HomeBackend::refreshSession()
{
    m_activeSession->invalidate();
}

void HomeBackend::resume()
{
    if (!m_resuming)
        _resume();
}

QCoro::Task<> HomeBackend::_resume()
{
    QPointer<HomeBackend> self(this);
    const PracticeCalls calls = PracticeCalls::current();
    m_resuming = true;
    Q_EMIT busyChanged();
    const bool resumed = co_await calls.resumeSession(false);
    if (!self)
        co_return;
    self->m_resuming = false;
    Q_EMIT self->busyChanged();
    if (!resumed) {
        const std::optional<QString> error = calls.error();
        AppNotices::instance().showFailure(error && !error->isEmpty() ? *error : QStringLiteral("Could not resume."));
        co_return;
    }
    co_await self->_pushAndRefresh(QStringLiteral("/practice"));
}

void HomeBackend::logout()
{
    if (!m_loggingOut)
        _logout();
}

QCoro::Task<> HomeBackend::_logout()
{
    QPointer<HomeBackend> self(this);
    const PracticeCalls calls = PracticeCalls::current();
    m_loggingOut = true;
    Q_EMIT busyChanged();
    try {
        co_await AuthNotifier::instance()->logout();
    } catch (...) {
        // The local sign-in could not be removed (a locked store); the sign-in state says what is true.
    }
    calls.reset();
    if (!self)
        co_return;
    self->m_loggingOut = false;
    Q_EMIT self->busyChanged();
    appRouter().go(QStringLiteral("/welcome"));
}

} // namespace tuvek
