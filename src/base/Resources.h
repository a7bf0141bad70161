#pragma once
// The program's own resources (pictures, melodies, font), compiled in with
// Qt's resource system. Each is stored flat under its name in capitals
// (resources/compiled/1BILD is ":/1BILD"), so a lookup ignores case.
#include <QByteArray>
#include <string>

namespace tirilo {

// The bytes of the named resource; EResNotFound "Ressource %s nicht gefunden"
// (the name as asked for) when there is none.
QByteArray LoadResource(const std::string& name);

// Whether a resource of that name exists.
bool HasResource(const std::string& name);

} // namespace tirilo
