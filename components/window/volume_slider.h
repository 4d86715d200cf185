#pragma once
// The volume slider: a horizontal track bar, 0 to 10000, page 2, line 1, a tick every 1000,
// drawn over its parent's background (transparent, colour from its parent).

#include "components/base/control.h"

#include <QSlider>
#include <QStyleOptionSlider>

#include <functional>

class TsuiTrackBar : public TControl<QSlider> {
    Q_OBJECT
public:
    explicit TsuiTrackBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Position() const { return value(); }
    int PageSize() const { return pageStep(); }
    int LineSize() const { return singleStep(); }
    int Frequency() const { return tickInterval(); }
    // A change of the range that moves the position raises OnChange like SetPosition.
    void SetMin(int min);
    void SetMax(int max);
    // Clamped into Min..Max.
    void SetPosition(int position);
    void SetPageSize(int size) { setPageStep(size); }
    void SetLineSize(int size) { setSingleStep(size); }
    void SetFrequency(int frequency) { setTickInterval(frequency); }

    // Raised whenever the position differs from the one last reported: inside the setter for a
    // change made by the program, through HandleGuarded for a drag, a click or a key.
    std::function<void()> OnChange;

protected:
    void sliderChange(SliderChange change) override;
    // Presses beside the handle count as on the track at any height, and the tick marks are
    // drawn along the bottom edge, so the small slider keeps its track centred.
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Characters stop here: a key the slider does not use must not reach its parents.
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <class Change>
    void changeByProgram(const Change& change);
    QStyleOptionSlider styleOption() const;

    int m_reported = 0;
    bool m_programChange = false;
};
