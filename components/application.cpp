/*
 * Owns the QApplication and turns exceptions from handlers into message boxes. HandleGuarded
 * catches, ShowException adds the stored title, and report decodes the text and shows a modal box,
 * or hands it to the recorder if one is set. The global Application points to the TApplication
 * constructed last, until that one is destroyed; without one, the title is derived from the
 * executable path.
 */
#include "components/application.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>
#include <string_view>

TApplication* Application = nullptr;

namespace {

TApplication::Report& reportForTests()
{
    static TApplication::Report report;
    return report;
}

// Texts of CP949 origin (a subtitle's start time) that are not valid UTF-8. Undecodable bytes
// become U+FFFD so a bad message still shows.
QString decodeCp949(std::string_view bytes)
{
    iconv_t converter = iconv_open("UTF-8", "CP949");
    if (converter == iconv_t(-1))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    // Each round converts up to 256 output bytes, and what was converted before an error is kept.
    // E2BIG only means that the buffer is full, so the loop goes on with the rest.
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, size_t(outPtr - buffer));
        if (result != size_t(-1) || errno == E2BIG)
            continue;
        out += "\xEF\xBF\xBD";
        if (errno == EINVAL) // truncated sequence at the end
            break;
        // Steps over one invalid byte and tries again from the next.
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

QString decodeMessage(std::string_view bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError())
        return text;
    return decodeCp949(bytes);
}

QString reportText(std::string_view message)
{
    QString text = decodeMessage(message);
    // Compares character codes: "not found" gains a full stop, while a final '.', '!' or ')' is
    // not above '.' and stays as it is. The unsigned cast makes bytes from 0x80 up count as
    // higher.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += QLatin1Char('.');
    return text;
}

void report(const QString& title, std::string_view message)
{
    const QString text = reportText(message);
    if (reportForTests()) {
        reportForTests()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString currentTitle()
{
    if (Application)
        return Application->Title();
    return ApplicationTitleFor(QCoreApplication::applicationFilePath());
}

} // namespace

// Cuts at the first dot, not the last: "/opt/MyPLAYER.x86.bin" gives "Myplayer".
QString ApplicationTitleFor(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    // The first character stays as it is, even when it is a surrogate pair.
    const qsizetype firstLength = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(firstLength) + name.mid(firstLength).toLower();
}

// applicationFilePath() needs the QApplication, so m_app has to be initialised before m_title.
TApplication::TApplication(int& argc, char** argv)
    : m_app(std::make_unique<QApplication>(argc, argv)),
      m_title(ApplicationTitleFor(QCoreApplication::applicationFilePath()))
{
    Application = this;
}

TApplication::~TApplication()
{
    // A later instance may have taken the pointer over; it is then left alone.
    if (Application == this)
        Application = nullptr;
}

int TApplication::Run()
{
    return QApplication::exec();
}

void TApplication::Terminate()
{
    // Queued, so a request made before the loop starts still ends it.
    QMetaObject::invokeMethod(m_app.get(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void TApplication::ShowException(const std::exception& error)
{
    report(m_title, error.what());
}

void TApplication::SetReportForTests(Report recorder)
{
    reportForTests() = std::move(recorder);
}

void HandleGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        if (Application)
            Application->ShowException(error);
        else
            report(currentTitle(), error.what());
    } catch (...) {
        // There is no what() to read here, hence the fixed text.
        report(currentTitle(), "Unknown failure");
    }
}
