/*
 * Appends the boxes to one list in call order; exception messages pass through ExceptionBoxText
 * first, notices stay as given.
 */
#include "support/RecordedDialogs.h"

#include "base/Errors.h"

namespace tirilo {

void TRecordedDialogs::ShowException(const std::string& message)
{
    boxes.push_back({Box::Exception, "Tirilo", ExceptionBoxText(message)});
}

void TRecordedDialogs::ShowNotice(const std::string& caption, const std::string& text)
{
    boxes.push_back({Box::Notice, caption, text});
}

} // namespace tirilo
