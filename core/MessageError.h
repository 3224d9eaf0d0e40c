#pragma once

#include <QString>

#include <stdexcept>

namespace tuvek {

// Base of the app's errors that carry one text: `message()` gives back the text the error was made with.
class MessageError : public std::runtime_error
{
public:
    explicit MessageError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace tuvek
