// Fuzz target: the review reply. The envelope is decoded as every practice reply; the review screen then
// reads each item of "to_review_list" and the two counters with the text and number helpers below,
// which must take any JSON value.
#include "FuzzInput.h"

#include "models/Decode.h"
#include "models/practice/PracticeResponse.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Qt::StringLiterals;
    QJsonObject reply;
    if (!tuvek::fuzz::jsonObject(data, size, &reply))
        return 0;
    try {
        const tuvek::PracticeResponse response = tuvek::PracticeResponse::fromJson(reply);
        if (!response.review)
            return 0;
        const QJsonObject &review = *response.review;
        (void)tuvek::decode::numberTruncated(review.value("total_incorrect"_L1));
        (void)tuvek::decode::numberTruncated(review.value("total_unanswered"_L1));
        for (const QJsonValue &v : review.value("to_review_list"_L1).toArray()) {
            const QJsonObject item = v.toObject();
            for (const auto key : {"subject"_L1, "question_text"_L1, "user_answer"_L1, "correct_answer"_L1,
                                   "explanation"_L1, "status"_L1})
                (void)tuvek::decode::textOf(item.value(key));
        }
    } catch (const tuvek::DecodeError &) {
        // a refused shape is the expected outcome for most inputs
    }
    return 0;
}
