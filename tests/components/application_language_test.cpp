// Qt's own texts in the desktop's language: the default report's button and the open dialog's
// labels, on the real widgets. ctest runs this once per desktop language, with
// KV_EXPECTED_LANGUAGE naming the texts its environment must give (ko: Korean, en: English).
// The program's own texts stay as they are in every language.

#include "components/base/application.h"
#include "components/window/open_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {

struct QtTexts {
    QString ok;
    QString fileName;
    QString lookIn;
    QString open;
};

QtTexts expectedTexts()
{
    const QByteArray language = qgetenv("KV_EXPECTED_LANGUAGE");
    if (language == "ko")
        return {"확인", "파일 이름(&N):", "다음에서 찾기:", "열기(&O)"};
    if (language == "en")
        return {"OK", "File &name:", "Look in:", "&Open"};
    qFatal("KV_EXPECTED_LANGUAGE must be ko or en");
}

// Acts on the modal window of type Window once the caller has shown it; closes whatever is
// modal when that is something else, so that a failure cannot hang the test.
template <class Window>
void whenShown(const std::function<void(Window&)>& act)
{
    QTimer::singleShot(0, qApp, [act] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            QApplication::activeModalWidget()->close();
            QFAIL("another window is modal");
        }
        act(*window);
    });
}

} // namespace

class ApplicationLanguageTest : public QObject {
    Q_OBJECT

private slots:
    void reportButtonInTheDesktopsLanguage()
    {
        QString button;
        QString text;
        QString title;
        whenShown<QMessageBox>([&](QMessageBox& box) {
            button = box.button(QMessageBox::Ok)->text();
            text = box.text();
            title = box.windowTitle();
            box.button(QMessageBox::Ok)->click();
        });
        HandleGuarded([] { throw std::runtime_error("Resource not found"); });
        QCOMPARE(button, expectedTexts().ok);
        QCOMPARE(text, QStringLiteral("Resource not found."));
        QCOMPARE(title, Application->Title());
    }

    void openDialogInTheDesktopsLanguage()
    {
        TOpenDialog od;
        od.Filter = QStringLiteral("동영상 파일|*.avi;*.wmv;*.asf;*.mpg");
        QString fileName;
        QString lookIn;
        QString open;
        QStringList types;
        whenShown<QFileDialog>([&](QFileDialog& dialog) {
            fileName = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
            lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
            open = dialog.labelText(QFileDialog::Accept);
            types = dialog.nameFilters();
            dialog.reject();
        });
        QVERIFY(!od.Execute(nullptr));
        QCOMPARE(fileName, expectedTexts().fileName);
        QCOMPARE(lookIn, expectedTexts().lookIn);
        QCOMPARE(open, expectedTexts().open);
        QCOMPARE(types, QStringList{QStringLiteral("동영상 파일 (*.avi *.wmv *.asf *.mpg)")});
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    ApplicationLanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "application_language_test.moc"
