#pragma once
// Lays out a page (or a panel of a page) from a table: one row per element
// with its kind, place, size, pictures, hint or caption and handler. Rows are
// made in table order, so a later row lies in front of an earlier one.
#include "controls/Color.h"
#include "controls/NotifyEvent.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace tirilo {

class THoverTracker;
class TLumoMorphButton;
class TMyLabel;

enum class TElementKind {
    Picture,          // a picture at its own size from the element's top left corner
    StretchedPicture, // a picture scaled to the element's size
    CentredPicture,   // a picture centred in the element, not scaled
    MorphButton,      // Picture at rest, Picture2 under the pointer; takes the size of Picture
    HoverLabel,       // a TMyLabel showing Text, with Tag, Enter, Leave and Click
    Text,             // a plain label showing Text
    Panel,            // a panel in the page colour
    Custom,           // a control made by Make, placed at the element's box
};

// How a label's text sits in its box.
enum class TTextBox {
    Fixed,      // the box of the row; the text aligned by Align inside it
    RightEdge,  // the box follows the text and keeps its right edge at Left + Width
    FollowText, // the box follows the text from its left edge
};

struct TPageElement {
    std::string Name{};
    TElementKind Kind{};
    int Left = 0; // pixels from the page's (or panel's) top left corner
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::string Picture{};  // resource name
    std::string Picture2{}; // resource name of a button's second picture
    std::string Hint{};     // a button's tool tip
    TNotifyEvent Click{};   // buttons and hover labels

    // Labels only.
    std::string Text{}; // UTF-8
    int Tag = 0;
    int FontHeight = -11; // "MS Sans Serif"; negative: character height in pixels
    bool Bold = false;
    TColor Color = clText;
    TTextBox Box = TTextBox::Fixed;
    int Align = 0x0001 | 0x0020; // Qt::Alignment; left and top by default
    bool Opaque = false;         // filled with the page colour, else the page shows through
    bool PlainText = true;       // shown as it stands, never as markup
    TNotifyEvent Enter{};        // hover labels: the pointer came onto the label
    TNotifyEvent Leave{};        //               and left it
    std::string List{};          // hover labels: to a screen reader an item of this list

    // Buttons only: fill colours, never seen while both pictures are present.
    TColor Fill1 = clWhite;
    TColor Fill2 = clWhite;

    bool Hidden = false; // hidden at first
    std::function<QWidget*(QWidget* parent)> Make{}; // Custom only
};

using TPageTable = std::vector<TPageElement>;

// The elements made from a table, by name.
class TPageLayout {
public:
    QWidget* Widget(const std::string& name) const;
    QLabel* Label(const std::string& name) const;
    TMyLabel* HoverLabel(const std::string& name) const;
    TLumoMorphButton* Button(const std::string& name) const;
    // In table order.
    const std::vector<QWidget*>& Widgets() const { return order_; }

    void Add(const std::string& name, QWidget* widget);

private:
    QHash<QString, QWidget*> byName_;
    std::vector<QWidget*> order_;
};

// Makes the rows of `table` as children of `parent`, in table order, and
// adds them to `layout`. `hover` (may be null) tells buttons and hover
// labels when the pointer enters and leaves them. A picture resource that
// is missing or broken leaves its element empty: a page without one of its
// pictures still works.
void LayOutPage(QWidget* parent, const TPageTable& table, THoverTracker* hover, TPageLayout& layout);

// The decoded picture of a resource, or a null image when it is missing or
// cannot be decoded.
QImage PagePicture(const std::string& resource);

// A place on the page multiplied by `scale`, its edges rounded, so that
// elements that touch at the factor 1 still touch.
QRect ScaledRect(const QRect& place, double scale);

// Dynamic properties LayOutPage leaves on the elements for the page scaler:
// the resource names of a picture or a button's two pictures, the element
// kind of a picture (TElementKind as int), and on a label the scale its box
// follows (double, 1 when not set).
inline constexpr const char* PictureProperty = "tiriloPicture";
inline constexpr const char* Picture2Property = "tiriloPicture2";
inline constexpr const char* KindProperty = "tiriloKind";
inline constexpr const char* ScaleProperty = "tiriloScale";
// The object name of the helper that fits a label's box to its text.
inline constexpr const char* FitToTextName = "tiriloFitToText";

// Sets a label's text colour and weight (the hover look and the rest look).
void SetLabelLook(QLabel& label, TColor color, bool bold);

} // namespace tirilo
