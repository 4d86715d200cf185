// The application object: the title rule, the guard and the default report's text, and the
// message loop's end. Runs under a real TApplication.

#include "components/base/application.h"
#include "components/base/exceptions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// The report box that is modal now, once it is shown; nullptr after a generous bound.
QMessageBox* shownBox(const QMessageBox* other = nullptr)
{
    QMessageBox* box = nullptr;
    // When the wait times out, box may still point to the other box or to one not yet visible, so
    // the result of the wait decides, not the pointer.
    const bool shown = QTest::qWaitFor([&] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box != other && box->isVisible();
    });
    return shown ? box : nullptr;
}

} // namespace

// Qt Test runs the slots in the order of declaration, which the last one relies on. The report
// function set by one slot stays in place for those after it until another replaces it.
class ApplicationTest : public QObject {
    Q_OBJECT

    QStringList m_titles;
    QStringList m_texts;

    // Runs failing under the guard with the report box replaced by a collector. Both lists are
    // emptied first, so afterwards they hold the reports of this call alone, and empty lists mean
    // that nothing was reported.
    void report(const std::function<void()>& failing)
    {
        m_titles.clear();
        m_texts.clear();
        TApplication::SetReportForTests([this](const QString& title, const QString& text) {
            m_titles << title;
            m_texts << text;
        });
        HandleGuarded(failing);
    }

private slots:
    void titleRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("exe") << "/usr/bin/KestraVel.exe" << "Kestravel";
        // The first character is not raised to upper case, only the ones after it are lowered:
        // "kESTRAVEL" gives "kestravel".
        QTest::newRow("first kept as is") << "kESTRAVEL" << "kestravel";
        QTest::newRow("first dot cuts") << "/opt/Kestravel.tar.gz" << "Kestravel";
        QTest::newRow("folder dots ignored") << "/opt/v1.2/PLAYER" << "Player";
        QTest::newRow("not only ASCII") << "/bin/ÄÖÜ" << "Äöü";
        // The name begins with its first dot, so cutting there leaves nothing.
        QTest::newRow("hidden file") << "/bin/.kestravel" << "";
        QTest::newRow("folder only") << "/usr/bin/" << "";
        QTest::newRow("empty") << "" << "";
    }
    void titleRule()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitleFor(path), title);
    }

    void titleOfThisProgram()
    {
        QVERIFY(Application);
        QCOMPARE(Application->Title(),
                 ApplicationTitleFor(QCoreApplication::applicationFilePath()));
        // Ties the test to the name of its executable: built under another name, it fails here.
        QCOMPARE(Application->Title(), QStringLiteral("application_test"));
    }

    void reportText_data()
    {
        // The messages are raw bytes because some rows hold code page 949 text, which a QString
        // column could not carry unchanged.
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("integer") << QByteArray("'12a' is not a valid integer value")
                                 << "'12a' is not a valid integer value.";
        QTest::newRow("ends in dot") << QByteArray("Resource not found. ($80070002).")
                                     << "Resource not found. ($80070002).";
        // ")" (0x29) sorts before ".", so it gets no dot; "/" (0x2F) sorts after.
        QTest::newRow("ends in parenthesis") << QByteArray("failed ($80004005)") << "failed ($80004005)";
        // "!" is 0x21, "," 0x2C and "-" 0x2D, all below "." at 0x2E, so these three rows get no
        // dot; "0" at 0x30 lies above it and does.
        QTest::newRow("ends in bang") << QByteArray("stop!") << "stop!";
        QTest::newRow("ends in comma") << QByteArray("a,") << "a,";
        QTest::newRow("ends in hyphen") << QByteArray("a-") << "a-";
        QTest::newRow("ends in slash") << QByteArray("/tmp/") << "/tmp/.";
        QTest::newRow("ends in digit") << QByteArray("code 0") << "code 0.";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("UTF-8") << QByteArray("파일 없음") << "파일 없음.";
        // A start text of code page 949: its last byte is above 0x7F, so a dot follows.
        QTest::newRow("CP949") << QByteArray("'\xB0\xA1' is not a valid integer value: '\xB0\xA1")
                               << "'가' is not a valid integer value: '가.";
        QTest::newRow("broken CP949") << QByteArray("bad \xFF") << "bad \uFFFD.";
    }
    void reportText()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, shown);
        report([&] { throw std::runtime_error(message.toStdString()); });
        QCOMPARE(m_texts, QStringList{shown});
        QCOMPARE(m_titles, QStringList{Application->Title()});
    }

    void guardCatchesEverything()
    {
        report([] { throw EDirectShowException("Not found ($80070002).", 0x80070002); });
        QCOMPARE(m_texts, QStringList{"Not found ($80070002)."});
        // An int carries no message, so only the presence of some text is checked.
        report([] { throw 42; });
        QCOMPARE(m_texts.size(), 1);
        QVERIFY(!m_texts[0].isEmpty());
        // With nothing thrown the collector is not called, and the list stays as empty as report
        // made it.
        report([] {});
        QVERIFY(m_texts.isEmpty());
    }

    // A tick that fails inside a modal loop is reported there; the command that runs the loop
    // goes on.
    void nestedEntryReportsItsOwnFailure()
    {
        bool commandWentOn = false;
        report([&] {
            QEventLoop modal;
            // The timer fires only once modal.exec runs. If the inner guard let the exception out,
            // quit would be skipped and the outer command would not go on in the normal way.
            QTimer::singleShot(0, &modal, [&] {
                HandleGuarded([] { throw std::runtime_error("tick failed"); });
                modal.quit();
            });
            modal.exec();
            commandWentOn = true;
        });
        QCOMPARE(m_texts, QStringList{"tick failed."});
        QVERIFY(commandWentOn);
    }

    // The real box, one after another and one inside another: each shows its own report.
    void reportBoxes()
    {
        // An empty function takes the collector of the earlier slots away, so that real boxes
        // appear.
        TApplication::SetReportForTests({});
        QStringList texts;
        QStringList titles;
        const auto record = [&](QMessageBox* box) {
            texts << (box ? box->text() : QStringLiteral("no box"));
            titles << (box ? box->windowTitle() : QString());
        };
        // Set before the failing call, because HandleGuarded returns only when its box is closed;
        // the timer fires inside the box's own event loop.
        QTimer::singleShot(0, qApp, [&] {
            // The QPointer turns null if the box is destroyed while the nested report below is
            // running, which the check before the last click relies on.
            QPointer<QMessageBox> outer = shownBox();
            record(outer);
            QTimer::singleShot(0, qApp, [&] {
                // The first box is still open, so it is passed along to make the wait hold out for
                // a different one.
                QMessageBox* inner = shownBox(outer);
                record(inner);
                if (inner)
                    inner->button(QMessageBox::Ok)->click();
            });
            HandleGuarded([] { throw std::runtime_error("while the first is shown"); });
            if (outer)
                outer->button(QMessageBox::Ok)->click();
        });
        HandleGuarded([] { throw std::runtime_error("first"); });
        // A fresh timer after the first two boxes are gone: the third report must bring up a box
        // of its own.
        QTimer::singleShot(0, qApp, [&] {
            QMessageBox* box = shownBox();
            record(box);
            if (box)
                box->button(QMessageBox::Ok)->click();
        });
        HandleGuarded([] { throw std::runtime_error("second"); });
        // Order of recording: the outer box, the one raised while it was open, then the later one.
        QCOMPARE(texts, (QStringList{"first.", "while the first is shown.", "second."}));
        QCOMPARE(titles, QStringList(3, Application->Title()));
    }

    // Last: ends the loop that it starts, then checks a request made before the loop ran.
    void terminateEndsTheLoop()
    {
        // The zero timer waits for the loop, so this request arrives while Run is already running.
        QTimer::singleShot(0, qApp, [] { Application->Terminate(); });
        QCOMPARE(Application->Run(), 0);
        // Here the request comes first; Run has to return at once, since nothing else would end it
        // and the test would hang.
        Application->Terminate();
        QCOMPARE(Application->Run(), 0);
    }
};

int main(int argc, char** argv)
{
    // Must exist before the slots run: they use Application, qApp and real message boxes.
    TApplication application(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
