/*
 * Lists and downloads documents. DocumentsQuery is a single object kept for the whole run: it
 * fetches the list once and tells each screen through changed(), which each DocumentsBackend
 * forwards as listChanged and turns into properties. Each backend tracks its own downloads in a
 * hash keyed by file name, holding a cancel handle and a progress value. The progress callback and
 * the end of the download update that hash, and the destructor cancels whatever is still running.
 * Tests replace the file opener and the target folder through function-local statics read at each
 * download.
 */
#include "features/documents/DocumentsBackend.h"

#include "core/ApiException.h"
#include "core/HttpClient.h"
#include "providers/ErrorText.h"
#include "services/documents/DocumentService.h"
#include "shell/AppNotices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>

namespace tuvek {

namespace {

// The desktop's handlers: the default application of the file's type, or the file manager.
class DesktopOpener : public DocumentOpener
{
public:
    void open(const QString &path) override { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    void showInFolder(const QString &path) override
    {
#ifdef Q_OS_WIN
        // On Windows, Explorer is asked to open the folder with the file selected; if it cannot
        // start, the code falls back to opening the containing folder.
        if (QProcess::startDetached(QStringLiteral("explorer.exe"),
                                    {QStringLiteral("/select,") + QDir::toNativeSeparators(path)}))
            return;
#endif
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    }
};

// Returns a reference to the static so that the same function serves both reading the pointer and
// assigning it.
DocumentOpener *&testOpener()
{
    static DocumentOpener *opener = nullptr;
    return opener;
}

QString &testFolder()
{
    static QString folder;
    return folder;
}

DocumentOpener *currentOpener()
{
    static DesktopOpener desktop;
    // A test opener, when set, takes priority over the desktop one.
    return testOpener() ? testOpener() : &desktop;
}

QVariantMap rowOf(const AppDocument &document)
{
    return {{QStringLiteral("filename"), document.filename}, {QStringLiteral("size"), document.fileSizeFormatted}};
}

} // namespace

DocumentsQuery *DocumentsQuery::instance()
{
    // Allocated once with no parent and not freed, so the list and its state outlive every screen.
    static DocumentsQuery *query = new DocumentsQuery();
    return query;
}

void DocumentsQuery::load()
{
    // Only the Idle state starts a fetch, so after Data or Error, later visits reuse the result.
    if (m_state == State::Idle)
        run();
}

void DocumentsQuery::retry()
{
    // Refuses while a fetch is running, so two fetches never overlap; from Data it fetches again.
    if (m_state != State::Loading)
        run();
}

QCoro::Task<> DocumentsQuery::run()
{
    // Emitted before the await so screens show loading at once.
    m_state = State::Loading;
    Q_EMIT changed();
    try {
        m_documents = co_await DocumentService().list();
        m_errorText.clear();
        m_state = State::Data;
    } catch (...) {
        m_errorText = errorTextOf(std::current_exception(), QStringLiteral("Something went wrong."));
        m_state = State::Error;
    }
    Q_EMIT changed();
}

DocumentsBackend::DocumentsBackend(QObject *parent) : QObject(parent)
{
    // Connected before load(), because run() emits changed() synchronously before its first
    // suspension and this screen must see it.
    connect(DocumentsQuery::instance(), &DocumentsQuery::changed, this, &DocumentsBackend::listChanged);
    DocumentsQuery::instance()->load();
}

DocumentsBackend::~DocumentsBackend()
{
    // Leaving the screen stops its downloads; nothing half-done is left behind. A cancelled download may
    // finish at once, inside this destructor: it sees m_closing and leaves the backend alone.
    m_closing = true;
    // The hash is emptied before cancelling, so a download that finishes inside cancel() finds no
    // entry to update.
    const auto downloads = std::exchange(m_downloads, {});
    for (const Download &download : downloads)
        if (download.cancel)
            download.cancel->cancel();
}

bool DocumentsBackend::loading() const
{
    const auto state = DocumentsQuery::instance()->state();
    // Idle counts as loading, so the screen shows the spinner before the first fetch begins.
    return state == DocumentsQuery::State::Idle || state == DocumentsQuery::State::Loading;
}

bool DocumentsBackend::failed() const
{
    return DocumentsQuery::instance()->state() == DocumentsQuery::State::Error;
}

QString DocumentsBackend::errorText() const
{
    return failed() ? QStringLiteral("Could not load documents.\n")
                          + describeFailureText(DocumentsQuery::instance()->errorText()).sentence
                    : QString();
}

QString DocumentsBackend::errorDetail() const
{
    return failed() ? describeFailureText(DocumentsQuery::instance()->errorText()).detail : QString();
}

QVariantList DocumentsBackend::documents() const
{
    QVariantList list;
    for (const AppDocument &document : DocumentsQuery::instance()->documents())
        list.append(rowOf(document));
    return list;
}

QVariantList DocumentsBackend::syllabus() const
{
    QVariantList list;
    for (const AppDocument &document : DocumentsQuery::instance()->documents())
        if (document.isSyllabus)
            list.append(rowOf(document));
    return list;
}

QVariantMap DocumentsBackend::downloads() const
{
    QVariantMap map;
    for (auto it = m_downloads.cbegin(); it != m_downloads.cend(); ++it)
        map.insert(it.key(), it->progress);
    return map;
}

void DocumentsBackend::retry()
{
    DocumentsQuery::instance()->retry();
}

void DocumentsBackend::open(const QString &filename)
{
    // A file already in the hash is downloading, so a second tap is ignored.
    if (!m_downloads.contains(filename))
        _open(filename);
}

void DocumentsBackend::cancel(const QString &filename)
{
    const auto it = m_downloads.constFind(filename);
    // The cancel handle may already be gone, since the hash holds it through a guarded pointer.
    if (it != m_downloads.cend() && it->cancel)
        it->cancel->cancel();
}

QCoro::Task<> DocumentsBackend::_open(QString filename)
{
    QPointer<DocumentsBackend> self(this);
    // Parented to this backend so it is deleted with it; the guarded pointer then reads null.
    QPointer<HttpCancel> cancel = new HttpCancel(this);
    // The entry goes in before the await, so open() ignores repeat taps from this point on.
    m_downloads.insert(filename, Download{cancel, -1});
    Q_EMIT downloadsChanged();
    AppNotices::instance().show(QStringLiteral("Downloading %1...").arg(filename), 2000);

    auto progress = [self, filename](qint64 received, qint64 total) {
        // The entry may already be gone (the destructor emptied the hash), and then the callback
        // does nothing.
        if (!self || !self->m_downloads.contains(filename))
            return;
        // For example, 512 of 2048 bytes gives 0.25; a total of 0 or less gives -1, meaning the
        // size is unknown.
        self->m_downloads[filename].progress = total > 0 ? double(received) / double(total) : -1;
        Q_EMIT self->downloadsChanged();
    };
    FailureWords failure;
    try {
        co_await DocumentService(nullptr, testFolder()).downloadAndOpen(filename, currentOpener(), progress, cancel);
    } catch (const ApiException &) {
        // An ApiException that comes from a cancellation shows no notice; any other one is
        // described.
        if (!cancel || !cancel->isCancelled())
            failure = describeFailure(std::current_exception());
    } catch (...) {
        // Failures other than ApiException fall back to "Could not download <name>.".
        failure = describeFailure(std::current_exception(), QStringLiteral("Could not download %1.").arg(filename));
    }
    // During destruction the hash was already cleared and must not be touched.
    if (!self || self->m_closing)
        co_return;
    self->m_downloads.remove(filename);
    if (cancel)
        cancel->deleteLater();
    Q_EMIT self->downloadsChanged();
    // A notice is shown only for a failure; a success or a cancellation ends quietly.
    if (!failure.sentence.isEmpty())
        AppNotices::instance().show(failure.sentence, failure.detail);
}

void DocumentsBackend::setOpenerForTesting(DocumentOpener *opener)
{
    testOpener() = opener;
}

void DocumentsBackend::setFolderForTesting(const QString &folder)
{
    testFolder() = folder;
}

} // namespace tuvek
