#pragma once
// Message boxes of the songbook: the standard exception box and the
// owner-less notices. Texts are UTF-8.
#include <string>

namespace tirilo {

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // The standard exception box: the application's title as caption, an
    // error icon, the message with ExceptionBoxText's full stop. Returns when
    // the user has closed it (events go on being handled meanwhile).
    virtual void ShowException(const std::string& message) = 0;
    // A box without owner window, information icon and a single OK button.
    virtual void ShowNotice(const std::string& caption, const std::string& text) = 0;
};

// Qt message boxes.
class TQtDialogs : public IDialogs {
public:
    void ShowException(const std::string& message) override;
    void ShowNotice(const std::string& caption, const std::string& text) override;
};

} // namespace tirilo
