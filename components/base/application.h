#pragma once
// The application object: title, message loop and the default exception report. Qt's own
// texts (the file dialog's, the message box's buttons) follow the desktop's language; the
// program's own texts are not translated.

#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QApplication;
class QMessageBox;
class QTranslator;

class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The executable's name without its folder, cut at its first ".", all after the first
    // character in lower case.
    QString Title() const { return m_title; }

    int Run();
    void Terminate();

    // The default exception report: a modal box with the text (a "." appended when its last
    // byte sorts after "."), the title, an error icon and OK. One box is made and shown again
    // for each report (every new box adds its icons' pixmaps to Qt's pixmap cache); a report
    // made while it is shown gets a box of its own.
    void ShowException(const std::exception& error);

    // Tests record reports instead of showing a modal box.
    using Report = std::function<void(const QString& title, const QString& text)>;
    static void SetReportForTests(Report report);

private:
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<QTranslator> m_qtTexts; // goes before the application object
    QString m_title;
    QPointer<QMessageBox> m_reportBox; // its parent, the window active then, may delete it
};

extern TApplication* Application;

// Runs program code from a Qt entry point (an event, a timer tick, a menu command, a bus message,
// a drop). An exception that leaves it goes to the default exception report; nothing unwinds
// through Qt. Every entry guards itself, nested ones too, so a failure is reported by the
// innermost guard it leaves: an event that a modal loop delivers (the open dialog, a message
// box, a menu) is reported there, and the command that opened the loop goes on. An event that a
// program write raises (a setter's OnChange, a size request's OnResize) runs inside the write,
// unguarded, so its failure leaves through the write into the handler that made it.
void HandleGuarded(const std::function<void()>& handler);

// The title rule on its own, for tests.
QString ApplicationTitleFor(const QString& executablePath);
