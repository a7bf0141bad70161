/*
 * Answers a screen reader's questions about the songbook's widgets. Qt calls Factory for a widget,
 * which picks an interface by what the widget is or how it was marked: a control, a page or a
 * changing text. A control's interface keeps no copy of its state but reads the control's traits
 * at each question. List items are children of the page in Qt, yet the page puts a list without a
 * widget between them, and the items name that list as their parent, so both directions must
 * agree. Marks have to be set before Qt first builds the interface.
 */
#include "Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tirilo {

namespace {

// The marks are dynamic properties on the widget; an unset one reads as false in Factory.
constexpr const char* AccessiblePageProperty = "tiriloAccessiblePage";
constexpr const char* AccessibleTextProperty = "tiriloAccessibleText";

// A cast across to an interface that is no QObject, hence dynamic_cast; it gives null for a null
// object or any widget that is not such a control.
IAccessibleControl* ControlOf(QObject* object)
{
    return dynamic_cast<IAccessibleControl*>(object);
}

// Empty means "in no list". A list item whose List has no name also gives that, and so stays an
// ordinary child of its page.
QString ListOf(QWidget* widget)
{
    IAccessibleControl* control = ControlOf(widget);
    return control && control->Accessible().Role == TAccessibleRole::ListItem ? control->Accessible().List
                                                                                 : QString();
}

class TPageAccessible;

// A list of items that lie on one page: made for the reader only, it has no
// widget of its own.
class TListAccessible : public QAccessibleInterface {
public:
    TListAccessible(QWidget* page, QString name) : page_(page), name_(std::move(name)) {}

    // The QPointer turns null when the page is destroyed, which makes the list invalid and empty
    // instead of leaving it a dangling page.
    bool isValid() const override { return page_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return page_ ? page_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(page_); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> items = Items();
        return index >= 0 && index < static_cast<int>(items.size())
            ? QAccessible::queryAccessibleInterface(items[static_cast<size_t>(index)])
            : nullptr;
    }
    int childCount() const override { return static_cast<int>(Items().size()); }
    // Compares the widgets behind the interfaces, in the same order that child() counts in.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QWidget*> items = Items();
        for (size_t i = 0; i < items.size(); ++i)
            if (child && child->object() == items[i])
                return static_cast<int>(i);
        return -1;
    }
    // Takes screen coordinates, as rect() returns them; hidden items are passed over even where
    // their area would match.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (QWidget* item : Items())
            if (item->isVisible() && QRect(item->mapToGlobal(QPoint(0, 0)), item->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(item);
        return nullptr;
    }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? name_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        // Starts empty and grows to enclose each visible item; with none visible it stays empty.
        QRect all;
        for (QWidget* item : Items())
            if (item->isVisible())
                all |= QRect(item->mapToGlobal(QPoint(0, 0)), item->size());
        return all;
    }
    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        bool shown = false;
        for (QWidget* item : Items())
            shown = shown || item->isVisible();
        // The list has no visibility of its own: one visible item is enough to show it.
        state.invisible = !shown;
        state.readOnly = true;
        return state;
    }

    // Collected anew at each call, so items added, removed or moved to another list need no notice
    // here. Only direct children of the page count, as in TPageAccessible::Children.
    std::vector<QWidget*> Items() const
    {
        std::vector<QWidget*> items;
        if (page_)
            for (QWidget* child : page_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (ListOf(child) == name_)
                    items.push_back(child);
        return items;
    }

private:
    QPointer<QWidget> page_;
    QString name_;
};

// A page or panel: its children as Qt has them, but the items of a list
// gathered into the list, where the first of them lies.
class TPageAccessible : public QAccessibleWidget {
public:
    explicit TPageAccessible(QWidget* page) : QAccessibleWidget(page, QAccessible::Pane) {}
    ~TPageAccessible() override
    {
        // The lists have no object whose end would make Qt drop them, so the page that registered
        // them deletes them.
        for (QAccessible::Id id : std::as_const(lists_))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Makes the list on first request and keeps its id, so later calls return the same interface.
    // indexOfChild compares pointers and relies on this. Asking is const in Qt's interface, which
    // is why lists_ is mutable.
    QAccessibleInterface* List(const QString& name) const
    {
        auto at = lists_.find(name);
        if (at == lists_.end())
            at = lists_.insert(name, QAccessible::registerAccessibleInterface(new TListAccessible(widget(), name)));
        return QAccessible::accessibleInterface(*at);
    }

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QAccessibleInterface*> children = Children();
        return index >= 0 && index < static_cast<int>(children.size()) ? children[static_cast<size_t>(index)]
                                                                        : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QAccessibleInterface*> children = Children();
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i] == child)
                return static_cast<int>(i);
        return -1;
    }

private:
    // A list takes the place of its first item and later items of it are skipped: a label, a
    // "Lieder" item, a button and another "Lieder" item give label, list, button. childCount,
    // child and indexOfChild all go through here, so their numbering agrees.
    std::vector<QAccessibleInterface*> Children() const
    {
        std::vector<QAccessibleInterface*> children;
        std::vector<QString> listed;
        for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A dialog or other window may be a child in Qt, but it is not part of what lies on
            // the page.
            if (child->isWindow())
                continue;
            const QString list = ListOf(child);
            if (!list.isEmpty()) {
                if (std::find(listed.begin(), listed.end(), list) == listed.end()) {
                    listed.push_back(list);
                    children.push_back(List(list));
                }
                continue;
            }
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(child))
                children.push_back(iface);
        }
        return children;
    }

    mutable QHash<QString, QAccessible::Id> lists_;
};

// Speaks for one control by way of its traits. It also implements the value interface, though only
// spin buttons hand that out. Factory makes it solely for widgets that are an IAccessibleControl,
// which Traits() depends on, since it uses the result of ControlOf unchecked.
class TControlAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TControlAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    TAccessibleTraits& Traits() const { return ControlOf(widget())->Accessible(); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the second base class must happen before the pointer becomes void*, as that
        // base lies at a different address within the object.
        if (type == QAccessible::ValueInterface && Traits().Role == TAccessibleRole::SpinButton)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::Role role() const override
    {
        switch (Traits().Role) {
        case TAccessibleRole::Button: return QAccessible::Button;
        case TAccessibleRole::Link: return QAccessible::Link;
        case TAccessibleRole::ListItem: return QAccessible::ListItem;
        case TAccessibleRole::CheckBox: return QAccessible::CheckBox;
        case TAccessibleRole::SpinButton: return QAccessible::SpinBox;
        }
        return QAccessible::Button;
    }

    // The counterpart of TPageAccessible::Children: an item reports the very list that its page
    // shows. On a parent that is not a marked page there is no such list, and the item keeps its
    // ordinary parent.
    QAccessibleInterface* parent() const override
    {
        const QString list = ListOf(widget());
        if (!list.isEmpty() && widget()->parentWidget())
            if (auto* page = dynamic_cast<TPageAccessible*>(
                    QAccessible::queryAccessibleInterface(widget()->parentWidget())))
                return page->List(list);
        return QAccessibleWidget::parent();
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // A name set explicitly on the widget wins; otherwise the control's own "text" property
        // serves, which is empty if it has none.
        if (t == QAccessible::Name && text.isEmpty())
            text = widget()->property("text").toString();
        // Applies to whichever control has a Value function, and gives the number as text, such as
        // "12".
        if (t == QAccessible::Value && Traits().Value)
            text = QString::number(Traits().Value());
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (Traits().Role == TAccessibleRole::CheckBox) {
            state.checkable = true;
            // A check box without a Checked function counts as not checked; calling an empty
            // std::function would throw.
            state.checked = Traits().Checked && Traits().Checked();
        }
        if (Traits().Role == TAccessibleRole::ListItem)
            state.selectable = true;
        return state;
    }

    QStringList actionNames() const override
    {
        switch (Traits().Role) {
        case TAccessibleRole::CheckBox: return {toggleAction()};
        case TAccessibleRole::SpinButton: return {increaseAction(), decreaseAction()};
        default: return {pressAction()};
        }
    }

    // Press and toggle both end in the control's click, whatever its role. Increase and decrease
    // need a Step function and are ignored without one.
    void doAction(const QString& name) override
    {
        if (name == pressAction() || name == toggleAction())
            ControlOf(widget())->Press();
        else if ((name == increaseAction() || name == decreaseAction()) && Traits().Step)
            Traits().Step(name == increaseAction() ? 1 : -1);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The spin button's value.
    QVariant currentValue() const override { return Traits().Value ? Traits().Value() : 0; }
    void setCurrentValue(const QVariant& value) override
    {
        if (!Traits().Value || !Traits().Step)
            return;
        // Out-of-range wishes go to the nearest end: with a range of 0 to 10, a value of 3 and a
        // wish for 15, it takes seven steps up to 10. std::clamp requires that Minimum does not
        // exceed Maximum.
        const int wanted = std::clamp(value.toInt(), Traits().Minimum, Traits().Maximum);
        // One step at a time: each step is what the reader's keys ask for.
        for (int guard = Traits().Maximum - Traits().Minimum; guard >= 0 && Traits().Value() != wanted; --guard)
            Traits().Step(wanted > Traits().Value() ? 1 : -1);
    }
    QVariant maximumValue() const override { return Traits().Maximum; }
    QVariant minimumValue() const override { return Traits().Minimum; }
    QVariant minimumStepSize() const override { return 1; }
};

// Null tells Qt that this factory has nothing for the object, so that it looks further. Controls
// are tested first, so a control stays one even if it also bears a mark.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (ControlOf(object))
        return new TControlAccessible(widget);
    // The pages and panels the songbook lays out, by the mark their layout
    // leaves; asked for by their exact class, so that a widget derived from
    // a plain one keeps its own.
    if (className == QLatin1String("QWidget") && object->property(AccessiblePageProperty).toBool())
        return new TPageAccessible(widget);
    if (object->property(AccessibleTextProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    return nullptr;
}

} // namespace

void InstallAccessibleControls()
{
    // The static's initialiser runs once however many controls call this; the comma supplies a
    // value because installFactory returns none.
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
}

void MarkAccessiblePage(QWidget* page)
{
    InstallAccessibleControls();
    page->setProperty(AccessiblePageProperty, true);
}

void MarkAccessibleText(QWidget* widget)
{
    InstallAccessibleControls();
    widget->setProperty(AccessibleTextProperty, true);
}

// Call it after the change, since a spin button's new value is read here. Other roles send
// nothing, nor does anything happen while no reader is active.
void AccessibleStateChanged(QWidget* control)
{
    IAccessibleControl* accessible = ControlOf(control);
    if (!QAccessible::isActive() || !accessible)
        return;
    const TAccessibleTraits& traits = accessible->Accessible();
    if (traits.Role == TAccessibleRole::CheckBox) {
        QAccessible::State changed;
        // Names the state that changed, not its new setting: it is true for switching off too, and
        // the reader gets the setting from state().
        changed.checked = true;
        QAccessibleStateChangeEvent event(control, changed);
        QAccessible::updateAccessibility(&event);
    } else if (traits.Role == TAccessibleRole::SpinButton && traits.Value) {
        QAccessibleValueChangeEvent event(control, traits.Value());
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace tirilo
