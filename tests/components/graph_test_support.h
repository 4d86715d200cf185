#pragma once
// A graph client that records what the graph tells it, and helpers shared by the graph and
// seek bar tests.

#include "components/media/filter_graph.h"
#include "components/media/graph_client.h"
#include "tests/support/test_clips.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

constexpr std::int64_t OneSecond = 10'000'000; // in 100 ns units

class RecordingClient : public GraphClient, public FrameSink {
public:
    std::vector<std::string> calls;
    bool throwOnPlay = false;
    // How often ClockComing was told, and how many calls had come before it the last time.
    int clockComing = 0;
    std::size_t callsBeforeClockComing = 0;

    void GraphCreated(TFilterGraph&) override { calls.push_back("created"); }
    void GraphReleased() override { calls.push_back("released"); }
    void RenderBegins() override { calls.push_back("begins"); }
    void RenderDone(bool hasVideo) override
    {
        calls.push_back(hasVideo ? "done video" : "done no video");
    }
    void AboutToPlay() override
    {
        calls.push_back("play");
        if (throwOnPlay)
            throw std::runtime_error("client refused");
    }
    void AboutToPause() override { calls.push_back("pause"); }
    void AboutToStop() override { calls.push_back("stop"); }
    void ClockComing() override
    {
        ++clockComing;
        callsBeforeClockComing = calls.size();
    }
    void ClockChanged() override { calls.push_back("clock"); }

    void PresentFrame(VideoFrame frame) override
    {
        std::lock_guard lock(m_mutex);
        if (const auto due = frame.Due())
            m_lastAhead = *due - VideoFrame::Clock::now();
        m_lastFrame = std::move(frame);
        ++m_frames;
    }
    // How far ahead of its due time the newest frame with one was handed over.
    VideoFrame::Clock::duration LastAhead() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastAhead;
    }
    int Frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    VideoFrame Last() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastFrame;
    }
    // The newest frame at its own size, or at the size given.
    QImage LastFrame(QSize size = QSize()) const
    {
        std::lock_guard lock(m_mutex);
        return m_lastFrame.ToImage(size.isEmpty() ? m_lastFrame.Size() : size);
    }
    QSize LastFrameSize() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastFrame.Size();
    }
    QSize LastAspect() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastFrame.PictureAspect();
    }

private:
    mutable std::mutex m_mutex;
    VideoFrame m_lastFrame;
    VideoFrame::Clock::duration m_lastAhead{};
    int m_frames = 0;
};

inline std::int64_t PositionOf(const TFilterGraph& graph)
{
    std::int64_t position = -1;
    return graph.CurrentPosition(position) ? position : -1;
}

inline std::int64_t DurationOf(const TFilterGraph& graph)
{
    std::int64_t duration = -1;
    return graph.Duration(duration) ? duration : -1;
}
