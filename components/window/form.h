#pragma once
// The main window: a frameless top-level window with a frame of our own, FrameThickness() wide
// on every side, which is its sizing border. Height/Width are the outer size, frame included;
// ClientHeight/ClientWidth the area inside the frame, where the children align.
//
// A size request (SetHeight, SetWidth, SetClientHeight, SetClientWidth) is raised to the minimum
// per dimension, then, when it changes the size, lays the children out and raises OnResize before
// it returns; a request that changes nothing raises nothing. A resize by the user or the window
// system raises OnResize too, once per change; the window system's late answers to our own
// requests raise nothing.

#include "components/base/control.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>

#include <deque>
#include <functional>

class TsuiPopupMenu;
class TForm;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// Minimum outer size of a form. The form also keeps its client area at least as large as the
// minimum size of a child that fills it (the skinned frame's 125 x 50).
class TSizeConstraints {
public:
    int MinWidth() const { return m_minWidth; }
    int MinHeight() const { return m_minHeight; }
    // A new minimum above the current size enlarges the form at once.
    void SetMinWidth(int width);
    void SetMinHeight(int height);

private:
    friend class TForm;
    explicit TSizeConstraints(TForm& form) : m_form(form) {}

    TForm& m_form;
    int m_minWidth = 0;
    int m_minHeight = 0;
};

class TForm : public TControl<QWidget> {
    Q_OBJECT
public:
    // Always a top-level window; the parent only owns it.
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    int ClientHeight() const { return ClientRect().height(); }
    int ClientWidth() const { return ClientRect().width(); }
    // Change the outer size by the difference between the requested and the current client size.
    void SetClientHeight(int height);
    void SetClientWidth(int width);

    static constexpr int DefaultFrameThickness = 4;
    int FrameThickness() const { return m_frameThickness; }
    // Keeps the outer size (raised to the new minimum) and lays the children out again.
    void SetFrameThickness(int thickness);

    TSizeConstraints& Constraints() { return m_constraints; }
    const TSizeConstraints& Constraints() const { return m_constraints; }
    // The outer size below which no request or resize goes.
    QSize MinimumOuterSize() const;

    QRect ClientRect() const override;

    // After each change of the size, once the children are laid out.
    std::function<void()> OnResize;
    // Raised by Close() with caHide; caNone keeps the window open.
    std::function<void(TCloseAction& action)> OnClose;
    // A character typed while the form itself holds the focus (none of its controls), one call
    // per byte of its code-page-949 form. Key is not consumed. A form that becomes active while
    // it holds the focus itself hands the focus to its first tab stop.
    std::function<void(char& key)> OnKeyPress;
    // Shown on a right click on the form's own area (its frame) and on children that have none.
    TsuiPopupMenu* PopupMenu = nullptr;

    // Runs OnClose; unless it leaves caNone (or throws, which leaves the window open and
    // travels to the caller), tells the application to end, as this is the program's main window.
    void Close();

protected:
    void setBounds(const QRect& bounds) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TSizeConstraints;
    void minimumChanged();
    void reportSizeChange();
    void windowSystemResized(QSize size);
    Qt::Edges edgesAt(QPoint pos) const;
    void resizeByHand(QPoint globalPos);

    TSizeConstraints m_constraints{*this};
    int m_frameThickness = DefaultFrameThickness;
    // The size OnResize last reported.
    QSize m_reportedSize;
    bool m_inRequest = false;
    // Sizes asked of the window system and not yet answered, oldest first.
    std::deque<QSize> m_pendingSizes;
    // An answer that an own later request has overtaken; the resize it causes is passed over.
    QSize m_overtakenSize;
    QPointer<QWindow> m_watchedWindow;
    Qt::Edges m_hoverEdges;
    // Edge drag when the window system cannot resize for us.
    Qt::Edges m_dragEdges;
    QPoint m_dragStart;
    QRect m_dragStartBounds;
};
