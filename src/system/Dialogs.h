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
    // A question with a warning icon and two buttons, `yes` first: true
    // when `yes` was chosen. Boxes that cannot ask answer no, which changes
    // nothing.
    virtual bool Ask(const std::string& caption, const std::string& text, const std::string& yes,
                     const std::string& no)
    {
        (void)caption, (void)text, (void)yes, (void)no;
        return false;
    }
};

// Qt message boxes.
class TQtDialogs : public IDialogs {
public:
    void ShowException(const std::string& message) override;
    void ShowNotice(const std::string& caption, const std::string& text) override;
    bool Ask(const std::string& caption, const std::string& text, const std::string& yes,
             const std::string& no) override;
};

} // namespace tirilo
