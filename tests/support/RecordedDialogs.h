#pragma once
// Message boxes recorded instead of shown.
#include "system/Dialogs.h"

#include <string>
#include <vector>

namespace tirilo {

class TRecordedDialogs : public IDialogs {
public:
    struct Box {
        enum Kind { Exception, Notice } kind;
        std::string caption;
        std::string text; // as the box would show it
    };
    std::vector<Box> boxes;
    void ShowException(const std::string& message) override;
    void ShowNotice(const std::string& caption, const std::string& text) override;
};

} // namespace tirilo
