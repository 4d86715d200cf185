/*
 * Passes each operation on the media graph to Private, which holds the pipeline, and tells the
 * linked clients about it. SetActive(true) comes first: without a pipeline, rendering and the
 * state changes return at once. Clients hear of a state change before it is made, but of a new
 * graph or a finished render afterwards.
 */
#include "components/media/filter_graph.h"

#include "components/media/filter_graph_private.h"
#include "components/media/preroll.h"

#include <algorithm>

TFilterGraph::TFilterGraph(QObject* parent)
    : QObject(parent), m_private(std::make_unique<Private>(*this))
{
}

TFilterGraph::~TFilterGraph()
{
    // Runs in the body, while m_clients and m_private still exist, so clients hear GraphReleased
    // before the pipeline goes.
    SetActive(false);
}

void TFilterGraph::SetAudioSinkForTests(std::string factoryName)
{
    Private::AudioSinkForTests() = std::move(factoryName);
}

bool TFilterGraph::WaitForAbandonedPipelines(std::chrono::milliseconds timeout)
{
    return WaitForPipelineTeardowns(timeout);
}

bool TFilterGraph::Active() const
{
    return m_private->HasPipeline();
}

void TFilterGraph::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active) {
        m_private->CreatePipeline();
        // Clients are told just when CreatePipeline left a pipeline behind.
        if (Active())
            for (GraphClient* client : std::vector(m_clients))
                client->GraphCreated(*this);
    } else {
        tellClients(&GraphClient::GraphReleased);
        m_private->ReleasePipeline();
    }
}

void TFilterGraph::EmptyGraph()
{
    if (!Active())
        return;
    // Stopping first lets clients hear AboutToStop while the media is still there.
    StopGraph();
    m_private->DropMedia();
}

void TFilterGraph::RenderMediaFile(const std::string& path)
{
    if (!Active())
        return;
    tellClients(&GraphClient::RenderBegins);
    const bool hasVideo = m_private->Render(path);
    for (GraphClient* client : std::vector(m_clients))
        client->RenderDone(hasVideo);
}

void TFilterGraph::SetGraphVolume(std::int32_t volume)
{
    m_volume = std::clamp(volume, std::int32_t(0), std::int32_t(10000));
    m_private->ApplyVolume();
}

bool TFilterGraph::RunGraph()
{
    if (!Active())
        return false;
    tellClients(&GraphClient::AboutToPlay);
    const bool changed = m_private->ChangeState(GST_STATE_PLAYING);
    if (m_private->ClockTaken())
        tellClients(&GraphClient::ClockComing);
    return changed;
}

bool TFilterGraph::PauseGraph()
{
    if (!Active())
        return false;
    tellClients(&GraphClient::AboutToPause);
    return m_private->ChangeState(GST_STATE_PAUSED);
}

bool TFilterGraph::StopGraph()
{
    if (!Active())
        return false;
    tellClients(&GraphClient::AboutToStop);
    // READY drops the streaming position but keeps the pipeline, so the next run starts from the
    // beginning.
    return m_private->ChangeState(GST_STATE_READY);
}

bool TFilterGraph::Duration(std::int64_t& out) const
{
    return m_private->Duration(out);
}

bool TFilterGraph::CurrentPosition(std::int64_t& out) const
{
    return m_private->CurrentPosition(out);
}

bool TFilterGraph::SeekTo(std::int64_t position100ns)
{
    return m_private->SeekTo(position100ns);
}

void TFilterGraph::Link(GraphClient* client)
{
    if (!client || std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
        return;
    m_clients.push_back(client);
    // The last FrameSink linked takes the frames from an earlier one.
    if (auto* sink = dynamic_cast<FrameSink*>(client)) {
        m_frameSink = sink;
        m_private->SetFrameSink(sink);
    }
    if (Active())
        client->GraphCreated(*this);
}

void TFilterGraph::Unlink(GraphClient* client)
{
    std::erase(m_clients, client);
    // A client that is no FrameSink casts to null, which matches only when no sink is set.
    if (client && m_frameSink == dynamic_cast<FrameSink*>(client)) {
        m_frameSink = nullptr;
        m_private->SetFrameSink(nullptr);
    }
}

void TFilterGraph::tellClients(void (GraphClient::*notification)())
{
    // Walks a copy, so a client may link or unlink inside its callback without breaking the loop.
    for (GraphClient* client : std::vector(m_clients))
        (client->*notification)();
}

void RelinkGraphClient(GraphClient* client, QPointer<TFilterGraph>& linked, TFilterGraph* graph)
{
    if (graph == linked)
        return;
    if (linked)
        linked->Unlink(client);
    // Set before Link, which may call GraphCreated at once, so the client already finds its new
    // graph in linked.
    linked = graph;
    if (linked)
        linked->Link(client);
}
