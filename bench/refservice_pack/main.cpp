// Prints how long generating, encoding and decoding synthetic packs of several sizes takes.
#include "Bank.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <cstdio>

// The timer starts once per size, and each phase is the difference of cumulative readings. For
// example, the encode time is `encoded − generated`.
int main()
{
    for (int size : {100, 1000, 10000, 50000}) {
        QElapsedTimer t;
        t.start();
        const QJsonObject pack = tuvek::refservice::syntheticPack(size, 1);
        const qint64 generated = t.nsecsElapsed();
        const QByteArray json = QJsonDocument(pack).toJson(QJsonDocument::Compact);
        const qint64 encoded = t.nsecsElapsed();
        const QJsonDocument back = QJsonDocument::fromJson(json);
        const qint64 decoded = t.nsecsElapsed();
        // "(decode failed)" is appended only when parsing the JSON back does not yield an object.
        std::printf("[Bench] pack of %6d questions: %8lld bytes, generate %7.2f ms, encode %7.2f ms, decode %7.2f ms%s\n",
                    size, static_cast<long long>(json.size()), generated / 1e6, (encoded - generated) / 1e6,
                    (decoded - encoded) / 1e6, back.isObject() ? "" : " (decode failed)");
    }
    return 0;
}
