/*
 * Drives the player's real main window inside a test process. PreparePlayerTestEnvironment has to
 * run before the application object exists, because Qt picks its platform then. The fixture puts a
 * recorder in place of the application's report, so what the guard reports ends up in m_reports.
 * NewWindow must come before any helper that goes through m_window. The waits poll the graph's
 * position while events keep running.
 */
#include "player_fixture.h"

#include "components/base/application.h"
#include "components/base/cp949.h"
#include "player/main_unit.h"
#include "subtitles/subtitle_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <fstream>
#include <stdexcept>

namespace {

// Bounds for waits on playback: far above what a loaded machine needs.
constexpr int PlaybackWaitMs = 20000;

// The test texts are written in UTF-8; one that code page 949 cannot hold does not come back.
std::string toCp949(const std::string& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    std::string bytes = EncodeCP949(text);
    if (DecodeCP949(bytes) != text)
        throw std::runtime_error("text not representable in CP949");
    return bytes;
}

} // namespace

void PreparePlayerTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TFilterGraph::SetAudioSinkForTests("fakesink");
}

PlayerFixture::PlayerFixture()
    : m_scratch(std::make_unique<QTemporaryDir>())
{
    // A wrong title is folded into the recorded text, so a test that compares texts or expects
    // none fails on it.
    TApplication::SetReportForTests([this](const QString& title, const QString& text) {
        if (Application && title != Application->Title())
            m_reports << QStringLiteral("wrong title %1: %2").arg(title, text);
        else
            m_reports << text;
    });
}

PlayerFixture::~PlayerFixture()
{
    // The window goes while the recorder is still installed, so a report raised during its
    // destruction does not reach a real dialog.
    m_window.reset();
    TApplication::SetReportForTests({});
}

TForm1& PlayerFixture::NewWindow()
{
    // The old window is destroyed before the globals are reset; otherwise its destruction could
    // touch the state prepared for the new one.
    m_window.reset();
    SAMIItems.clear();
    SAMIIndex = 0;
    SAMIBody.clear();
    LastKey = '\0';
    VideoHeight = 0;
    VideoWidth = 0;
    m_reports.clear();
    m_window = std::make_unique<TForm1>();
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        throw std::runtime_error("main window not exposed");
    return *m_window;
}

void PlayerFixture::DropWindow()
{
    m_window.reset();
}

void PlayerFixture::Choose(TAction* action)
{
    HandleGuarded([action] { action->Execute(); });
}

void PlayerFixture::OpenByDialog(const std::optional<std::string>& path)
{
    // The chooser holds its own copy of path and stays installed after this call, until another
    // one replaces it.
    m_window->OD->ChooserForTests = [path] { return path; };
    Choose(m_window->ActFileOpen);
}

std::int64_t PlayerFixture::Position() const
{
    // -1 means that the graph gave no answer, which is why WaitForPosition(-1) ends at the first
    // position of zero or more.
    std::int64_t position = -1;
    if (!m_window->FilterGraph->CurrentPosition(position))
        return -1;
    return position;
}

bool PlayerFixture::WaitForPosition(std::int64_t atLeast100ns)
{
    QDeadlineTimer deadline(PlaybackWaitMs);
    while (!deadline.hasExpired()) {
        if (Position() > atLeast100ns)
            return true;
        // qWait runs the event loop between polls; a plain sleep would hold up the window's own
        // events.
        QTest::qWait(20);
    }
    return false;
}

bool PlayerFixture::PositionGrows()
{
    // The graph may not answer while it changes state; the first answer is the start.
    if (!WaitForPosition(-1))
        return false;
    return WaitForPosition(Position() + 2'000'000); // 200 ms of playback
}

QString PlayerFixture::ScratchPath(const QString& name) const
{
    return m_scratch->filePath(name);
}

std::string PlayerFixture::Bytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

std::string WriteFile(const QString& path, const std::string& bytes)
{
    const std::string name = PlayerFixture::Bytes(path);
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + name);
    return name;
}

void WriteSAMI(const std::string& mediaPath, std::initializer_list<SAMIBlock> blocks)
{
    std::string text = "<SAMI>\r\n<HEAD><TITLE>test</TITLE></HEAD>\r\n<BODY>\r\n";
    for (const SAMIBlock& block : blocks)
        text += "<SYNC Start=" + block.start + "><P Class=KRCC>" + block.text + "\r\n";
    text += "</BODY>\r\n</SAMI>\r\n";
    // The text is converted before WriteFile is entered, so one that cannot be represented throws
    // without leaving a truncated file behind.
    WriteFile(QFile::decodeName(QByteArray::fromStdString(SubtitlePathFor(mediaPath))),
              toCp949(text));
}
