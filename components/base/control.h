#pragma once
// Geometry, alignment and colour shared by every visual component, in the way the window's
// design expects them: setting a size or position lays the parent out again at once (not when
// Qt gets round to a resize event), and aligned children are placed in creation order.

#include "components/base/color.h"

#include <QRect>
#include <QResizeEvent>
#include <QWidget>

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The non-template part, reachable from a child through its QWidget parent.
class TControlBase {
public:
    virtual ~TControlBase() = default;

    TAlign Align() const { return m_align; }
    bool ParentColor() const { return m_parentColor; }
    // The own colour, or the parent's while ParentColor holds.
    TColor Color() const;

    // Lays out the aligned, visible children inside ClientRect(), recursively.
    void AlignControls();
    virtual QRect ClientRect() const { return widget()->rect(); }

    virtual QWidget* widget() = 0;
    virtual const QWidget* widget() const = 0;

protected:
    void storeAlign(TAlign align) { m_align = align; }
    // Returns false when the colour is the one held already (nothing to do).
    bool storeColor(TColor color);
    // Moves and sizes the control, then lays out its own children at once.
    void setBoundsNow(const QRect& bounds);
    void realignParent();
    // Hiding a control that holds the focus (itself or a child) gives the focus to its window
    // itself, which decides where it goes; Qt alone would pass it on to the next tab stop.
    void giveFocusBackToWindow();

private:
    TAlign m_align = TAlign::alNone;
    TColor m_color = clBlack;
    bool m_parentColor = true;
};

template <class QtBase>
class TControl : public QtBase, public TControlBase {
public:
    using QtBase::QtBase;

    void SetAlign(TAlign align)
    {
        if (align == Align())
            return;
        storeAlign(align);
        realignParent();
    }

    int Left() const { return this->x(); }
    int Top() const { return this->y(); }
    int Width() const { return this->width(); }
    int Height() const { return this->height(); }
    void SetLeft(int left) { setBounds(QRect(left, Top(), Width(), Height())); }
    void SetTop(int top) { setBounds(QRect(Left(), top, Width(), Height())); }
    void SetWidth(int width) { setBounds(QRect(Left(), Top(), width, Height())); }
    void SetHeight(int height) { setBounds(QRect(Left(), Top(), Width(), height)); }

    bool Visible() const { return !this->isHidden(); }
    void SetVisible(bool visible)
    {
        if (visible == Visible())
            return;
        if (!visible)
            giveFocusBackToWindow();
        this->setVisible(visible);
        realignParent();
    }

    void SetColor(TColor color)
    {
        if (storeColor(color))
            this->update();
    }

    void BringToFront() { this->raise(); }

    QWidget* widget() override { return this; }
    const QWidget* widget() const override { return this; }

protected:
    virtual void setBounds(const QRect& bounds)
    {
        setBoundsNow(QRect(bounds.topLeft(), bounds.size().expandedTo(QSize(0, 0))));
        realignParent();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QtBase::resizeEvent(event);
        AlignControls();
    }
};
