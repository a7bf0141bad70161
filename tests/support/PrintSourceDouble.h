#pragma once
// The songbook's printed matter with items taken away or replaced, for the
// tests of what a missing picture or a damaged engraving does. Header only:
// whoever includes it links tirilo_print.
#include "base/Errors.h"
#include "print/PrintSource.h"

#include <map>
#include <set>

namespace tirilo {

class TPrintSourceDouble : public IPrintSource {
public:
    std::set<QString> Missing;             // names that are not there
    std::map<QString, QByteArray> Replaced; // names with other bytes

    QByteArray Load(const QString& name) const override
    {
        if (Missing.count(name))
            throw EResNotFound(("Ressource " + name + " nicht gefunden").toStdString());
        const auto it = Replaced.find(name);
        return it != Replaced.end() ? it->second : real_.Load(name);
    }

private:
    TResourcePrintSource real_;
};

} // namespace tirilo
