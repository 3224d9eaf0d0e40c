// Study documents: the list, the download (request path, local name, status check, temporary name,
// cancelling, progress) and which files are opened or only shown in their folder.
#include "HomeFixture.h"

#include "core/ApiException.h"
#include "core/HttpClient.h"
#include "features/documents/DocumentsBackend.h"
#include "models/Decode.h"
#include "services/documents/DocumentService.h"
#include "shell/AppNotices.h"
#include "support/ApiFailure.h"
#include "support/Await.h"

#include <QDir>
#include <QRegularExpression>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;

namespace {

// The list lives at kList; kFiles is the prefix to which a document's name is appended, so
// `on(kFiles, ...)` answers every file download.
const QString kList = QStringLiteral("/app/v1/documents");
const QString kFiles = QStringLiteral("/app/v1/documents/");
// A small PDF-shaped body (header, 4000 filler bytes, end marker); saved files are compared with
// it byte for byte.
const QByteArray kPdf = "%PDF-1.4\n" + QByteArray(4000, 'x') + "\n%%EOF\n";

// Records what it was asked to do; never starts anything.
struct RecordingOpener : DocumentOpener {
    // Paths in the order they were passed, so tests can compare them with each result's path and
    // count how often each route was taken.
    QStringList opened;
    QStringList shown;
    void open(const QString &path) override { opened << path; }
    void showInFolder(const QString &path) override { shown << path; }
};

// A server that announces a body and sends only part of it before closing the connection.
class CuttingServer : public QTcpServer
{
public:
    // Listening on port 0 lets the system pick a free local port; baseUrl reads it back.
    CuttingServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            // On the first data of a request it discards the request, promises 50000 bytes, sends
            // 1000 and hangs up, so the client sees a body cut short.
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 50000\r\n\r\n");
                socket->write(QByteArray(1000, 'p'));
                socket->flush();
                socket->disconnectFromHost();
            });
        });
    }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }
};

// Only regular files, sorted by name, so a leftover partial or temporary file shows up in the
// comparison.
QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Each test gets a fresh scripted server and download folder from init(); m_prefs lives as long as
// the test object, across tests.
class DocumentsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_prefs;
    // Rebuilt in init(), so each test starts from an empty folder.
    std::unique_ptr<QTemporaryDir> m_downloads;
    std::unique_ptr<ScriptedApi> m_api;
    RecordingOpener m_opener;

    // A new service for each call, writing into the current test's download folder.
    DocumentService service() const { return DocumentService(nullptr, m_downloads->path()); }

private Q_SLOTS:
    // Runs before every test: the app's client is pointed at a new ScriptedApi, and by default
    // every file request is answered with kPdf as a PDF.
    void init()
    {
        m_api = std::make_unique<ScriptedApi>();
        installApi(m_api->baseUrl(), m_prefs);
        m_downloads = std::make_unique<QTemporaryDir>();
        // Clears the lists the previous test recorded, so counts start at zero.
        m_opener = RecordingOpener();
        m_api->on(kFiles, [](const SeenRequest &) { return ApiReply::bytes(kPdf, "application/pdf"); });
    }

    void listFailureIsKeptUntilTryAgain()
    {
        // The list is kept for the whole run, so this runs before any other test builds a documents screen.
        // The first load fails, "Try again" loads it.
        m_api->on(kList, [](const SeenRequest &) {
            return ApiReply::json({{"success", false}, {"detail", "Server error"}}, 500);
        });
        // Building the backend starts the load; waitUntil polls until it is no longer loading.
        DocumentsBackend screen;
        QVERIFY(waitUntil([&] { return !screen.loading(); }));
        QVERIFY(screen.failed());
        QCOMPARE(screen.errorText(), QStringLiteral("Could not load documents.\nServer error"));
        // The detail keeps the status code and the server's text for diagnosis, while errorText is
        // the sentence shown to the user.
        QCOMPARE(screen.errorDetail(), QStringLiteral("ApiException(http_500, Server error)"));
        {
            DocumentsBackend again; // a later visit shows the remembered failure without asking
            QVERIFY(again.failed());
        }
        // One request only: the second backend reused the remembered failure instead of asking
        // again.
        QCOMPARE(m_api->requestsTo(kList).size(), 1);

        m_api->on(kList, [](const SeenRequest &) {
            return ApiReply::json({{"success", true},
                                   {"documents", QJsonArray{
                                        QJsonObject{{"filename", "UTME Syllabus.pdf"}, {"file_size_formatted", "1 KB"}, {"is_syllabus", true}},
                                        QJsonObject{{"filename", "Past Questions (2019) Mathematics.pdf"}, {"file_size_formatted", "3 KB"}}}}});
        });
        // retry() asks again and now gets two entries; syllabus() keeps only the one marked
        // `is_syllabus`, hence 2 and 1.
        screen.retry();
        QVERIFY(waitUntil([&] { return !screen.loading(); }));
        QVERIFY(!screen.failed());
        QCOMPARE(screen.documents().size(), 2);
        QCOMPARE(screen.syllabus().size(), 1);
        QCOMPARE(screen.syllabus().first().toMap().value("filename").toString(), QStringLiteral("UTME Syllabus.pdf"));
    }
    // Each row is a raw reply body and either the expected first entry or "DecodeError" when
    // decoding must fail.
    void listDecodes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("first");      // "filename|size|syllabus", or the failure's start
        QTest::newRow("full entry") << QByteArray(R"({"success":true,"documents":[{"filename":"UTME Syllabus.pdf","file_size":1200,"file_size_formatted":"1.2 KB","is_syllabus":true}]})")
                                    << "UTME Syllabus.pdf|1.2 KB|1";
        // A null size text reads as empty, and a syllabus flag that is not the boolean true reads
        // as false.
        QTest::newRow("null size text, syllabus not exactly true") << QByteArray(R"({"success":true,"documents":[{"filename":"a.pdf","file_size":null,"file_size_formatted":null,"is_syllabus":"yes"}]})")
                                    << "a.pdf||0";
        QTest::newRow("no list") << QByteArray(R"({"success":true})") << "DecodeError";
        QTest::newRow("entry without a file name") << QByteArray(R"({"success":true,"documents":[{"file_size":1}]})") << "DecodeError";
        QTest::newRow("fractional size") << QByteArray(R"({"success":true,"documents":[{"filename":"a","file_size":1.5}]})") << "DecodeError";
    }

    // Each row's body is served with status 200; a decoded first entry is joined as "name|size|0
    // or 1" and compared, and a thrown DecodeError passes only on rows expecting it.
    void listDecodes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, first);
        m_api->on(kList, [reply](const SeenRequest &) { return ApiReply{200, reply}; });
        try {
            const QList<AppDocument> documents = await(service().list());
            const AppDocument &d = documents.first();
            QCOMPARE(QStringList({d.filename, d.fileSizeFormatted, d.isSyllabus ? "1" : "0"}).join('|'), first);
        } catch (const DecodeError &) {
            QCOMPARE(first, QString("DecodeError"));
        }
    }

    void requestPathIsEncodedAndLocalNameSafe()
    {
        const QString name = QStringLiteral("Past Questions (2019) Mathematics.pdf");
        const DocumentService::Result result = await(service().downloadAndOpen(name, &m_opener));
        const auto seen = m_api->requests.last();
        // The path as sent: spaces become %20 and parentheses %28 and %29; request.path holds the
        // decoded form.
        QCOMPARE(seen.encodedPath, QStringLiteral("/app/v1/documents/Past%20Questions%20%282019%29%20Mathematics.pdf"));
        QCOMPARE(seen.request.path, QStringLiteral("/app/v1/documents/") + name);
        const QString local = QFileInfo(result.path).fileName();
        // The saved name is thirteen digits, an underscore, then the name with spaces and
        // parentheses turned into underscores: "Past Questions (2019) Mathematics.pdf" becomes
        // "Past_Questions__2019__Mathematics.pdf".
        QVERIFY2(QRegularExpression(R"(^\d{13}_Past_Questions__2019__Mathematics\.pdf$)").match(local).hasMatch(),
                 qPrintable(local));
        QCOMPARE(QFileInfo(result.path).absolutePath(), QFileInfo(m_downloads->path()).absoluteFilePath());
        QFile file(result.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kPdf);
        QCOMPARE(m_opener.opened, QStringList{result.path});
        QCOMPARE(result.outcome, DocumentService::Outcome::Opened);
        // A name holding a separator stays one path segment.
        await(service().downloadAndOpen(QStringLiteral("a/b%.pdf"), &m_opener));
        // "/" is sent as %2F and "%" as %25, so neither can split or alter the segment.
        QCOMPARE(m_api->requests.last().encodedPath, QStringLiteral("/app/v1/documents/a%2Fb%25.pdf"));
    }

    // The same name downloaded twice must not overwrite: two distinct paths, two files, both
    // opened in order.
    void twoDownloadsSaveTwoFiles()
    {
        const QString name = QStringLiteral("UTME Syllabus - Use of English.txt");
        const auto first = await(service().downloadAndOpen(name, &m_opener));
        const auto second = await(service().downloadAndOpen(name, &m_opener));
        QVERIFY(first.path != second.path);
        QCOMPARE(filesIn(*m_downloads).size(), 2);
        QCOMPARE(m_opener.opened, QStringList({first.path, second.path}));
    }

    void errorRepliesWriteAndOpenNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("404 page") << 404 << QByteArray(R"({"success":false,"detail":{"error":"document_not_found","message":"Not found."}})")
                                  << "Not found.";
        QTest::newRow("500 html") << 500 << QByteArray("<html><body>Internal error</body></html>")
                                  << "Something went wrong on our end. Please try again.";
    }

    // Both a JSON error and an HTML error page must leave the folder empty and call neither open
    // nor showInFolder.
    void errorRepliesWriteAndOpenNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_api->on(kFiles, [&](const SeenRequest &) { return ApiReply{status, body, "application/json"}; });
        // The 404's message comes from the reply's detail; the HTML 500 carries none, so a general
        // sentence is expected.
        const auto failure = failureOf(service().downloadAndOpen(QStringLiteral("Missing.pdf"), &m_opener));
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        QCOMPARE(filesIn(*m_downloads), QStringList());
        QVERIFY(m_opener.opened.isEmpty() && m_opener.shown.isEmpty());

        // The screen shows the message.
        DocumentsBackend::setOpenerForTesting(&m_opener);
        DocumentsBackend::setFolderForTesting(m_downloads->path());
        DocumentsBackend screen;
        screen.open(QStringLiteral("Missing.pdf"));
        // The download entry disappears once the request has failed; the notice then holds the
        // same message the service gave.
        QVERIFY(waitUntil([&] { return screen.downloads().isEmpty(); }));
        QCOMPARE(AppNotices::instance().text(), message);
        QCOMPARE(filesIn(*m_downloads), QStringList());
    }

    // A body cut short must fail with the "network" code and leave no partial file behind.
    void cutDownloadLeavesNoFile()
    {
        CuttingServer cutting;
        // Points the app's client at the cutting server instead of the scripted one for this test.
        installApi(cutting.baseUrl(), m_prefs);
        const auto failure = failureOf(service().downloadAndOpen(QStringLiteral("Big.pdf"), &m_opener));
        QVERIFY(failure);
        QCOMPARE(failure->code(), QStringLiteral("network"));
        QCOMPARE(filesIn(*m_downloads), QStringList());
        QVERIFY(m_opener.opened.isEmpty());
    }

    void onlyDocumentTypesAreOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opened");
        // Upper-case extensions still count as documents; in the second list, "Past
        // Questions.pdf.exe" is judged by its last extension and a name with no extension is only
        // shown.
        for (const char *name : {"Notes.pdf", "Scheme.DOCX", "Sheet.xlsx", "Slides.pptx", "Plain.txt", "Map.JPG",
                                 "Chart.png", "Essay.rtf", "Report.odt"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        for (const char *name : {"Syllabus.exe", "run.bat", "run.cmd", "script.js", "page.hta", "link.lnk",
                                 "saver.scr", "Past Questions.pdf.exe", "noextension"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }

    void onlyDocumentTypesAreOpened()
    {
        QFETCH(QString, name);
        QFETCH(bool, opened);
        // For each name exactly one of open and showInFolder is called, and the outcome reports
        // which.
        const auto result = await(service().downloadAndOpen(name, &m_opener));
        QCOMPARE(m_opener.opened.size(), opened ? 1 : 0);
        QCOMPARE(m_opener.shown.size(), opened ? 0 : 1);
        QCOMPARE(result.outcome, opened ? DocumentService::Outcome::Opened : DocumentService::Outcome::ShownInFolder);
    }

    void downloadShowsProgressAndCanBeCancelled()
    {
        DocumentsBackend::setOpenerForTesting(&m_opener);
        DocumentsBackend::setFolderForTesting(m_downloads->path());
        // The file reply is held back until release(), so the download stays running while the
        // test taps and cancels.
        m_api->hold(kFiles);
        DocumentsBackend screen;
        const QString name = QStringLiteral("Past Questions (2019) Mathematics.pdf");
        screen.open(name);
        // downloads() is keyed by file name; the entry and the "Downloading ..." notice appear as
        // soon as open() is called, before any reply.
        QVERIFY(screen.downloads().contains(name));
        QCOMPARE(AppNotices::instance().text(), QStringLiteral("Downloading %1...").arg(name));
        QVERIFY(waitUntil([&] { return m_api->requests.size() == 1; }));
        screen.open(name); // a second tap while it runs does nothing
        QTest::qWait(50);
        // Still one request after a short wait shows the second open() was ignored.
        QCOMPARE(m_api->requests.size(), 1);

        // Cancelling removes the entry; the reply released afterwards must neither write a file
        // nor open anything.
        screen.cancel(name);
        QVERIFY(waitUntil([&] { return screen.downloads().isEmpty(); }));
        m_api->release();
        QTest::qWait(50);
        QCOMPARE(filesIn(*m_downloads), QStringList());
        QVERIFY(m_opener.opened.isEmpty());

        // Progress is reported while the body arrives; the finished download is opened.
        m_api->hold(kFiles, false);
        QList<double> seen;
        // Records the value held for this name each time the map changes, to check that progress
        // was reported along the way.
        connect(&screen, &DocumentsBackend::downloadsChanged, this, [&] {
            if (screen.downloads().contains(name))
                seen << screen.downloads().value(name).toDouble();
        });
        screen.open(name);
        QVERIFY(waitUntil([&] { return m_opener.opened.size() == 1; }));
        QVERIFY(screen.downloads().isEmpty());
        QVERIFY(!seen.isEmpty());
        // The test accepts 1.0 or -1.0 as the last value reported before the entry was removed.
        QVERIFY2(seen.last() == 1.0 || seen.last() == -1.0, qPrintable(QString::number(seen.last())));
    }

};

TUVEK_QML_TEST_MAIN(DocumentsTest)
#include "tst_documents.moc"
