#include "components/window/form.h"

#include "components/base/application.h"
#include "components/base/cp949.h"
#include "components/menus/popup_menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QWindow>

#include <algorithm>
#include <string>

namespace {

// Corners take this much of each edge, so a diagonal drag is easy to start.
constexpr int CornerLength = 16;
// Answers of the window system are matched against this many own requests at most.
constexpr std::size_t PendingLimit = 16;
const QColor FrameOutline(127, 127, 127);

// No window system makes a window larger than this; X11 would wrap a longer side at 16 bits.
constexpr int MaximumLength = 32767;

int clampedLength(qint64 length)
{
    return int(std::clamp<qint64>(length, 0, MaximumLength));
}

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

void TSizeConstraints::SetMinWidth(int width)
{
    if (width == m_minWidth)
        return;
    m_minWidth = width;
    m_form.minimumChanged();
}

void TSizeConstraints::SetMinHeight(int height)
{
    if (height == m_minHeight)
        return;
    m_minHeight = height;
    m_form.minimumChanged();
}

TForm::TForm(QWidget* parent)
    : TControl<QWidget>(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_reportedSize = size();
}

TForm::~TForm()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

QRect TForm::ClientRect() const
{
    const int t = m_frameThickness;
    const QRect r = rect();
    return QRect(r.left() + t, r.top() + t, std::max(0, r.width() - 2 * t),
                 std::max(0, r.height() - 2 * t));
}

void TForm::SetClientHeight(int height)
{
    SetHeight(clampedLength(qint64(Height()) + height - ClientHeight()));
}

void TForm::SetClientWidth(int width)
{
    SetWidth(clampedLength(qint64(Width()) + width - ClientWidth()));
}

void TForm::SetFrameThickness(int thickness)
{
    thickness = std::clamp(thickness, 0, 1000);
    if (thickness == m_frameThickness)
        return;
    m_frameThickness = thickness;
    AlignControls();
    update();
    minimumChanged();
}

QSize TForm::MinimumOuterSize() const
{
    QSize clientMinimum(0, 0);
    for (QObject* object : children()) {
        auto* child = dynamic_cast<TControlBase*>(object);
        if (child && child->Align() == TAlign::alClient && !child->widget()->isHidden())
            clientMinimum = clientMinimum.expandedTo(child->widget()->minimumSize());
    }
    const QSize framed = clientMinimum + QSize(2 * m_frameThickness, 2 * m_frameThickness);
    return framed.expandedTo(QSize(m_constraints.MinWidth(), m_constraints.MinHeight()))
        .expandedTo(QSize(0, 0));
}

void TForm::minimumChanged()
{
    setBounds(geometry());
}

void TForm::setBounds(const QRect& requested)
{
    const QSize minimum = MinimumOuterSize();
    const QSize size = requested.size()
                           .expandedTo(minimum)
                           .boundedTo(QSize(MaximumLength, MaximumLength));
    const QRect bounds(requested.topLeft(), size);
    {
        m_inRequest = true;
        const auto done = qScopeGuard([this] { m_inRequest = false; });
        setMinimumSize(minimum);
        if (isVisible() && bounds.size() != this->size()) {
            m_pendingSizes.push_back(bounds.size());
            if (m_pendingSizes.size() > PendingLimit)
                m_pendingSizes.pop_front();
        }
        setGeometry(bounds);
    }
    // A hidden window gets its resize event only when shown: lay out now in every case.
    AlignControls();
    reportSizeChange();
}

void TForm::reportSizeChange()
{
    if (size() == m_reportedSize)
        return;
    m_reportedSize = size();
    if (OnResize)
        OnResize();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    TControl<QWidget>::resizeEvent(event);
    if (m_inRequest)
        return;
    if (size() == m_overtakenSize) {
        m_overtakenSize = QSize();
        return;
    }
    HandleGuarded([this] { reportSizeChange(); });
}

// Every size the window system gives the native window passes here before the widget hears of
// it. An answer to an own request that a later request has overtaken is passed over: the widget
// takes that size for a moment, and the answer to the later request follows.
void TForm::windowSystemResized(QSize size)
{
    const auto answered = std::find(m_pendingSizes.begin(), m_pendingSizes.end(), size);
    if (answered == m_pendingSizes.end()) {
        m_pendingSizes.clear();
        m_overtakenSize = QSize();
        return;
    }
    const bool overtaken = answered + 1 != m_pendingSizes.end();
    m_pendingSizes.erase(m_pendingSizes.begin(), answered + 1);
    m_overtakenSize = overtaken ? size : QSize();
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        windowSystemResized(static_cast<QResizeEvent*>(event)->size());
    return TControl<QWidget>::eventFilter(watched, event);
}

void TForm::showEvent(QShowEvent* event)
{
    TControl<QWidget>::showEvent(event);
    if (windowHandle() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = windowHandle();
        if (m_watchedWindow)
            m_watchedWindow->installEventFilter(this);
    }
    // A child that fills the form may have been given a larger minimum since the last request.
    HandleGuarded([this] { setBounds(geometry()); });
}

void TForm::changeEvent(QEvent* event)
{
    TControl<QWidget>::changeEvent(event);
    // The form holds the focus itself only after a control that held it was hidden; once away
    // and back, its first tab stop takes it, where Qt would leave it with the form.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && focusWidget() == this)
        focusNextPrevChild(true);
}

void TForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Color()));
    if (m_frameThickness > 0) {
        painter.setPen(FrameOutline);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

Qt::Edges TForm::edgesAt(QPoint pos) const
{
    const int t = m_frameThickness;
    Qt::Edges edges;
    if (t == 0 || ClientRect().contains(pos))
        return edges;
    const bool left = pos.x() < t;
    const bool right = pos.x() >= width() - t;
    const bool top = pos.y() < t;
    const bool bottom = pos.y() >= height() - t;
    const int corner = std::max(t, CornerLength);
    const bool acrossTopOrBottom = top || bottom;
    const bool acrossLeftOrRight = left || right;
    if (left || (acrossTopOrBottom && pos.x() < corner))
        edges |= Qt::LeftEdge;
    else if (right || (acrossTopOrBottom && pos.x() >= width() - corner))
        edges |= Qt::RightEdge;
    if (top || (acrossLeftOrRight && pos.y() < corner))
        edges |= Qt::TopEdge;
    else if (bottom || (acrossLeftOrRight && pos.y() >= height() - corner))
        edges |= Qt::BottomEdge;
    return edges;
}

void TForm::mousePressEvent(QMouseEvent* event)
{
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !edges) {
        TControl<QWidget>::mousePressEvent(event);
        return;
    }
    event->accept();
    if (windowHandle() && windowHandle()->startSystemResize(edges))
        return;
    m_dragEdges = edges;
    m_dragStart = event->globalPosition().toPoint();
    m_dragStartBounds = geometry();
}

void TForm::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragEdges) {
        const QPoint globalPos = event->globalPosition().toPoint();
        HandleGuarded([&] { resizeByHand(globalPos); });
        return;
    }
    // Moves over children that do not track the mouse arrive here too.
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (edges == m_hoverEdges)
        return;
    m_hoverEdges = edges;
    if (edges)
        setCursor(cursorFor(edges));
    else
        unsetCursor();
}

void TForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragEdges = {};
    TControl<QWidget>::mouseReleaseEvent(event);
}

// The edges that the drag holds follow the pointer; the opposite ones stay.
void TForm::resizeByHand(QPoint globalPos)
{
    const QPoint delta = globalPos - m_dragStart;
    const QSize minimum = MinimumOuterSize();
    QRect r = m_dragStartBounds;
    if (m_dragEdges & Qt::LeftEdge)
        r.setLeft(std::min(r.left() + delta.x(), r.right() + 1 - minimum.width()));
    if (m_dragEdges & Qt::RightEdge)
        r.setRight(r.right() + delta.x());
    if (m_dragEdges & Qt::TopEdge)
        r.setTop(std::min(r.top() + delta.y(), r.bottom() + 1 - minimum.height()));
    if (m_dragEdges & Qt::BottomEdge)
        r.setBottom(r.bottom() + delta.y());
    setBounds(r);
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // A key that a focused control passed on is not the form's own.
    QWidget* focused = focusWidget();
    if ((focused && focused != this) || event->text().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    if (!OnKeyPress)
        return;
    // Typed characters as the system's 8-bit code page gives them.
    const std::string bytes = EncodeCP949(event->text());
    HandleGuarded([&] {
        for (char byte : bytes) {
            char key = byte;
            OnKeyPress(key);
        }
    });
}

void TForm::contextMenuEvent(QContextMenuEvent* event)
{
    TsuiPopupMenu::PopupFor(PopupMenu, event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    // The window closes only through Close(): the application ends, and the window goes with it.
    event->ignore();
    HandleGuarded([this] { Close(); });
}

void TForm::Close()
{
    TCloseAction action = TCloseAction::caHide;
    if (OnClose)
        OnClose(action);
    if (action == TCloseAction::caNone)
        return;
    if (Application) {
        Application->Terminate();
        return;
    }
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
