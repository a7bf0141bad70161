#pragma once
// Where the printed matter comes from: the index, the engravings, the
// MusicXML and the print pictures, by name.
#include <QByteArray>
#include <QString>

namespace tirilo {

class IPrintSource {
public:
    virtual ~IPrintSource() = default;
    // The bytes of the named item; EResNotFound "Ressource %s nicht gefunden" when there is none.
    virtual QByteArray Load(const QString& name) const = 0;
};

// The items compiled into the program under ":/engraved/" (resources/engraved).
class TResourcePrintSource : public IPrintSource {
public:
    QByteArray Load(const QString& name) const override;
};

// The index's name among the items.
inline constexpr const char* SheetIndexName = "sheets.json";

} // namespace tirilo
