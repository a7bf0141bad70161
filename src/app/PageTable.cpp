/*
 * Turns the rows of a page table into Qt widgets on a parent page. LayOutPage makes one widget per
 * row according to its kind, marks it with its kind and picture names as properties, and files it
 * by name in the TPageLayout. TPageScaler later reads those properties to place and draw the
 * widgets at another scale. Labels whose box depends on their text also get a TFitToText, which
 * refits them at each font change from the unscaled box and the label's scale property.
 */
#include "PageTable.h"

#include "base/Resources.h"
#include "controls/LumoMorphButton.h"
#include "controls/MyLabel.h"
#include "controls/Picture.h"
#include "media/Fonts.h"
#include "media/JpegDecoder.h"

#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>

namespace tirilo {

namespace {

// Keeps a label's box fitted to its text whenever its font changes (bold
// under the pointer is wider): a box that follows its text keeps its right or
// its left edge; a fixed box with centred text grows about its centre for as
// long as the text is wider, so that a bold title is never cut.
class TFitToText : public QObject {
public:
    // The label must already have its text, font and geometry: the box is noted here and fitted at
    // once. As a child of the label this object is deleted with it, and TPageScaler finds it by
    // its object name.
    TFitToText(QLabel* label, TTextBox box) : QObject(label), label_(label), box_(box), place_(label->geometry())
    {
        setObjectName(FitToTextName);
        Fit();
        label->installEventFilter(this);
    }

    // Returning false lets the label handle the event too. Only a font change refits the box; a
    // new text alone does not.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The label's font is already the new one here.
        if (event->type() == QEvent::FontChange)
            Fit();
        return false;
    }

private:
    void Fit()
    {
        const QFontMetrics metrics(label_->font());
        const int width = metrics.horizontalAdvance(label_->text());
        const QVariant scale = label_->property(ScaleProperty);
        // Scaled from the unscaled box each time, so rounding does not add up over repeated fits.
        // The text width needs no factor, because the label's font already has the scaled size.
        const QRect place = ScaledRect(place_, scale.isValid() ? scale.toDouble() : 1.0);
        switch (box_) {
        case TTextBox::RightEdge:
            // With x 100, width 80 and a text 50 wide, x becomes 130 and the right edge stays at
            // 180.
            label_->setGeometry(place.x() + place.width() - width, place.y(), width, metrics.height());
            break;
        case TTextBox::FollowText:
            label_->setGeometry(place.x(), place.y(), width, metrics.height());
            break;
        case TTextBox::Fixed: {
            // With x 100, width 80 and a text 90 wide, the box becomes 90 wide at x 95. A text of
            // 60 leaves it at 80, so the box shrinks back when bold ends.
            const int grown = std::max(place.width(), width);
            label_->setGeometry(place.x() - (grown - place.width()) / 2, place.y(), grown, place.height());
            break;
        }
        }
    }

    QLabel* label_;
    TTextBox box_;
    QRect place_; // the row's box
};

void StyleLabel(QLabel& label, const TPageElement& row)
{
    label.setFont(SongbookFont(row.FontHeight, row.Bold));
    label.setAlignment(Qt::Alignment(row.Align));
    // Otherwise QLabel guesses the format, and a text that looks like markup would be shown as
    // rich text.
    if (row.PlainText)
        label.setTextFormat(Qt::PlainText);
    label.setText(QString::fromStdString(row.Text));
    label.setMargin(0);
    label.setIndent(0);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, ToQColor(row.Color));
    palette.setColor(QPalette::Window, ToQColor(clPage));
    label.setPalette(palette);
    label.setAutoFillBackground(row.Opaque);
    label.setGeometry(row.Left, row.Top, row.Width, row.Height);
    // Comes last because TFitToText measures the finished label. A fixed box is watched only when
    // its text is centred both ways.
    if (row.Box != TTextBox::Fixed || row.Align == int(Qt::AlignCenter))
        new TFitToText(&label, row.Box);
}

QLabel* MakePicture(QWidget* parent, const TPageElement& row, const QImage& picture)
{
    auto* label = new QLabel(parent);
    label->setGeometry(row.Left, row.Top, row.Width, row.Height);
    // Without a picture the label still gets its row's box, ready for a pixmap set later.
    if (!picture.isNull())
        label->setPixmap(QPixmap::fromImage(picture));
    switch (row.Kind) {
    case TElementKind::StretchedPicture:
        label->setScaledContents(true);
        break;
    case TElementKind::CentredPicture:
        label->setAlignment(Qt::AlignCenter);
        break;
    default:
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    }
    return label;
}

TLumoMorphButton* MakeButton(QWidget* parent, const TPageElement& row, THoverTracker* hover,
                             const std::function<QImage(const std::string&)>& pictureOf)
{
    auto* button = new TLumoMorphButton(hover, parent);
    button->setGeometry(row.Left, row.Top, row.Width, row.Height);
    button->SetMorphColor1(row.Fill1);
    button->SetMorphColor2(row.Fill2);
    // Each button takes the size of its first picture; a second picture of
    // another size is fitted into it.
    button->SetStretchToFit(false);
    button->SetHint(row.Hint);
    // Screen readers name the button by its hint.
    button->setAccessibleName(QString::fromStdString(row.Hint));
    button->OnClick = row.Click;
    // The first picture is set before the second, since it gives the button its size. A name that
    // yields no image is skipped.
    for (const auto& [resource, first] : {std::pair{row.Picture, true}, std::pair{row.Picture2, false}}) {
        const QImage image = pictureOf(resource);
        if (image.isNull())
            continue;
        TPicture picture;
        picture.SetBitmap(image);
        first ? button->SetMorphPic1(picture) : button->SetMorphPic2(picture);
    }
    return button;
}

} // namespace

QRect ScaledRect(const QRect& place, double scale)
{
    if (scale == 1.0)
        return place;
    // The edges are rounded, not the width, so that touching boxes still touch. At 1.5, x 1 with
    // width 1 runs from 2 to 3 and its neighbour at x 2 starts at 3; a width rounded by itself
    // would be 2 and overlap it.
    const int left = static_cast<int>(std::lround(place.x() * scale));
    const int top = static_cast<int>(std::lround(place.y() * scale));
    const int right = static_cast<int>(std::lround((place.x() + place.width()) * scale));
    const int bottom = static_cast<int>(std::lround((place.y() + place.height()) * scale));
    return {left, top, right - left, bottom - top};
}

QImage PagePicture(const std::string& resource)
{
    // An own song's picture: its file's path, '#' and when it was written.
    if (resource.starts_with('/')) {
        // Only the part before '#' is opened, so "/a/b.jpg#17" reads "/a/b.jpg"; a name without
        // '#' is taken whole.
        QFile file(QString::fromStdString(resource.substr(0, resource.find('#'))));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A file that cannot be decoded gives a null image, just like one that cannot be opened,
        // so callers need only test isNull().
        try {
            return DecodeJpeg(file.readAll(), TJpegLayout::Rgb32);
        } catch (const std::exception&) {
            return {};
        }
    }
    if (resource.empty() || !HasResource(resource))
        return {};
    try {
        return DecodeJpeg(LoadResource(resource), TJpegLayout::Rgb32);
    } catch (const std::exception&) {
        return {};
    }
}

// Starts from the label's present font, so a scaled size is kept. Changing the weight sends a
// FontChange, through which TFitToText widens or narrows the box.
void SetLabelLook(QLabel& label, TColor color, bool bold)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    label.setPalette(palette);
    QFont font = label.font();
    font.setBold(bold);
    label.setFont(font);
}

QWidget* TPageLayout::Widget(const std::string& name) const
{
    return byName_.value(QString::fromStdString(name));
}

// Gives null for an unknown name and for a widget that is no QLabel. Hover labels are found here
// too, as TMyLabel is a QLabel.
QLabel* TPageLayout::Label(const std::string& name) const
{
    return qobject_cast<QLabel*>(Widget(name));
}

TMyLabel* TPageLayout::HoverLabel(const std::string& name) const
{
    return qobject_cast<TMyLabel*>(Widget(name));
}

TLumoMorphButton* TPageLayout::Button(const std::string& name) const
{
    return qobject_cast<TLumoMorphButton*>(Widget(name));
}

void TPageLayout::Add(const std::string& name, QWidget* widget)
{
    widget->setObjectName(QString::fromStdString(name));
    byName_.insert(QString::fromStdString(name), widget);
    order_.push_back(widget);
}

void LayOutPage(QWidget* parent, const TPageTable& table, THoverTracker* hover, TPageLayout& layout)
{
    MarkAccessiblePage(parent);
    // A picture shown twice on a page is decoded once.
    std::map<std::string, QImage> decoded;
    // Null images are kept as well, so a picture that fails is not tried again during this layout.
    auto pictureOf = [&decoded](const std::string& resource) {
        auto it = decoded.find(resource);
        if (it == decoded.end())
            it = decoded.emplace(resource, PagePicture(resource)).first;
        return it->second;
    };
    // Qt stacks later siblings above earlier ones, so the order of the rows decides what covers
    // what.
    for (const TPageElement& row : table) {
        QWidget* widget = nullptr;
        switch (row.Kind) {
        case TElementKind::Picture:
        case TElementKind::StretchedPicture:
        case TElementKind::CentredPicture:
            widget = MakePicture(parent, row, pictureOf(row.Picture));
            break;
        case TElementKind::MorphButton:
            widget = MakeButton(parent, row, hover, pictureOf);
            break;
        case TElementKind::HoverLabel: {
            auto* label = new TMyLabel(hover, parent);
            StyleLabel(*label, row);
            label->SetTag(row.Tag);
            label->setCursor(Qt::PointingHandCursor);
            label->OnMouseEnter = row.Enter;
            label->OnMouseLeave = row.Leave;
            label->OnClick = row.Click;
            // Blanks around the text stay on the screen but are left out of the name for screen
            // readers.
            label->setAccessibleName(QString::fromStdString(row.Text).trimmed());
            if (!row.List.empty()) {
                label->Accessible().Role = TAccessibleRole::ListItem;
                label->Accessible().List = QString::fromStdString(row.List);
            }
            widget = label;
            break;
        }
        case TElementKind::Text: {
            auto* label = new QLabel(parent);
            StyleLabel(*label, row);
            widget = label;
            break;
        }
        case TElementKind::Panel: {
            widget = new QWidget(parent);
            widget->setAutoFillBackground(true);
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, ToQColor(clPage));
            widget->setPalette(palette);
            widget->setGeometry(row.Left, row.Top, row.Width, row.Height);
            break;
        }
        // The row's Make has to return a widget made on parent, since the result is used untested.
        // The row's box replaces whatever geometry Make gave it.
        case TElementKind::Custom:
            widget = row.Make(parent);
            widget->setGeometry(row.Left, row.Top, row.Width, row.Height);
            break;
        }
        if (!row.Picture.empty())
            widget->setProperty(PictureProperty, QString::fromStdString(row.Picture));
        if (!row.Picture2.empty())
            widget->setProperty(Picture2Property, QString::fromStdString(row.Picture2));
        // This mark is how TPageScaler tells table elements from other widgets; without it the
        // element would keep its place and size when the page is scaled.
        widget->setProperty(KindProperty, static_cast<int>(row.Kind));
        // An explicit hide() keeps the element hidden when its page is shown, until it is shown
        // itself.
        if (row.Hidden)
            widget->hide();
        layout.Add(row.Name, widget);
    }
}

} // namespace tirilo
