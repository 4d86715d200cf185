#pragma once
// The caption label: renders the caption markup (code page 949) over a background in its own
// Color. It knows nothing of subtitles; a click on it does nothing and nothing in it opens links.

#include "components/caption/caption_layout.h"
#include "components/base/control.h"

#include <QFont>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class THTMLStaticText : public TControl<QWidget> {
public:
    explicit THTMLStaticText(QWidget* parent = nullptr);

    // Refills the markup's line list from one string: a line for each piece between CR, LF or
    // CR LF, up to the first NUL. Fires OnChange once and repaints later, never inside the call.
    // The markup the label holds already, given again, is only compared: the caption laid out
    // for it stays.
    void SetHTMLText(std::string markup);
    // SetHTMLText with the markup the label holds, without comparing it.
    void RepeatHTMLText();
    // Whether the markup last given is head followed by tail.
    bool HTMLTextIs(std::string_view head, std::string_view tail) const;
    // Grows by one whenever SetHTMLText changes the markup.
    std::uint64_t HTMLTextSerial() const { return m_serial; }
    // The lines joined with nothing between them: the text that is rendered.
    const std::string& HTMLText() const { return m_plain ? m_markup : m_text; }
    std::vector<std::string> Lines() const;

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
    void changed();
    void paintCaption(QPainter& painter, QSize size, CaptionRows rows);
    const CaptionLayout& layoutFor(QSize size, CaptionRows rows);
    CaptionStyle ownStyle() const;

    std::string m_markup; // as last given
    // Without CR, LF and NUL the markup is the rendered text itself; else that is m_text.
    bool m_plain = true;
    std::string m_text;
    std::uint64_t m_serial = 0;

    // The laid-out caption, kept while markup, size, font and vertical alignment stay and the
    // rows to paint lie within those laid out, so that repainting an unchanged caption costs
    // only the drawing.
    struct LayoutCache {
        bool valid = false;
        std::uint64_t serial = 0;
        QSize size;
        QFont font;
        TVAlignment verticalAlignment = TVAlignment::tvaCenter;
        CaptionRows rows;
        CaptionLayout layout;
    } m_cache;
};
