// Memory held per open: the real main window, opened again and again through its popup menu
// and the real file dialog, as a user would, inside one process. Prints the live heap and the
// resident size after the warm-up opens and after each stretch of measured opens.
//
// Usage: open_memory_probe KIND MEDIA [WARMUP MEASURED]
//   KIND good    "파일 열기", the path typed into the dialog, Enter; played until the third
//                block of the subtitles beside MEDIA is due
//        failed  the same for MEDIA that cannot be played; OK on the exception report
//        cancel  "파일 열기", then Escape in the dialog
// Output lines: "sample OPENS heap=BYTES rss=BYTES trimmed=BYTES" after the warm-up and after
// every 50 measured opens, then "result KIND opens=N heap=B/open rss=B/open trimmed=B/open".
// heap: bytes that malloc handed out and that are not freed, in every arena and mapping: what
// the program holds. rss: resident bytes. trimmed: resident bytes once malloc_trim has given
// the free pages of the arenas back; rss less trimmed is free memory that malloc kept.

#include "components/base/application.h"
#include "player/main_unit.h"
#include "player/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

enum class Kind { Good, Failed, Cancel };

struct Sample {
    int opens = 0;
    long long heap = 0;    // bytes handed out by malloc and not freed, every arena and mmap
    long long rss = 0;     // resident bytes
    long long trimmed = 0; // resident bytes after malloc_trim returned the free pages
};

long long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

Sample takeSample(int opens)
{
    Sample sample;
    sample.opens = opens;
    const struct mallinfo2 info = mallinfo2();
    sample.heap = static_cast<long long>(info.uordblks + info.hblkhd);
    sample.rss = residentBytes();
    malloc_trim(0);
    sample.trimmed = residentBytes();
    std::printf("sample %d heap=%lld rss=%lld trimmed=%lld\n", opens, sample.heap, sample.rss,
                sample.trimmed);
    std::fflush(stdout);
    return sample;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "open_memory_probe: %s\n", what);
    std::exit(1);
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Good:
        return "good";
    case Kind::Failed:
        return "failed";
    case Kind::Cancel:
        return "cancel";
    }
    return "";
}

Kind parseKind(const std::string& name)
{
    for (const Kind kind : {Kind::Good, Kind::Failed, Kind::Cancel})
        if (name == kindName(kind))
            return kind;
    fail("the kind is good, failed or cancel");
}

// Steps one open at a time from a polling timer, which also runs inside the dialog's and the
// report's modal loops.
class Driver : public QObject {
public:
    Driver(TForm1& window, Kind kind, std::string media, int warmup, int measured)
        : m_window(window), m_kind(kind), m_media(std::move(media)), m_warmup(warmup),
          m_total(warmup + measured), m_measured(measured)
    {
        // Counts finished commands, whether they ended in a failure or not.
        auto bound = m_window.ActFileOpen->OnExecute;
        m_window.ActFileOpen->OnExecute = [this, bound] {
            struct Finish {
                Driver* driver;
                ~Finish()
                {
                    driver->m_inCommand = false;
                    ++driver->m_finished;
                }
            } finish{this};
            m_inCommand = true;
            bound();
        };
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start(5);
        m_openTime.start();
    }

private:
    enum class Stage { Idle, MenuShown, DialogAnswered, Playing };

    void step()
    {
        if (m_openTime.elapsed() > 60 * 1000)
            fail(qPrintable(QStringLiteral("open %1 took over a minute").arg(m_opens)));
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (m_kind != Kind::Failed)
                fail(qPrintable(QStringLiteral("unexpected report: ") + box->text()));
            if (box->isVisible() && !m_actionPending) {
                m_reported = true;
                later([box] { box->button(QMessageBox::Ok)->click(); });
            }
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (dialog->isVisible() && m_stage == Stage::MenuShown && !m_actionPending)
                answer(*dialog);
            return;
        }
        switch (m_stage) {
        case Stage::Idle:
            if (!m_inCommand)
                startOpen();
            break;
        case Stage::MenuShown:
            if (auto* menu = QApplication::activePopupWidget();
                menu && menu->isVisible() && !m_actionPending)
                later([menu] {
                    QTest::keyClick(menu, Qt::Key_Down);
                    QTest::keyClick(menu, Qt::Key_Return);
                });
            break;
        case Stage::DialogAnswered:
            if (m_inCommand || m_finished != m_opens)
                break;
            if (m_kind == Kind::Failed && !m_reported)
                fail("the media meant to fail was played");
            m_stage = m_kind == Kind::Good ? Stage::Playing : Stage::Idle;
            break;
        case Stage::Playing:
            // Some ticks with captions, so that each open also shows what it loaded.
            if (SAMIIndex > 2)
                m_stage = Stage::Idle;
            break;
        }
    }

    // Input that may run a modal loop or the whole command goes in from a call of its own: a
    // timer's handler is not run again while it is still running.
    template <class Input>
    void later(Input input)
    {
        m_actionPending = true;
        QTimer::singleShot(0, this, [this, input] {
            m_actionPending = false;
            input();
        });
    }

    void startOpen()
    {
        if (m_opens == m_warmup || (m_opens > m_warmup && (m_opens - m_warmup) % 50 == 0)
            || m_opens == m_total)
            m_samples.push_back(takeSample(m_opens));
        if (m_opens == m_total) {
            report();
            QCoreApplication::exit(0);
            m_poll.stop();
            return;
        }
        ++m_opens;
        m_stage = Stage::MenuShown;
        m_reported = false;
        m_openTime.start();
        const QRect video = m_window.DSVideoWindowEx21->rect();
        m_window.suiPopupMenu1->popup(m_window.DSVideoWindowEx21->mapToGlobal(video.center()));
    }

    void answer(QFileDialog& dialog)
    {
        m_stage = Stage::DialogAnswered;
        if (m_kind == Kind::Cancel) {
            later([&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
            return;
        }
        auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameBox)
            fail("the file dialog has no name box");
        // Typed as a user types it, so that the name box's completion runs too.
        const QString path = QString::fromStdString(m_media);
        later([nameBox, path] {
            QTest::keyClick(nameBox, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(nameBox, path);
            QTest::keyClick(nameBox, Qt::Key_Return);
        });
    }

    void report() const
    {
        const Sample& first = m_samples.front();
        const Sample& last = m_samples.back();
        const double opens = last.opens - first.opens;
        std::printf("result %s opens=%d heap=%.0f B/open rss=%.0f B/open trimmed=%.0f B/open\n",
                    kindName(m_kind), m_measured, (last.heap - first.heap) / opens,
                    (last.rss - first.rss) / opens, (last.trimmed - first.trimmed) / opens);
        std::fflush(stdout);
    }

    TForm1& m_window;
    Kind m_kind;
    std::string m_media;
    int m_warmup;
    int m_total;
    int m_measured;
    int m_opens = 0;
    int m_finished = 0;
    bool m_inCommand = false;
    bool m_actionPending = false;
    bool m_reported = false;
    Stage m_stage = Stage::Idle;
    std::vector<Sample> m_samples;
    QTimer m_poll;
    QElapsedTimer m_openTime;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5)
        fail("usage: open_memory_probe good|failed|cancel MEDIA [WARMUP MEASURED]");
    const Kind kind = parseKind(argv[1]);
    const int warmup = argc == 5 ? std::atoi(argv[3]) : 20;
    const int measured = argc == 5 ? std::atoi(argv[4]) : 200;
    if (warmup < 0 || measured <= 0)
        fail("bad counts");

    TApplication application(argc, argv);
    TForm1 window;
    window.show();
    Driver driver(window, kind, argv[2], warmup, measured);
    return application.Run();
}
