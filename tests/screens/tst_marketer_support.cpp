/*
 * Builds the fixtures for the marketer tests. MarketerServer answers the marketer and candidate
 * sign-in paths with canned replies. MarketerEnv installs a shared in-memory secure store, emptied
 * for each test, and a preferences file in its own temporary directory, then points the API client
 * at the given base URL. Free helpers build the JSON replies that tests queue on the server.
 */
#include "tst_marketer_support.h"

#include "core/SecureStorage.h"

#include <QJsonArray>

namespace tuvek::test {

// The second argument is the body sent for a listed path that has no queued reply.
MarketerServer::MarketerServer()
    : CannedService({kMarketerLogin, kMarketerRegister, kMarketerStatus, kMarketerInbox, kCandidateRefresh,
                     kCandidateMe},
                    QByteArrayLiteral("{\"success\":false}"))
{
}

MarketerEnv::MarketerEnv(const QUrl &base)
{
    // One store for the whole run, emptied for each test: the app-wide sign-in holder keeps the store it
    // was created with.
    static MemorySecureStorage *shared = new MemorySecureStorage();
    // All four members are cleared because the same object outlives each test, so entries, logged
    // calls and forced failures from an earlier test would otherwise carry over.
    shared->values.clear();
    shared->log.clear();
    shared->unavailableReason.clear();
    shared->failingOperations.clear();
    storage = shared;
    SecureStorage::setInstance(storage);
    // The file sits in this environment's own temporary directory, so no test reads another test's
    // preferences.
    preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.json")));
    Preferences::setInstance(preferences.get());
    pointApiAt(base, storage);
}

MarketerEnv::~MarketerEnv()
{
    // The global is cleared before the member unique_ptr destroys the Preferences, so the instance
    // is never left pointing at a freed object.
    Preferences::setInstance(nullptr);
}

QJsonObject marketerLoginReply(qint64 id, const QString &access, const QString &refresh)
{
    return QJsonObject{
        {"success", true},
        {"access_token", access},
        {"refresh_token", refresh},
        {"marketer", QJsonObject{{"id", id}, {"name", "Bola Adeyemi"}, {"phone_number", "08090000001"},
                                 {"telegram_id", QJsonValue::Null}, {"status_label", "Freelance Marketer"},
                                 {"referral_code", "BOLA01"}, {"referral_link", "https://tuvek.ng/r/BOLA01"}}},
    };
}

QJsonObject statusReply(const QJsonObject &marketer, const QJsonObject &statement)
{
    return QJsonObject{{"success", true}, {"marketer", marketer}, {"statement", statement}};
}

QJsonObject sampleMarketer()
{
    return QJsonObject{{"name", "Bola Adeyemi"}, {"status_label", "Freelance Marketer (FLM)"},
                       {"referral_code", "BOLA01"}, {"referral_link", "https://tuvek.ng/r/BOLA01"}};
}

QJsonObject sampleStatement()
{
    // direct_earned plus indirect_earned equals total_earned (3000 + 1000 = 4000), and the balance
    // is fractional.
    return QJsonObject{
        {"total_earned", 4000}, {"total_paid", 1500}, {"balance", 2500.5}, {"direct_earned", 3000},
        {"indirect_earned", 1000}, {"sales_count", 8},
        {"recent", QJsonArray{QJsonObject{{"product", "JAMB practice pack"}, {"date", "2026-03-05"},
                                          {"nature", "Direct"}, {"amount", 500}}}},
    };
}

QJsonObject inboxReply(const QList<qint64> &ids)
{
    QJsonArray items;
    // Each id yields one item titled after it, for example 7 gives "Message 7", in the order
    // given.
    for (qint64 id : ids)
        items.append(QJsonObject{{"id", id}, {"title", QStringLiteral("Message %1").arg(id)},
                                 {"message", "Hello"}, {"sent_at", "2026-03-05T14:07:00Z"}});
    return QJsonObject{{"success", true}, {"items", items}, {"next_before_id", QJsonValue::Null}};
}

} // namespace tuvek::test
