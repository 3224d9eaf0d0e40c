/*
 * Drives the practice setup page: it reads modes, subjects, years and practice sets from a catalog
 * provider, keeps the candidate's selections, and hands a complete selection to a PracticeStarter.
 * Missing mode, subject or year are filled by applyDefaults when the backend is built, each time
 * the catalog signals a change, and when the subject changes. A catalog change also emits
 * catalogChanged and selectionChanged, so QML re-reads both the lists and the selections.
 * request() builds what a start sends, and _start shows a failure notice only if the backend still
 * exists when the start ends.
 */
#include "features/practice/PracticeSetupBackend.h"

#include "providers/ErrorText.h"

#include "providers/practice/CatalogProvider.h"
#include "shell/AppNotices.h"

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {
// A function-local static holds the override for every backend built later. As a QPointer it reads
// null once that catalog is destroyed, so the default constructor then falls back to
// CatalogProvider::instance().
QPointer<CatalogProvider> &defaultCatalog()
{
    static QPointer<CatalogProvider> catalog;
    return catalog;
}
} // namespace

void PracticeSetupBackend::setDefaultCatalog(CatalogProvider *catalog)
{
    defaultCatalog() = catalog;
}

PracticeSetupBackend::PracticeSetupBackend(QObject *parent)
    : PracticeSetupBackend(defaultCatalog() ? defaultCatalog().data() : CatalogProvider::instance(),
                           PracticeSession(), parent)
{
}

// The starter's `shown` check reads m_active each time it is called, so it sees the page's current
// state rather than its state when the backend was built.
PracticeSetupBackend::PracticeSetupBackend(CatalogProvider *catalog, PracticeSession session, QObject *parent)
    : QObject(parent)
    , m_catalog(catalog)
    , m_starter(session, [this] { return m_active; }, PracticeStarter::WhileOffering::Starting, this)
{
    // Forwarding this signal is what makes the `starting` property notify.
    connect(&m_starter, &PracticeStarter::startingChanged, this, &PracticeSetupBackend::startingChanged);
    // A change may bring the catalog's first data, so defaults are filled before the signals.
    // selectionChanged is emitted too because applyDefaults may have set mode, subject or year.
    connect(catalog, &CatalogProvider::changed, this, [this] {
        applyDefaults();
        Q_EMIT catalogChanged();
        Q_EMIT selectionChanged();
    });
    // Defaults are filled at once from a catalog that already holds data. load() is then asked,
    // and any later result arrives through the changed connection above.
    applyDefaults();
    catalog->load();
}

bool PracticeSetupBackend::catalogLoading() const
{
    return m_catalog && m_catalog->loading();
}

bool PracticeSetupBackend::catalogFailed() const
{
    return m_catalog && m_catalog->hasError();
}

QString PracticeSetupBackend::failureText() const
{
    // What failed, in plain words; the reason as the candidate reads it follows.
    return catalogFailed()
        ? u"The subjects could not be loaded. "_s + describeFailureText(m_catalog->errorText()).sentence
        : QString();
}

QString PracticeSetupBackend::failureDetail() const
{
    return catalogFailed() ? describeFailureText(m_catalog->errorText()).detail : QString();
}

void PracticeSetupBackend::retryCatalog()
{
    if (m_catalog)
        m_catalog->load();
}

QVariantList PracticeSetupBackend::modes() const
{
    // Each list is empty while there is no catalog or it has no data yet.
    return m_catalog && m_catalog->hasData() ? m_catalog->modes() : QVariantList();
}

QStringList PracticeSetupBackend::subjects() const
{
    return m_catalog && m_catalog->hasData() ? m_catalog->subjects() : QStringList();
}

QVariantList PracticeSetupBackend::practiceSets() const
{
    return m_catalog && m_catalog->hasData() ? m_catalog->practiceSets() : QVariantList();
}

QVariantList PracticeSetupBackend::years() const
{
    // Years depend on the chosen subject, which is why this property notifies on selectionChanged.
    // With no subject the list is empty.
    if (!m_catalog || !m_catalog->hasData() || m_subject.isEmpty())
        return {};
    return m_catalog->yearsFor(m_subject);
}

QVariant PracticeSetupBackend::practiceSetId() const
{
    // The id reaches QML as a JavaScript number. A null QVariant means no set is chosen.
    return m_practiceSetId ? QVariant(double(*m_practiceSetId)) : QVariant();
}

bool PracticeSetupBackend::canStart() const
{
    if (m_mode.isEmpty() || m_subject.isEmpty())
        return false;
    // A government start needs a year and a practice start needs a set. For example, source
    // "practice" with year 2019 and no set gives false.
    return m_source == u"government"_s ? m_year.has_value() : m_practiceSetId.has_value();
}

// Only empty selections are filled and none is overwritten. The practice set is never touched.
// With subject "X" and no year, the year becomes the first of X's years.
void PracticeSetupBackend::applyDefaults()
{
    if (!m_catalog || !m_catalog->hasData())
        return;
    const std::optional<CatalogMeta> &meta = m_catalog->data();
    if (m_mode.isEmpty() && !meta->modes.isEmpty())
        m_mode = meta->modes.first().key;
    if (m_subject.isEmpty() && !meta->subjects.isEmpty())
        m_subject = meta->subjects.first();
    const QList<int> years = m_subject.isEmpty() ? QList<int>() : meta->yearsFor(m_subject);
    if (!m_year && !years.isEmpty())
        m_year = years.first();
}

void PracticeSetupBackend::selectMode(const QString &key)
{
    m_mode = key;
    Q_EMIT selectionChanged();
}

void PracticeSetupBackend::selectSubject(const QString &subject)
{
    m_subject = subject;
    // Without this reset, a year picked for the previous subject would stay, because applyDefaults
    // only fills an empty year.
    m_year.reset();
    applyDefaults();
    Q_EMIT selectionChanged();
}

void PracticeSetupBackend::selectYear(int year)
{
    m_year = year;
    Q_EMIT selectionChanged();
}

void PracticeSetupBackend::selectPracticeSet(const QVariant &id)
{
    bool ok = false;
    // A value that does not convert, such as null from QML, clears the chosen set instead of
    // keeping the old one.
    const qint64 value = id.toLongLong(&ok);
    if (ok)
        m_practiceSetId = value;
    else
        m_practiceSetId.reset();
    Q_EMIT selectionChanged();
}

void PracticeSetupBackend::selectSource(const QString &source)
{
    // Any other string is ignored without a signal, so m_source only ever holds one of these two
    // values.
    if (source != u"government"_s && source != u"practice"_s)
        return;
    m_source = source;
    Q_EMIT selectionChanged();
}

PracticeSetupBackend::StartRequest PracticeSetupBackend::request() const
{
    const bool government = m_source == u"government"_s;
    // For example, a practice start with set 42 and year 2020 sends set 42 and no year. A
    // government start sends the year and no set.
    return {m_mode, government ? std::nullopt : m_practiceSetId, m_source, m_subject,
            government ? m_year : std::nullopt};
}

void PracticeSetupBackend::start()
{
    // The starter's flag makes a second press a no-op while a start runs. The task returned by
    // _start is not awaited here; it runs until its first suspension and then resumes on its own.
    if (m_starter.starting() || !canStart())
        return;
    _start();
}

QCoro::Task<> PracticeSetupBackend::_start()
{
    // The backend may be destroyed while the coroutine is suspended, so only `self` is checked
    // after the await.
    QPointer<PracticeSetupBackend> self(this);
    const StartRequest r = request();
    QCoro::Task<PracticeStarter::Outcome> starting =
        m_starter.start(r.mode, r.practiceSetId, r.source, r.subject, r.year);
    const PracticeStarter::Outcome outcome = co_await starting;
    // Only Failed needs a notice. Dropped, Opened and Offered have already been handled or have
    // nothing to report.
    if (self && outcome == PracticeStarter::Outcome::Failed)
        AppNotices::instance().showFailure(m_starter.failureText());
}

} // namespace tuvek
