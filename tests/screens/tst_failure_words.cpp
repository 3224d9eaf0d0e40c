// The one mapping from a failure to the words a candidate reads, as a table: each kind of failure, as
// thrown and as published in its text form, gives a sentence a candidate understands and keeps the
// technical text for support; texts that are already words stay as they are.
#include "core/ApiException.h"
#include "core/Preferences.h"
#include "models/Decode.h"
#include "providers/ErrorText.h"
#include "services/marketer/MarketerSession.h"

#include <QTest>

using namespace tuvek;
using namespace Qt::StringLiterals;

// Declaring std::exception_ptr as a metatype lets each table row hold a failure that can be
// rethrown.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {
// make_exception_ptr stores the value as a thrown exception of its own type. describeFailure
// therefore sees each failure just as a catch would.
template<typename E>
std::exception_ptr failureOf(E e)
{
    return std::make_exception_ptr(std::move(e));
}
} // namespace

class FailureWordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a failure with the sentence a candidate sees and the detail kept for support.
    // An ApiException detail reads "ApiException(code, message)". Several kinds share one
    // sentence: 502, 503, 504 and 429 read as busy; 401 and session_replaced read as ended; an
    // unknown reply and a DecodeError read as unreadable.
    void mapping_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("detail");
        const QString busy = u"The service is busy right now. Please try again in a moment."_s;
        const QString unreadable = u"The service's reply could not be read. Please try again later."_s;
        const QString ended = u"Your sign-in has ended. Please log in again."_s;
        const QString fallback = u"Something went wrong. Please try again."_s;

        // Transport text decides the code: "Connection refused" gives network and "Operation
        // timeout" gives timeout. Other text gives unknown and keeps the original words in the
        // detail.
        QTest::newRow("no connection") << failureOf(ApiException::fromTransport(u"Connection refused"_s))
                                       << "Cannot reach the server. Check your internet connection."
                                       << "ApiException(network, Cannot reach the server. Check your internet connection.)";
        QTest::newRow("time-out") << failureOf(ApiException::fromTransport(u"Operation timeout"_s))
                                  << "The request timed out. Please try again."
                                  << "ApiException(timeout, The request timed out. Please try again.)";
        QTest::newRow("other transport failure") << failureOf(ApiException::fromTransport(u"SSL handshake failed"_s))
                                                 << "Could not connect to the service. Please try again."
                                                 << "ApiException(unknown, SSL handshake failed)";
        QTest::newRow("503") << failureOf(ApiException::fromStatus(503, QJsonValue::Undefined)) << busy
                             << "ApiException(http_503, Service temporarily unavailable.)";
        // The server's own text only reaches the detail. The candidate still reads the busy
        // sentence.
        QTest::newRow("502 with the server's text") << failureOf(ApiException::fromStatus(502, u"Bad gateway"_s)) << busy
                                                    << "ApiException(http_502, Bad gateway)";
        QTest::newRow("504") << failureOf(ApiException::fromStatus(504, QJsonValue::Undefined)) << busy
                             << "ApiException(http_504, Something went wrong.)";
        QTest::newRow("429") << failureOf(ApiException::fromStatus(429, QJsonValue::Undefined)) << busy
                             << "ApiException(http_429, Too many requests. Please slow down.)";
        QTest::newRow("401") << failureOf(ApiException::fromStatus(401, QJsonValue::Undefined)) << ended
                             << "ApiException(http_401, Session expired. Please log in again.)";
        QTest::newRow("session replaced")
            << failureOf(ApiException(u"session_replaced"_s, u"Signed in elsewhere."_s)) << ended
            << "ApiException(session_replaced, Signed in elsewhere.)";
        QTest::newRow("reply not JSON") << failureOf(ApiException::unknown()) << unreadable
                                        << "ApiException(unknown, Unexpected response format)";
        // The code comes from the body's "error" field and the sentence from its "message", shown
        // to the candidate unchanged.
        QTest::newRow("server's own refusal")
            << failureOf(ApiException::fromStatus(409, QJsonObject{{"error", "active_session"}, {"message", "Finish your session first."}}))
            << "Finish your session first." << "ApiException(active_session, Finish your session first.)";
        // 500 is not in the busy group, so its own message becomes the sentence.
        QTest::newRow("500 keeps its own sentence") << failureOf(ApiException::fromStatus(500, QJsonValue::Undefined))
                                                    << "Something went wrong on our end. Please try again."
                                                    << "ApiException(http_500, Something went wrong on our end. Please try again.)";
        // A message of only a space counts as no words, so the fallback is shown. The detail keeps
        // that space, which is why it shows two spaces after the comma.
        QTest::newRow("server refusal without words") << failureOf(ApiException(u"x"_s, u" "_s)) << fallback
                                                      << "ApiException(x,  )";
        QTest::newRow("decoding") << failureOf(DecodeError(u"\"sessions\" must be a list, got nothing"_s)) << unreadable
                                  << "DecodeError(\"sessions\" must be a list, got nothing)";
        // This failure's message is already meant for a candidate, so it is the sentence and the
        // detail stays empty.
        QTest::newRow("marketer failure is worded already")
            << failureOf(MarketerPortalException(u"Please log in as a marketer to view messages."_s))
            << "Please log in as a marketer to view messages." << "";
        QTest::newRow("store failure") << failureOf(PreferencesException(u"disk full"_s)) << fallback << "disk full";
        QTest::newRow("any other exception") << failureOf(std::runtime_error("bad_alloc somewhere")) << fallback
                                             << "bad_alloc somewhere";
        // An int thrown as an exception has no text at all, so the fallback is shown with an empty
        // detail.
        QTest::newRow("not an exception") << std::make_exception_ptr(42) << fallback << "";
    }
    // The first check maps the failure directly. The second publishes it as text with errorTextOf
    // and reads that text back. The round trip is only compared when the text starts with
    // "ApiException(" or "DecodeError(". Any other published text would be taken as plain words,
    // as the next test shows.
    void mapping()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, sentence);
        QFETCH(QString, detail);
        const FailureWords words = describeFailure(failure);
        QCOMPARE(words.sentence, sentence);
        QCOMPARE(words.detail, detail);
        // Published as text by the engine, the failure reads the same.
        const QString published = errorTextOf(failure, u"Something went wrong. Please try again."_s);
        if (published.startsWith(u"ApiException("_s) || published.startsWith(u"DecodeError("_s)) {
            QCOMPARE(describeFailureText(published), words);
        }
    }

    void textsThatAreWordsStay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("the engine's own sentence") << "No saved demo session to resume.";
        QTest::newRow("a text that only mentions an exception") << "ApiException is a word here.";
        QTest::newRow("empty") << "";
    }
    // Text not in the "Type(" form is returned as the sentence with an empty detail. This includes
    // text that merely begins with "ApiException " and the empty string.
    void textsThatAreWordsStay()
    {
        QFETCH(QString, text);
        QCOMPARE(describeFailureText(text), (FailureWords{text, QString()}));
    }
};

QTEST_MAIN(FailureWordsTest)
#include "tst_failure_words.moc"
