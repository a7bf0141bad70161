/*
 * Looks up compiled-in resources by upper-cased name and reads them whole.
 */
#include "base/Resources.h"

#include "base/Errors.h"

#include <QFile>

namespace tirilo {

namespace {
QString ResourcePath(const std::string& name)
{
    return QStringLiteral(":/") + QString::fromStdString(name).toUpper();
}
} // namespace

bool HasResource(const std::string& name)
{
    // An empty name would give the path ":/", the resource root itself, which exists, so it is
    // ruled out first.
    return !name.empty() && QFile::exists(ResourcePath(name));
}

QByteArray LoadResource(const std::string& name)
{
    QFile file(ResourcePath(name));
    if (name.empty() || !file.open(QIODevice::ReadOnly))
        throw EResNotFound("Ressource " + name + " nicht gefunden");
    return file.readAll();
}

} // namespace tirilo
