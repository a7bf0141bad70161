/*
 * Asks for a file through Qt's dialog and remembers its folder for the next call.
 */
#include "system/FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace tirilo {

std::string TQtFileChooser::OpenFile(const std::string& caption, const std::vector<std::string>& filters)
{
    QStringList list;
    for (const std::string& filter : filters)
        list << QString::fromStdString(filter);
    const QString folder = folder_.empty() ? QDir::homePath() : QString::fromStdString(folder_);
    // Qt expects the filters in one string, separated by double semicolons.
    const QString path = QFileDialog::getOpenFileName(parent_, QString::fromStdString(caption), folder,
                                                      list.join(";;"));
    // A cancelled dialog returns an empty path and leaves the remembered folder unchanged.
    if (path.isEmpty())
        return {};
    folder_ = QFileInfo(path).absolutePath().toStdString();
    return path.toStdString();
}

} // namespace tirilo
