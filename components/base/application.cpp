#include "components/base/application.h"

#include "components/base/cp949.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStringDecoder>
#include <QTranslator>

#include <optional>
#include <string_view>

TApplication* Application = nullptr;

namespace {

TApplication::Report& reportForTests()
{
    static TApplication::Report report;
    return report;
}

QString decodeMessage(std::string_view bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError())
        return text;
    // A subtitle's start text keeps its code-page-949 bytes.
    return DecodeCP949(bytes);
}

QString reportText(std::string_view message)
{
    QString text = decodeMessage(message);
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += QLatin1Char('.');
    return text;
}

// kept, when given, holds a box that this and later reports show again; a report made while
// it waits for its OK gets a box of its own.
void report(const QString& title, std::string_view message, QPointer<QMessageBox>* kept = nullptr)
{
    const QString text = reportText(message);
    if (reportForTests()) {
        reportForTests()(title, text);
        return;
    }
    const bool useKept = kept && !(*kept && (*kept)->isVisible());
    if (useKept && !*kept)
        *kept = new QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok);
    std::optional<QMessageBox> own;
    QMessageBox& box =
        useKept ? **kept : own.emplace(QMessageBox::Critical, title, text, QMessageBox::Ok);
    QWidget* parent = QApplication::activeWindow();
    if (box.parentWidget() != parent)
        box.setParent(parent, box.windowFlags());
    box.setWindowTitle(title);
    box.setText(text);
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

TApplication::TApplication(int& argc, char** argv)
    : m_app(std::make_unique<QApplication>(argc, argv)),
      m_qtTexts(std::make_unique<QTranslator>()),
      m_title(ApplicationTitleFor(QCoreApplication::applicationFilePath()))
{
    Application = this;
    // QLocale reads the desktop's language from LC_ALL, LC_MESSAGES, LANG and LANGUAGE; a
    // language without Qt translations keeps Qt's English.
    if (m_qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTexts.get());
}

TApplication::~TApplication()
{
    delete m_reportBox;
    if (Application == this)
        Application = nullptr;
}

int TApplication::Run()
{
    return QApplication::exec();
}

void TApplication::Terminate()
{
    // Queued, so a request made before the loop starts still ends it. exit() rather than quit():
    // quit() asks every window to close first, and the main window's close is Close() itself.
    QMetaObject::invokeMethod(
        m_app.get(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TApplication::ShowException(const std::exception& error)
{
    report(m_title, error.what(), &m_reportBox);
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
        report(currentTitle(), "Unknown failure");
    }
}
