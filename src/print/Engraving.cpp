#include "Engraving.h"

#include "base/Errors.h"
#include "media/Fonts.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <vector>

namespace tirilo {

namespace {

[[noreturn]] void Damaged()
{
    throw Exception("Notensatz beschädigt");
}

// "translate(1.5, -2)" -> its offset; other transforms are not LilyPond's for text.
QPointF Translation(QStringView transform)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*translate\(\s*([-0-9.eE+]+)[\s,]+([-0-9.eE+]+)\s*\)\s*$)"));
    // A QString subject, matched the same way on Qt 6.4 and on 6.8, where
    // match(QStringView) is deprecated for matchView (not in 6.4).
    const QRegularExpressionMatch m = re.match(transform.toString());
    return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF();
}

std::vector<TEngravedText> ReadTexts(const QByteArray& svg)
{
    std::vector<TEngravedText> texts;
    // Holds the summed offset of each open element, with (0, 0) at the bottom: x = 2 inside
    // translate(10, 5) and translate(1.5, -2) ends up at 13.5.
    std::vector<QPointF> offsets{QPointF()};
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"text") {
                TEngravedText t;
                t.Baseline = offsets.back() + QPointF(a.value("x").toDouble(), a.value("y").toDouble());
                t.Size = a.value("font-size").toDouble();
                t.Bold = a.value("font-weight") == u"bold";
                t.Text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                if (t.Size <= 0)
                    Damaged();
                if (!t.Text.isEmpty())
                    texts.push_back(t);
                // readElementText has already consumed the end tag, so there is nothing to push or
                // pop.
                continue;
            }
            offsets.push_back(offsets.back() + Translation(a.value("transform")));
        } else if (xml.isEndElement()) {
            if (offsets.size() > 1)
                offsets.pop_back();
        }
    }
    if (xml.hasError())
        Damaged();
    return texts;
}

} // namespace

QFont PrintFont(int pixels, bool bold)
{
    QFont font = SongbookFont(-pixels, bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

TEngraving::TEngraving(const QByteArray& svg)
{
    texts_ = ReadTexts(svg);
    // The lazy match stops at the first closing tag, and [ >] keeps longer names such as textPath
    // from matching.
    static const QRegularExpression text(QStringLiteral("<text[ >].*?</text>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QByteArray shapes = QString::fromUtf8(svg).remove(text).toUtf8();
    shapes_ = std::make_unique<QSvgRenderer>(shapes);
    if (!shapes_->isValid() || shapes_->viewBoxF().width() <= 0 || shapes_->viewBoxF().height() <= 0)
        Damaged();
}

TEngraving::~TEngraving() = default;

QRectF TEngraving::ViewBox() const
{
    return shapes_->viewBoxF();
}

void TEngraving::Paint(QPainter& painter, const QRectF& target) const
{
    shapes_->render(&painter, target);
    const QRectF box = ViewBox();
    // One scale serves both directions because target keeps the box's proportions: a box 100 wide
    // on 400 pixels gives 4, so size 3 becomes 12 pixels.
    const double scale = target.width() / box.width();
    painter.save();
    for (const TEngravedText& t : texts_) {
        painter.setFont(PrintFont(qRound(t.Size * scale), t.Bold));
        painter.drawText(target.topLeft() + (t.Baseline - box.topLeft()) * scale, t.Text);
    }
    painter.restore();
}

} // namespace tirilo
