/*
 * Reads printed matter from the program's Qt resources and turns an empty, slashed or unopenable
 * name into EResNotFound.
 */
#include "PrintSource.h"

#include "base/Errors.h"

#include <QFile>

namespace tirilo {

QByteArray TResourcePrintSource::Load(const QString& name) const
{
    QFile file(QStringLiteral(":/engraved/") + name);
    if (name.isEmpty() || name.contains('/') || !file.open(QIODevice::ReadOnly))
        throw EResNotFound(("Ressource " + name + " nicht gefunden").toStdString());
    return file.readAll();
}

} // namespace tirilo
