#pragma once
// The video surface: paints the newest frame of the media graph in its video rectangle, keeps the
// overlay state the window's colours follow, goes full screen on a window of its own, and reports
// clicks and typed characters.
//
// Threads: everything runs on the GUI thread except PresentFrame, which only swaps the frame into
// a guarded slot and queues a call. The frame is sampled and converted as it is painted,
// straight into the window's backing store, with the controls lying on the surface painted over
// it. A frame of the playing graph comes a little before its time (VideoFrame::Due): it is
// painted at once, and that part of the backing store goes to the screen at its time, so the
// timing on the screen does not depend on how long the paint took.
//
// Our compositor plays the part of the overlay: the overlay is "in use" while the current graph
// has a video stream that we paint (RenderDone(true)), and its colour key is fixed.

#include "components/base/control.h"
#include "components/media/graph_client.h"
#include "components/surface/letterbox.h"
#include "components/surface/precise_timer.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QPainter;
class TFilterGraph;
class TFullScreenWindow;
class TsuiPopupMenu;

class TDSVideoWindowEx2 : public TControl<QWidget>, public GraphClient, public FrameSink {
public:
    // The overlay's colour key. No mixer reports another one here, so re-reading keeps it.
    static constexpr TColor ColorKey = 0x00100010;

    explicit TDSVideoWindowEx2(QWidget* parent = nullptr);
    ~TDSVideoWindowEx2() override;
    TDSVideoWindowEx2(const TDSVideoWindowEx2&) = delete;
    TDSVideoWindowEx2& operator=(const TDSVideoWindowEx2&) = delete;

    // Links the surface to a graph (and unlinks it from the previous one); nullptr only unlinks.
    void SetFilterGraph(TFilterGraph* graph);
    TFilterGraph* FilterGraph() const;

    // Clear at start; set by play and pause while the overlay is in use, cleared by stop while it
    // is in use, and set whenever the surface leaves full screen.
    bool OverlayShown() const { return m_overlayShown; }
    TColor OverlayColorKey() const { return ColorKey; }
    // True after RenderDone(true), until the next graph or render begins.
    bool OverlayInUse() const { return m_overlayInUse; }

    bool InFullScreen() const { return m_inFullScreen; }
    // Moves the surface with its children onto its full-screen window, on the monitor holding
    // the largest part of it; nothing when already in full screen. Raises OnColorKeyChanged
    // while the overlay is in use.
    void EnterFullScreen();
    // Moves the surface back onto the parent it left; raises OnColorKeyChanged while the overlay
    // is in use, and only then sets OverlayShown and repaints.
    void LeaveFullScreen();

    TAspectRatio AspectRatio() const { return m_aspectRatio; }
    // Every write, of the same mode too, stores it and repaints while the overlay is in use.
    void SetAspectRatio(TAspectRatio mode);

    // In surface coordinates. Letterboxed by the picture aspect of the newest frame (its pixel
    // size when the stream gives none); the whole area before the first frame or in rmStretch.
    QRect VideoRect() const;

    // A BackgroundPainter for a TPanel or THTMLStaticText lying on the surface (any
    // descendant), which it makes transparent: while the control's Color() is the key it paints
    // nothing and returns true, and the surface's own paint beneath it shows the key, with the
    // video over the part inside the video rectangle while the overlay is shown and in use; so
    // the video shows through the control, in one paint. Otherwise it returns false and the
    // control fills in its colour as usual, over a part the surface leaves unpainted.
    std::function<bool(QPainter&, const QRect&)> SeeThroughPainter(TControlBase* control);

    // Counts for the playback benchmark: frames handed over, and frames painted at least once.
    std::uint64_t FramesPresented() const { return m_framesPresented.load(); }
    std::uint64_t FramesShown() const { return m_framesShown; }

    bool FullScreenTopMost = false;
    // Shown at the cursor on a right click in full screen; in the window the parent shows its own.
    TsuiPopupMenu* PopupMenu = nullptr;

    // Left press and release on the uncovered surface, at the release when it lies inside.
    std::function<void()> OnClick;
    // At the second press of a double click (its first click has raised OnClick, its second
    // release raises nothing).
    std::function<void()> OnDblClick;
    // After the key was re-read: entering and leaving full screen, and the graph's clock change,
    // each while the overlay is in use. Never by SetColor or play/pause/stop.
    std::function<void()> OnColorKeyChanged;
    // A typed key that produces one character of the single-byte range (ASCII), while the
    // surface has the focus. The surface consumes every key event it receives.
    std::function<void(char& key)> OnKeyPress;

    // GraphClient
    void GraphCreated(TFilterGraph& graph) override;
    void GraphReleased() override;
    void RenderBegins() override;
    void RenderDone(bool hasVideo) override;
    void AboutToPlay() override;
    void AboutToPause() override;
    void AboutToStop() override;
    void ClockComing() override;
    void ClockChanged() override;

    // FrameSink, on a streaming thread.
    void PresentFrame(VideoFrame frame) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Frame {
        VideoFrame picture;
        std::uint64_t serial = 0;
    };

    Frame currentFrame() const;
    // What a paint shows: the newest frame, or what the screen keeps while the graph starts over.
    Frame frameToPaint() const;
    void clearFrame();
    void playOnFromStart();
    void endStartOver();
    // The newest frame into the backing store, and to the screen at its time (or at once).
    void showNewestFrame();
    // Paints the frame's part of the surface into the window's backing store as a repaint
    // would, without putting it on the screen; false when there is no such store to paint.
    bool prepare(const Frame& frame);
    // Puts what prepare painted on the screen, then takes the next frame if one came.
    void present();
    // Forgets a painted frame that has not gone to the screen (the window goes away).
    void dropPrepared();
    QRect videoRectFor(const Frame& frame) const;
    // The part of area inside videoRect (painter coordinates), from frame.
    static void paintVideo(QPainter& painter, const VideoFrame& frame, const QRect& videoRect,
                           const QRegion& area);
    bool videoShown() const { return m_overlayShown && m_overlayInUse; }
    // Where the see-through controls lie (surface coordinates): in the key, and in another colour.
    void seeThroughAreas(QRegion& keyed, QRegion& covered) const;
    void setOverlayInUse(bool inUse);
    void raiseColorKeyChanged();
    void moveOnto(QWidget* parent);
    bool uncoveredAt(const QPointF& position) const;

    QPointer<TFilterGraph> m_graph; // the graph may go first
    std::unique_ptr<TFullScreenWindow> m_fullScreenWindow;
    QPointer<QWidget> m_windowedParent;
    std::vector<QPointer<QWidget>> m_windowTabOrder;
    QMetaObject::Connection m_windowedParentGone;
    struct SeeThroughChild {
        QPointer<QWidget> widget; // the control is read only while this is set
        const TControlBase* control;
    };
    std::vector<SeeThroughChild> m_seeThrough;

    bool m_overlayShown = false;
    bool m_overlayInUse = false;
    bool m_inFullScreen = false;
    TAspectRatio m_aspectRatio = TAspectRatio::rmLetterBox;
    bool m_clickPending = false;

    mutable std::mutex m_frameMutex;
    Frame m_frame; // guarded by m_frameMutex
    std::atomic<bool> m_frameQueued = false;

    // When the graph takes its first clock, the seek bar sends it back to the start, and what it
    // played before is shown again. Meanwhile the screen keeps what it shows (m_keptFrame; none:
    // black): the frames played before the clock came, and the picture the seek stops on, are
    // not shown; the first frame played after it is. So the picture starts moving once.
    enum class StartOver { None, UntilClock, UntilPlaying };
    StartOver m_startOver = StartOver::None;
    Frame m_keptFrame;

    const Frame* m_preparing = nullptr; // what the paint shows while prepare runs
    std::uint64_t m_preparedSerial = 0;
    QRect m_preparedVideoRect;
    // The window whose backing store holds a frame not yet on the screen, and where (in the
    // window's coordinates); the window's repaints wait until it is there.
    QPointer<QWidget> m_presentWindow;
    QRegion m_presentRegion;
    PreciseTimer m_presentTimer;
    class UpdateHold;
    std::unique_ptr<UpdateHold> m_updateHold;
    std::atomic<std::uint64_t> m_framesPresented = 0;
    std::uint64_t m_lastShownSerial = 0;
    std::uint64_t m_framesShown = 0;
};

