/*
 * Builds a link's spoken name purely from object names: a known suffix is cut off, the label
 * called stem plus "Name" is looked up in the same layout, and its trimmed text becomes the
 * accessible name.
 */
#include "AccessibleNames.h"

#include "app/PageTable.h"
#include "controls/MyLabel.h"

#include <QLabel>

namespace tirilo {

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    // The length test comes first because the unsigned subtraction would wrap for a name shorter
    // than the suffix.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

void NameSettingLinks(const TPageLayout& layout)
{
    for (QWidget* widget : layout.Widgets()) {
        auto* link = qobject_cast<TMyLabel*>(widget);
        if (!link)
            continue;
        const std::string name = link->objectName().toStdString();
        std::string base = name, word;
        for (const auto& [suffix, said] : {std::pair{"Minus", LessWord}, std::pair{"Plus", MoreWord}})
            if (EndsWith(name, suffix)) {
                base = name.substr(0, name.size() - std::string(suffix).size());
                word = said;
            }
        // A link with neither suffix keeps its whole name as the stem. Without a setting label, or
        // with a blank one, its accessible name stays untouched.
        const QLabel* setting = layout.Label(base + "Name");
        if (!setting || setting->text().trimmed().isEmpty())
            continue;
        QString spoken = setting->text().trimmed();
        if (!word.empty())
            spoken += ' ' + QString::fromUtf8(word.c_str());
        link->setAccessibleName(spoken);
    }
}

} // namespace tirilo
