#pragma once
// What the player's tests share: a fresh main window with the unit state reset, a recorder in
// place of the exception report, the commands run as the menu runs them, and waits on playback.

#include "player/main_window.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PlayerFixture {
public:
    PlayerFixture();
    ~PlayerFixture();

    // Resets the unit-level state as at program start, then builds and shows a new window.
    TForm1& NewWindow();
    TForm1& Window() { return *m_window; }
    void DropWindow();

    // The exception reports shown since the window was built (texts only; titles are checked
    // to be the application's).
    const QStringList& Reports() const { return m_reports; }
    void ClearReports() { m_reports.clear(); }

    // Runs an action as its menu item does: through the guard.
    static void Choose(TAction* action);
    // "파일 열기" with the dialog answering path (nothing: cancelled).
    void OpenByDialog(const std::optional<std::string>& path);

    // Waits until the graph's position has grown past atLeast100ns; false after a generous bound.
    bool WaitForPosition(std::int64_t atLeast100ns);
    std::int64_t Position() const;
    // True while the position keeps growing over a stretch of event processing.
    bool PositionGrows();

    // A scratch folder for files the test writes (subtitle files, broken media).
    QString ScratchPath(const QString& name) const;
    static std::string Bytes(const QString& path);

private:
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<TForm1> m_window;
    QStringList m_reports;
};

// Writes bytes to a file; returns its path bytes.
std::string WriteFile(const QString& path, const std::string& bytes);

// A ".smi" file beside mediaPath with the given SYNC blocks (start, text) in code page 949.
struct SAMIBlock {
    std::string start;
    std::string text;
};
void WriteSAMI(const std::string& mediaPath, std::initializer_list<SAMIBlock> blocks);

// Builds a main() that owns the application object, as the program's does.
#define PLAYER_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char** argv)                                                               \
    {                                                                                             \
        PreparePlayerTestEnvironment();                                                           \
        TApplication application(argc, argv);                                                     \
        TestObject test;                                                                          \
        return QTest::qExec(&test, argc, argv);                                                   \
    }

// Offscreen platform and a fake audio sink, unless the caller chose otherwise.
void PreparePlayerTestEnvironment();
