#include "system/LinkOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace tirilo {

void TQtLinkOpener::Open(const std::string& address)
{
    // The result is not examined: without a browser or mail program the
    // desktop reports what it reports, and the songbook goes on.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

} // namespace tirilo
