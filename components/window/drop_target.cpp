/*
 * Handles drags for another widget through an event filter, so that widget needs no drag code of
 * its own. SetTarget moves the filter between widgets, eventFilter answers the drag's events, and
 * drop stores the paths before it raises OnDrop. A drag of web links alone is accepted while it
 * moves and refused at the drop.
 */
#include "components/window/drop_target.h"

#include "components/base/application.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace {

std::vector<std::string> localFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return files;
}

// A drag is taken as a link only, so the source has to allow one. Only the offered format is
// looked at while the drag moves; the paths are read at the drop.
bool acceptable(const QDropEvent* event)
{
    return (event->possibleActions() & Qt::LinkAction) && event->mimeData() &&
           event->mimeData()->hasUrls();
}

} // namespace

TDropFileTarget::TDropFileTarget(QObject* parent)
    : QObject(parent)
{
}

TDropFileTarget::~TDropFileTarget()
{
    // Qt would drop the filter by itself, but the widget would go on accepting drops.
    SetTarget(nullptr);
}

void TDropFileTarget::SetTarget(QWidget* target)
{
    // Null once the widget has been destroyed, so a target may go first.
    if (m_target) {
        m_target->removeEventFilter(this);
        m_target->setAcceptDrops(false);
    }
    m_target = target;
    if (target) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

bool TDropFileTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (acceptable(drag)) {
            // Set explicitly because the proposed action may be a copy or a move.
            drag->setDropAction(Qt::LinkAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // True even for a refused drag, so the widget's own handlers never see it.
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop:
        drop(static_cast<QDropEvent*>(event));
        return true;
    default:
        return false;
    }
}

void TDropFileTarget::drop(QDropEvent* event)
{
    std::vector<std::string> files = localFiles(event->mimeData());
    // A refused drop leaves the previous drop's paths in m_files.
    if (!(event->possibleActions() & Qt::LinkAction) || files.empty()) {
        event->ignore();
        return;
    }
    m_files = std::move(files);
    event->setDropAction(Qt::LinkAction);
    event->accept();
    if (OnDrop)
        HandleGuarded(OnDrop);
}
