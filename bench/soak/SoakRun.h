#pragma once

#include <QHash>
#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <QCoroTask>

#include <chrono>

namespace tuvek {

class PracticeNotifier;

// One run of the soak client: signs in, starts the timed examination (or resumes it), answers at a
// steady pace and, when asked, finishes it. Everything the driver needs is one line on stdout:
//   ready <session id>          the session is running (started or resumed)
//   write <question id> <letter> an answer is about to be given: its disk write starts now
//   saved <question id> <letter> the engine reports that answer on disk (saved)
//   unsaved                     the engine reports an answer it could not write
//   http <method> <path> <status|failed> <ms>   one finished request
//   acked <question id> <letter> that answer left the outbox: the service acknowledged it (or a newer
//                               answer to the question replaced it)
//   results <json>              the finished session's results
//   logout <text>               the API client ended the sign-in (the run signs in again)
//   error <text>                a step that failed (retried where it makes sense)
class SoakRun : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString phone;
        QString password;
        bool start = false;            // may start a new examination when none runs
        std::chrono::milliseconds pace{150};
        int submitAfter = 0;           // finish after this many answers in this run (0: never)
        quint32 seed = 1;
        QString finishFile;            // finish as soon as this file exists
    };

    SoakRun(PracticeNotifier *notifier, Options options, QObject *parent = nullptr);

    // The whole run; returns the process exit code.
    QCoro::Task<int> run();

    static void say(const QString &line);

private:
    QCoro::Task<bool> signIn();
    // Signs in again after a forced logout.
    QCoro::Task<> stayedSignedIn();
    QCoro::Task<bool> adopt();
    QCoro::Task<> answerOnce();
    QCoro::Task<> moveSomewhere();
    QCoro::Task<bool> finish();
    QCoro::Task<> waitSaved();
    QCoro::Task<> pause(std::chrono::milliseconds ms);
    QCoro::Task<> trackOutbox();
    bool finishRequested(int given) const;

    PracticeNotifier *m_notifier;
    Options m_options;
    QRandomGenerator m_rng;
    QHash<qint64, QString> m_inOutbox; // question -> letter of the record last seen in the outbox
    bool m_tracking = false;
    bool m_trackAgain = false;
    bool m_signedOut = false;
};

} // namespace tuvek
