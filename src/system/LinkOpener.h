#pragma once
// Opens a web page or a mail link in the user's own program for it (the
// browser, the mail program). Whether that worked is not reported: a link
// that cannot be opened shows nothing of ours.
#include <string>

namespace tirilo {

class ILinkOpener {
public:
    virtual ~ILinkOpener() = default;
    // `address`: a URL such as "https://..." or "mailto:...".
    virtual void Open(const std::string& address) = 0;
};

// The desktop's URL handlers through Qt.
class TQtLinkOpener : public ILinkOpener {
public:
    void Open(const std::string& address) override;
};

} // namespace tirilo
