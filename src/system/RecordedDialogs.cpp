/*
 * Each call appends one entry to `boxes` and returns at once, so the list keeps the order of the
 * calls and nothing waits for a user.
 */
#include "system/RecordedDialogs.h"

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

bool TRecordedDialogs::Ask(const std::string& caption, const std::string& text, const std::string& yes,
                           const std::string& no)
{
    boxes.push_back({Box::Question, caption, text + "\n[" + yes + "] [" + no + "]"});
    // Stays false, the "no" button, until the owner sets `answer` before the question comes.
    return answer;
}

} // namespace tirilo
