#pragma once
// Message boxes recorded instead of shown, for a run without a window to
// report from.
#include "system/Dialogs.h"

#include <string>
#include <vector>

namespace tirilo {

class TRecordedDialogs : public IDialogs {
public:
    struct Box {
        enum Kind { Exception, Notice, Question } kind;
        std::string caption;
        std::string text; // as the box would show it
    };
    std::vector<Box> boxes;
    void ShowException(const std::string& message) override;
    void ShowNotice(const std::string& caption, const std::string& text) override;
    // Recorded as "<text>\n[<yes>] [<no>]"; answered with `answer`.
    bool Ask(const std::string& caption, const std::string& text, const std::string& yes,
             const std::string& no) override;
    bool answer = false;
};

} // namespace tirilo
