/*
 * Places aligned children inside their parent and settles inherited colours and focus. A new
 * geometry goes through setBoundsNow, which also runs AlignControls on the control itself;
 * AlignControls calls setBoundsNow on the aligned children, so a change travels down the tree.
 * realignParent starts the same pass one level up.
 */
#include "components/base/control.h"

namespace {

TControlBase* asControl(QObject* object)
{
    return dynamic_cast<TControlBase*>(object);
}

} // namespace

TColor TControlBase::Color() const
{
    // Climbs while ParentColor holds; where the parent is no TControlBase, m_color is used, which
    // is clBlack until a colour is stored.
    if (m_parentColor) {
        if (auto* parent = asControl(widget()->parentWidget()))
            return parent->Color();
    }
    return m_color;
}

bool TControlBase::storeColor(TColor color)
{
    // While the parent's colour is inherited, storing even an equal m_color counts as a change,
    // because it ends the inheritance.
    if (!m_parentColor && m_color == color)
        return false;
    m_color = color;
    m_parentColor = false;
    return true;
}

void TControlBase::setBoundsNow(const QRect& bounds)
{
    QWidget* self = widget();
    // Compared before setGeometry, which makes the two sizes equal.
    const bool resized = self->size() != bounds.size();
    self->setGeometry(bounds);
    // A hidden widget gets its resize event only when shown; lay out now regardless.
    if (resized || !self->isVisible())
        AlignControls();
}

void TControlBase::realignParent()
{
    if (auto* parent = asControl(widget()->parentWidget()))
        parent->AlignControls();
}

void TControlBase::giveFocusBackToWindow()
{
    QWidget* self = widget();
    QWidget* window = self->window();
    if (window == self)
        return;
    QWidget* focused = window->focusWidget();
    if (focused && (focused == self || self->isAncestorOf(focused)))
        window->setFocus(Qt::OtherFocusReason);
}

void TControlBase::AlignControls()
{
    QRect area = ClientRect();
    const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight,
                            TAlign::alClient};
    // The passes cut strips off area in turn, so top and bottom children span the full width and
    // left and right ones get the height that remains.
    for (TAlign pass : order) {
        for (QObject* object : widget()->children()) {
            TControlBase* child = asControl(object);
            if (!child || child->Align() != pass || child->widget()->isHidden())
                continue;
            const QSize size = child->widget()->size();
            QRect bounds;
            switch (pass) {
            case TAlign::alTop:
                bounds = QRect(area.left(), area.top(), area.width(), size.height());
                area.setTop(area.top() + size.height());
                break;
            case TAlign::alBottom:
                // QRect's bottom() is its last row, hence the + 1: in rows 0 to 99 a child 10 high
                // starts at 90 and leaves 0 to 89.
                bounds = QRect(area.left(), area.bottom() + 1 - size.height(), area.width(),
                               size.height());
                area.setBottom(area.bottom() - size.height());
                break;
            case TAlign::alLeft:
                bounds = QRect(area.left(), area.top(), size.width(), area.height());
                area.setLeft(area.left() + size.width());
                break;
            case TAlign::alRight:
                bounds = QRect(area.right() + 1 - size.width(), area.top(), size.width(),
                               area.height());
                area.setRight(area.right() - size.width());
                break;
            case TAlign::alClient:
                bounds = area;
                break;
            case TAlign::alNone:
                break;
            }
            // Children larger than the space left drive its size negative; zero is used then.
            child->setBoundsNow(QRect(bounds.topLeft(), bounds.size().expandedTo(QSize(0, 0))));
        }
    }
}
