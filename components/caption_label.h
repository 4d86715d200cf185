#pragma once
// The caption label: renders the caption markup (code page 949) over a background in its own
// Color. It knows nothing of subtitles; a click on it does nothing and nothing in it opens links.

#include "components/caption_layout.h"
#include "components/control.h"

#include <QFont>
#include <QImage>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

class THTMLStaticText : public TControl<QWidget> {
public:
    explicit THTMLStaticText(QWidget* parent = nullptr);

    // Refills the markup's line list from one string: a line for each piece between CR, LF or
    // CR LF, up to the first NUL. Fires OnChange once and repaints later, never inside the call.
    void SetHTMLText(const std::string& markup);
    // The lines joined with nothing between them: the text that is rendered.
    std::string HTMLText() const { return m_text; }
    const std::vector<std::string>& Lines() const { return m_lines; }

    // Read at every paint; a change made after the label is shown appears at its next repaint.
    TColor ShadowColor = RGBColor(128, 128, 128);
    int ShadowOffset = 1;
    TVAlignment VAlignment = TVAlignment::tvaCenter;

    // Fired by SetHTMLText once the list is refilled.
    std::function<void()> OnChange;
    // When set and returning true, it has painted the label's background instead of the plain
    // fill in Color() (used to show the video under a label in the overlay colour key).
    std::function<bool(QPainter&, const QRect&)> BackgroundPainter;

    // The label as it paints itself, at the given size, for tests and benchmarks.
    QImage RenderForTests(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void paintCaption(QPainter& painter, QSize size);
    const CaptionLayout& layoutFor(QSize size);
    CaptionStyle ownStyle() const;

    std::vector<std::string> m_lines;
    std::string m_text;

    // The laid-out caption, kept while markup, size, font and vertical alignment stay, so that
    // repainting an unchanged caption costs only the drawing.
    struct LayoutCache {
        bool valid = false;
        std::string text;
        QSize size;
        QFont font;
        TVAlignment verticalAlignment = TVAlignment::tvaCenter;
        CaptionLayout layout;
    } m_cache;
};
