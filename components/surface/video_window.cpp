#include "components/surface/video_window.h"

#include "components/base/application.h"
#include "components/media/filter_graph.h"
#include "components/surface/full_screen_window.h"
#include "components/base/gui_thread.h"
#include "components/menus/popup_menu.h"
#include "components/surface/tab_order.h"

#include <QBackingStore>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include <utility>

// Holds a window's update requests back while a frame waits in its backing store for its time:
// a repaint of another part (a caption, the seek bar) would put the waiting frame there on the
// screen early. They go on once the frame is there, a few milliseconds later.
class TDSVideoWindowEx2::UpdateHold : public QObject {
public:
    ~UpdateHold() override { release(); }

    void hold(QWidget* window)
    {
        if (window == m_window)
            return;
        release();
        m_window = window;
        window->installEventFilter(this);
    }

    void release()
    {
        QWidget* window = std::exchange(m_window, nullptr);
        if (!window)
            return;
        window->removeEventFilter(this);
        if (std::exchange(m_held, false))
            QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest),
                                        Qt::LowEventPriority);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::UpdateRequest)
            return false;
        m_held = true;
        return true;
    }

private:
    QPointer<QWidget> m_window;
    bool m_held = false;
};

TDSVideoWindowEx2::TDSVideoWindowEx2(QWidget* parent)
    : TControl<QWidget>(parent), m_fullScreenWindow(std::make_unique<TFullScreenWindow>()),
      m_presentTimer([this] { present(); }), m_updateHold(std::make_unique<UpdateHold>())
{
    SetColor(clBlack);
    // Every pixel is painted here; Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

TDSVideoWindowEx2::~TDSVideoWindowEx2()
{
    SetFilterGraph(nullptr);
    if (m_inFullScreen) {
        // Out of the full-screen window before it goes, or it would take the surface with it.
        hide();
        setParent(m_windowedParent);
    }
}

void TDSVideoWindowEx2::SetFilterGraph(TFilterGraph* graph)
{
    RelinkGraphClient(this, m_graph, graph);
}

TFilterGraph* TDSVideoWindowEx2::FilterGraph() const
{
    return m_graph;
}

void TDSVideoWindowEx2::EnterFullScreen()
{
    if (m_inFullScreen)
        return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> areas;
    for (const QScreen* screen : screens)
        areas.append(screen->geometry());
    const int chosen = MonitorFor(QRect(mapToGlobal(QPoint(0, 0)), size()), areas);
    QScreen* screen = chosen >= 0 ? screens[chosen] : QGuiApplication::primaryScreen();

    m_windowedParent = parentWidget();
    m_windowTabOrder = TabStopsOf(window());
    // The surface belongs to that window: when it goes while we are away, we go with it.
    if (m_windowedParent)
        m_windowedParentGone = connect(m_windowedParent, &QObject::destroyed, this,
                                       [this] {
                                           m_windowedParent = nullptr; // dying, not yet cleared
                                           delete this;
                                       });
    moveOnto(m_fullScreenWindow.get());
    m_fullScreenWindow->ShowOn(screen, screen ? screen->geometry() : QRect(), FullScreenTopMost);
    m_inFullScreen = true;
    // Keys typed in full screen come to the surface.
    setFocus(Qt::ActiveWindowFocusReason);
    if (m_overlayInUse)
        raiseColorKeyChanged();
}

void TDSVideoWindowEx2::LeaveFullScreen()
{
    if (m_inFullScreen) {
        disconnect(m_windowedParentGone);
        moveOnto(m_windowedParent);
        RestoreTabOrder(window(), m_windowTabOrder); // the first tab stop again
        m_fullScreenWindow->hide();
        m_inFullScreen = false;
        if (QWidget* home = window(); home != this) {
            home->activateWindow();
            setFocus(Qt::ActiveWindowFocusReason);
        }
    }
    if (m_overlayInUse)
        raiseColorKeyChanged();
    // After the event, so its handler still sees the state from before the move.
    m_overlayShown = true;
    update();
}

void TDSVideoWindowEx2::moveOnto(QWidget* parent)
{
    dropPrepared(); // the new window repaints it whole
    const bool shown = !isHidden();
    setParent(parent); // hides it
    // Shown again before the layout, which passes over hidden controls.
    setVisible(shown);
    if (auto* control = dynamic_cast<TControlBase*>(parent))
        control->AlignControls();
}

void TDSVideoWindowEx2::SetAspectRatio(TAspectRatio mode)
{
    m_aspectRatio = mode;
    if (m_overlayInUse)
        update();
}

QRect TDSVideoWindowEx2::VideoRect() const
{
    return videoRectFor(currentFrame());
}

QRect TDSVideoWindowEx2::videoRectFor(const Frame& frame) const
{
    const QSize aspect = frame.picture.PictureAspect();
    const bool aspectKnown = aspect.width() > 0 && aspect.height() > 0;
    return VideoRectFor(m_aspectRatio, size(), aspectKnown ? aspect : frame.picture.Size());
}

TDSVideoWindowEx2::Frame TDSVideoWindowEx2::currentFrame() const
{
    std::lock_guard lock(m_frameMutex);
    return m_frame;
}

TDSVideoWindowEx2::Frame TDSVideoWindowEx2::frameToPaint() const
{
    if (m_preparing)
        return *m_preparing;
    return m_startOver == StartOver::None ? currentFrame() : m_keptFrame;
}

void TDSVideoWindowEx2::clearFrame()
{
    std::lock_guard lock(m_frameMutex);
    m_frame.picture = VideoFrame();
}

void TDSVideoWindowEx2::PresentFrame(VideoFrame frame)
{
    {
        std::lock_guard lock(m_frameMutex);
        std::swap(m_frame.picture, frame);
        ++m_frame.serial;
    }
    ++m_framesPresented;
    // One queued call at a time: a slow GUI thread skips frames instead of piling up calls.
    // The old frame (now in `frame`) is released here, off the GUI thread.
    if (!m_frameQueued.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_frameQueued = false;
                showNewestFrame();
            },
            Qt::QueuedConnection);
    }
}

void TDSVideoWindowEx2::showNewestFrame()
{
    Q_ASSERT(OnGuiThread());
    const Frame frame = currentFrame();
    if (frame.serial == m_preparedSerial || m_startOver == StartOver::UntilClock)
        return;
    if (m_startOver == StartOver::UntilPlaying) {
        if (!frame.picture.Due()) {
            m_preparedSerial = frame.serial; // the picture the graph stopped on at the start
            return;
        }
        endStartOver();
    }
    if (m_presentTimer.Active()) {
        // The frame that waits for its time goes first; one to show at once (the picture a
        // seek stops on) takes its place, which the screen has not read yet.
        if (frame.picture.Due())
            return;
        m_presentTimer.Stop();
    }
    m_preparedSerial = frame.serial;
    if (!prepare(frame)) {
        dropPrepared();
        repaint();
        return;
    }
    const auto due = frame.picture.Due();
    if (due && *due > VideoFrame::Clock::now() && m_presentTimer.Start(*due))
        m_updateHold->hold(m_presentWindow);
    else
        present();
}

bool TDSVideoWindowEx2::prepare(const Frame& frame)
{
    QWidget* top = window();
    QBackingStore* store = top->backingStore();
    if (!videoShown() || !isVisible() || !updatesEnabled() || !store || !top->windowHandle()
        || store->size() != top->size() || (m_presentWindow && m_presentWindow != top))
        return false;
    // The bars move when the video rectangle does.
    const QRect videoRect = videoRectFor(frame);
    const QRegion area = videoRect == m_preparedVideoRect ? QRegion(videoRect) : QRegion(rect());
    m_preparedVideoRect = videoRect;
    const QPoint origin = mapTo(top, QPoint(0, 0));
    const QRegion inWindow = area.translated(origin);
    store->beginPaint(inWindow); // waits until the server has read what it last put there
    m_preparing = &frame;
    // The surface with the controls on it, as a repaint paints them (render places the area's
    // top left corner at the offset).
    render(store->paintDevice(), origin + area.boundingRect().topLeft(), area,
           QWidget::DrawChildren);
    m_preparing = nullptr;
    store->endPaint();
    m_presentWindow = top;
    m_presentRegion += inWindow;
    return true;
}

void TDSVideoWindowEx2::present()
{
    QWidget* top = m_presentWindow;
    if (top && top == window() && top->windowHandle())
        top->backingStore()->flush(m_presentRegion, top->windowHandle());
    dropPrepared();
    showNewestFrame();
}

void TDSVideoWindowEx2::dropPrepared()
{
    m_presentTimer.Stop();
    m_presentWindow = nullptr;
    m_presentRegion = QRegion();
    m_updateHold->release();
}

void TDSVideoWindowEx2::paintEvent(QPaintEvent* event)
{
    Q_ASSERT(OnGuiThread());
    HandleGuarded([&] {
        QPainter painter(this);
        // The see-through controls are painted over this in the same pass: those in the key
        // show what is painted here, the others cover their part whole.
        QRegion keyed;
        QRegion covered;
        seeThroughAreas(keyed, covered);
        const QRegion area = event->region().subtracted(covered);
        const auto fill = [&](const QRegion& region, const QColor& colour) {
            for (const QRect& rect : region)
                painter.fillRect(rect, colour);
        };
        if (!videoShown()) {
            fill(area.subtracted(keyed), ToQColor(Color()));
            fill(area.intersected(keyed), ToQColor(OverlayColorKey()));
            return;
        }
        // Two layers: the surface colour, then the key (with the video on it) in the video
        // rectangle; so the key is seen in the bars only under the controls in it. Where the
        // frame covers the key the key is never seen, so it is not filled; before the first
        // frame the video is black, as an overlay with nothing to show is.
        const Frame frame = frameToPaint();
        const QRect videoRect = videoRectFor(frame);
        const QRegion bars = area.subtracted(videoRect);
        fill(bars.subtracted(keyed), ToQColor(Color()));
        fill(bars.intersected(keyed), ToQColor(OverlayColorKey()));
        if (frame.picture.IsNull()) {
            fill(area.intersected(videoRect), Qt::black);
            return;
        }
        paintVideo(painter, frame.picture, videoRect, area);
        if (frame.serial != m_lastShownSerial) {
            m_lastShownSerial = frame.serial;
            ++m_framesShown;
        }
    });
}

// Straight into the image the painter paints on where it is one (the window's backing store),
// within the painter's system clip, the region being painted; on any other device through an
// image of the painted part.
void TDSVideoWindowEx2::paintVideo(QPainter& painter, const VideoFrame& frame,
                                   const QRect& videoRect, const QRegion& area)
{
    QRegion shown = area.intersected(videoRect);
    if (painter.hasClipping())
        shown &= painter.clipRegion();
    if (shown.isEmpty())
        return;
    QPaintEngine* engine = painter.paintEngine();
    auto* image = engine ? dynamic_cast<QImage*>(engine->paintDevice()) : nullptr;
    const QTransform& toDevice = painter.deviceTransform();
    if (image && image->isDetached() && toDevice.type() <= QTransform::TxScale) {
        QRegion onDevice = toDevice.map(shown);
        if (!engine->systemClip().isEmpty())
            onDevice &= engine->systemClip();
        if (frame.PaintInto(*image, toDevice.mapRect(videoRect), onDevice))
            return;
    }
    const QRect bounds = shown.boundingRect();
    QImage part(bounds.size(), QImage::Format_RGB32);
    frame.PaintInto(part, videoRect.translated(-bounds.topLeft()),
                    shown.translated(-bounds.topLeft()));
    painter.save();
    painter.setClipRegion(shown, Qt::IntersectClip);
    painter.drawImage(bounds.topLeft(), part);
    painter.restore();
}

std::function<bool(QPainter&, const QRect&)>
TDSVideoWindowEx2::SeeThroughPainter(TControlBase* control)
{
    // Transparent, so that Qt paints the surface under it whenever it repaints, and the
    // surface's repaints take it along.
    control->widget()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_seeThrough.push_back({control->widget(), control});
    return [control](QPainter&, const QRect&) { return control->Color() == ColorKey; };
}

void TDSVideoWindowEx2::seeThroughAreas(QRegion& keyed, QRegion& covered) const
{
    for (const SeeThroughChild& child : m_seeThrough) {
        const QWidget* widget = child.widget;
        if (!widget || !isAncestorOf(widget) || !widget->isVisibleTo(this))
            continue;
        QRect shown(widget->mapTo(this, QPoint(0, 0)), widget->size());
        for (const QWidget* up = widget->parentWidget(); up && up != this; up = up->parentWidget())
            shown &= QRect(up->mapTo(this, QPoint(0, 0)), up->size());
        (child.control->Color() == ColorKey ? keyed : covered) += shown;
    }
    // A control in another colour lying over one in the key covers it.
    keyed -= covered;
}

void TDSVideoWindowEx2::setOverlayInUse(bool inUse)
{
    m_overlayInUse = inUse;
    update();
}

void TDSVideoWindowEx2::raiseColorKeyChanged()
{
    // Re-reading the key changes nothing: it is fixed in our compositor.
    if (OnColorKeyChanged)
        OnColorKeyChanged();
}

void TDSVideoWindowEx2::GraphCreated(TFilterGraph&)
{
    endStartOver();
    clearFrame();
    setOverlayInUse(false);
}

void TDSVideoWindowEx2::GraphReleased()
{
    endStartOver();
    clearFrame();
    setOverlayInUse(false);
}

void TDSVideoWindowEx2::RenderBegins()
{
    endStartOver();
    clearFrame();
    setOverlayInUse(false);
}

void TDSVideoWindowEx2::RenderDone(bool hasVideo)
{
    setOverlayInUse(hasVideo);
}

void TDSVideoWindowEx2::AboutToPlay()
{
    endStartOver();
    if (!m_overlayInUse)
        return;
    m_overlayShown = true;
    update();
}

void TDSVideoWindowEx2::AboutToPause()
{
    AboutToPlay(); // the overlay shows a paused picture as it shows a playing one
}

void TDSVideoWindowEx2::AboutToStop()
{
    if (!m_overlayInUse)
        return;
    m_overlayShown = false;
    update();
}

void TDSVideoWindowEx2::ClockComing()
{
    const Frame frame = currentFrame();
    m_keptFrame = frame.serial == m_lastShownSerial ? frame : Frame();
    m_startOver = StartOver::UntilClock;
}

// After every client has heard of the clock (the seek bar's seek is made by then): what the
// graph played before is passed over.
void TDSVideoWindowEx2::playOnFromStart()
{
    if (m_startOver != StartOver::UntilClock)
        return;
    m_preparedSerial = currentFrame().serial;
    m_startOver = StartOver::UntilPlaying;
}

void TDSVideoWindowEx2::endStartOver()
{
    m_startOver = StartOver::None;
    m_keptFrame = Frame();
}

void TDSVideoWindowEx2::ClockChanged()
{
    if (m_startOver == StartOver::UntilClock)
        QMetaObject::invokeMethod(this, [this] { playOnFromStart(); }, Qt::QueuedConnection);
    if (!m_overlayInUse)
        return;
    raiseColorKeyChanged();
    // The aspect mode is applied again and the surface repainted.
    SetAspectRatio(m_aspectRatio);
}

bool TDSVideoWindowEx2::uncoveredAt(const QPointF& position) const
{
    // A child that ignores the mouse passes its events on to us; they are not ours.
    return childAt(position.toPoint()) == nullptr;
}

void TDSVideoWindowEx2::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_clickPending = uncoveredAt(event->position());
}

void TDSVideoWindowEx2::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_clickPending)
        return;
    m_clickPending = false;
    if (!rect().contains(event->position().toPoint()))
        return;
    HandleGuarded([&] {
        if (OnClick)
            OnClick();
    });
}

void TDSVideoWindowEx2::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Qt sends this in place of the second press, so the release after it, with no press
    // pending, raises no OnClick.
    if (event->button() != Qt::LeftButton || !uncoveredAt(event->position()))
        return;
    HandleGuarded([&] {
        if (OnDblClick)
            OnDblClick();
    });
}

void TDSVideoWindowEx2::keyPressEvent(QKeyEvent* event)
{
    // Consumed even when no character comes of it: an ignored key would go on to the parent,
    // and a character must reach one key-press event only.
    event->accept();
    const QString text = event->text();
    if (text.size() != 1 || text.front().unicode() >= 0x80)
        return;
    HandleGuarded([&] {
        char key = char(text.front().unicode());
        if (OnKeyPress)
            OnKeyPress(key);
    });
}

void TDSVideoWindowEx2::contextMenuEvent(QContextMenuEvent* event)
{
    // In the window the parent shows its own popup menu.
    if (!m_inFullScreen || !PopupMenu) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                   : QCursor::pos();
    HandleGuarded([&] { PopupMenu->Popup(at); });
}
