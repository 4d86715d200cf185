// Files dropped on the target: taken as a link only, the local paths in the drop's order, OnDrop
// once after the data has been read and only when something was read.

#include "components/window/drop_target.h"
#include "components/window/panel.h"

#include "tests/support/report_recorder.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace {

struct DropResult {
    bool entered = false;
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Sends the drag enter and then the drop straight to the receiver. The enter has to come first,
// because QApplication delivers a drop to the widget that accepted the enter. The drop is sent
// even after a refused enter, so callers can check that it is not taken either. Both sends are
// synchronous, so the mime data can live on the stack.
DropResult dragAndDrop(QWidget* receiver, const QList<QUrl>& urls,
                       Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
{
    QMimeData data;
    data.setUrls(urls);
    const QPointF pos(20, 20);
    DropResult result;
    QDragEnterEvent enter(pos.toPoint(), offered, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &enter);
    result.entered = enter.isAccepted();
    QDropEvent drop(pos, offered, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &drop);
    result.dropped = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

// Expected paths in the file system's encoding, for comparison with the byte strings
// DroppedFiles() returns.
std::string bytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

class DropTargetTest : public QObject {
    Q_OBJECT

    ReportRecorder m_reports;

private slots:
    // QtTest runs this before each test function, so a report left by one test cannot count in the
    // next.
    void init() { m_reports.texts.clear(); }

    void threeFilesInOrder()
    {
        TPanel surface;
        // Owned by the surface as its child. It covers the drop position (20, 20), and no drops
        // are enabled on it here.
        auto* captionStrip = new TPanel(&surface);
        captionStrip->setGeometry(0, 0, 100, 40);
        TDropFileTarget target;
        target.SetTarget(&surface);
        QVERIFY(surface.acceptDrops());
        int drops = 0;
        std::vector<std::string> seen;
        // Copies the list inside the handler, which shows that the paths are already there when
        // OnDrop runs.
        target.OnDrop = [&] {
            ++drops;
            seen = target.DroppedFiles();
        };

        // Deliberately not in alphabetical order, so a sorted list would fail. The web address
        // goes in between the second and third paths and must vanish without disturbing their
        // order.
        const QStringList paths = {"/tmp/b clip.avi", "/tmp/a.wmv", "/tmp/영화/c.MPG"};
        // A drop on a child that takes no drops reaches the target.
        const DropResult result = dragAndDrop(
            captionStrip, {QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]),
                           QUrl(QStringLiteral("https://example.org/x.avi")),
                           QUrl::fromLocalFile(paths[2])});
        QVERIFY(result.entered);
        QVERIFY(result.dropped);
        // Copy and move were offered as well, yet link is the action reported back.
        QCOMPARE(result.action, Qt::LinkAction);
        QCOMPARE(drops, 1);
        QCOMPARE(seen, (std::vector<std::string>{bytes(paths[0]), bytes(paths[1]), bytes(paths[2])}));
    }

    void refusedDrops()
    {
        TPanel surface;
        TDropFileTarget target;
        target.SetTarget(&surface);
        int drops = 0;
        target.OnDrop = [&] { ++drops; };

        // The source must allow a link.
        DropResult result = dragAndDrop(&surface, {QUrl::fromLocalFile("/tmp/a.avi")},
                                        Qt::CopyAction | Qt::MoveAction);
        QVERIFY(!result.entered);
        QVERIFY(!result.dropped);
        // Nothing local to read: the drag is welcome, as only its format is looked at before
        // the drop, but the drop takes nothing.
        result = dragAndDrop(&surface, {QUrl(QStringLiteral("https://example.org/a.avi"))});
        QVERIFY(result.entered);
        QVERIFY(!result.dropped);
        result = dragAndDrop(&surface, {});
        QVERIFY(!result.dropped);
        QCOMPARE(drops, 0);
        QVERIFY(target.DroppedFiles().empty());

        // Withdrawn: the surface takes no more drops.
        target.SetTarget(nullptr);
        QVERIFY(!surface.acceptDrops());
        result = dragAndDrop(&surface, {QUrl::fromLocalFile("/tmp/a.avi")});
        QVERIFY(!result.dropped);
        QCOMPARE(drops, 0);
    }

    void failingHandlerIsReported()
    {
        TPanel surface;
        TDropFileTarget target;
        target.SetTarget(&surface);
        // The exception must not escape through sendEvent. The drop still counts as taken, and the
        // message arrives in the report with a full stop added.
        target.OnDrop = [] { throw std::runtime_error("'12a' is not a valid integer value"); };
        const DropResult result = dragAndDrop(&surface, {QUrl::fromLocalFile("/tmp/a.avi")});
        QVERIFY(result.dropped);
        QCOMPARE(m_reports.texts, QStringList{"'12a' is not a valid integer value."});
    }

    // The widget may be destroyed before the target that watches it: Target() then gives null, and
    // withdrawing afterwards must not touch the dead widget.
    void targetGoneFirst()
    {
        TDropFileTarget target;
        auto surface = std::make_unique<TPanel>();
        target.SetTarget(surface.get());
        surface.reset();
        QCOMPARE(target.Target(), nullptr);
        target.SetTarget(nullptr);
    }
};

QTEST_MAIN(DropTargetTest)
#include "drop_target_test.moc"
