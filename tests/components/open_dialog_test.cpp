// The open dialog, the real Qt dialog on the offscreen platform: the one file type matching its
// extensions in any letter case, a typed name that names no file, and the last choice kept.

#include "components/window/open_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString MediaFilter = QStringLiteral("동영상 파일|*.avi;*.wmv;*.asf;*.mpg");

// The names the dialog's file list offers for choosing, in the directory it shows.
QStringList offeredNames(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view || !view->model())
        return {};
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const QModelIndex index = view->model()->index(row, 0, root);
        if (index.flags() & Qt::ItemIsEnabled)
            names << index.data().toString();
    }
    names.sort();
    return names;
}

// Acts on the dialog once Execute has shown it.
void whenShown(const std::function<void(QFileDialog&)>& act)
{
    QTimer::singleShot(0, qApp, [act] {
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())));
        act(*dialog);
    });
}

} // namespace

class OpenDialogTest : public QObject {
    Q_OBJECT

private slots:
    void filterNotation()
    {
        QCOMPARE(TOpenDialog::NameFilters(MediaFilter),
                 QStringList{QStringLiteral("동영상 파일 (*.avi *.wmv *.asf *.mpg)")});
        QCOMPARE(TOpenDialog::NameFilters(QStringLiteral("A|*.a|B|*.b;*.c")),
                 (QStringList{"A (*.a)", "B (*.b *.c)"}));
        QCOMPARE(TOpenDialog::NameFilters(QString()), QStringList());
        QCOMPARE(TOpenDialog::NameFilters(QStringLiteral("dangling")), QStringList());
    }

    void listsMediaInAnyCaseAndTakesATypedName()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* name : {"clip.avi", "CLIP2.AVI", "Talk.Wmv", "news.asf", "old.MPG",
                                 "clip.smi", "notes.txt", "avi"}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TOpenDialog od;
        od.Filter = MediaFilter;

        // First use: choose a file by name, then type a name that names no file.
        QStringList offered;
        QString title;
        whenShown([&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            dialog.setDirectory(dir.path());
            QTRY_COMPARE((offered = offeredNames(dialog)).size(), 5);
            auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            nameBox->setText(QStringLiteral("새 영화.avi"));
            QTest::keyClick(nameBox, Qt::Key_Return);
        });
        QVERIFY(od.Execute(nullptr));
        QCOMPARE(offered, (QStringList{"CLIP2.AVI", "Talk.Wmv", "clip.avi", "news.asf", "old.MPG"}));
        QCOMPARE(title, QFileDialog().windowTitle());
        const std::string typed = QFile::encodeName(dir.filePath(QStringLiteral("새 영화.avi")))
                                      .toStdString();
        QCOMPARE(od.FileName(), typed);

        // Next time it starts with that file; a cancel keeps it.
        QString startName;
        QString startDir;
        bool resizable = false;
        QString selected;
        whenShown([&](QFileDialog& dialog) {
            auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            startName = nameBox->text();
            selected = nameBox->selectedText(); // typing replaces it
            startDir = dialog.directory().absolutePath();
            resizable = dialog.isSizeGripEnabled();
            dialog.reject();
        });
        QVERIFY(!od.Execute(nullptr));
        QCOMPARE(startName, QStringLiteral("새 영화.avi"));
        QCOMPARE(selected, startName);
        QCOMPARE(startDir, QDir(dir.path()).absolutePath());
        QVERIFY(resizable);
        QCOMPARE(od.FileName(), typed);
    }

    // The Qt dialog is kept from one use to the next: a completion list that is open when it
    // closes goes with it, and the next use starts afresh with completion working.
    void completionListClosesWithTheDialog()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* name : {"clip one.avi", "clip two.avi"}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TOpenDialog od;
        od.Filter = MediaFilter;
        QCompleter* completer = nullptr;
        bool listShown = false;
        QString startName = QStringLiteral("not shown");
        const auto typeAndCancel = [&](QFileDialog& dialog) {
            auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            startName = nameBox->text();
            completer = nameBox->completer();
            // Completion follows typing only in a focused name box.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            nameBox->setFocus();
            QTest::keyClicks(nameBox, dir.filePath(QStringLiteral("cli")));
            listShown = QTest::qWaitFor([&] { return completer->popup()->isVisible(); });
            dialog.reject();
        };
        whenShown(typeAndCancel);
        QVERIFY(!od.Execute(nullptr));
        QVERIFY(listShown);
        QVERIFY(!completer->popup()->isVisible());

        // A name typed before a cancel is no choice: the next use starts empty, as the first.
        listShown = false;
        whenShown(typeAndCancel);
        QVERIFY(!od.Execute(nullptr));
        QCOMPARE(startName, QString());
        QVERIFY(listShown);
        QVERIFY(!completer->popup()->isVisible());
    }

    void chooserForTests()
    {
        TOpenDialog od;
        od.ChooserForTests = [] { return std::optional<std::string>("/tmp/x.avi"); };
        QVERIFY(od.Execute(nullptr));
        QCOMPARE(od.FileName(), std::string("/tmp/x.avi"));
        od.ChooserForTests = [] { return std::optional<std::string>(); };
        QVERIFY(!od.Execute(nullptr));
        QCOMPARE(od.FileName(), std::string("/tmp/x.avi"));
    }
};

QTEST_MAIN(OpenDialogTest)
#include "open_dialog_test.moc"
