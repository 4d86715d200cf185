// The popup menu and the actions behind it: item sizes, captions and check marks taken from the
// actions, check states that run no handler, and choosing an item through the guard.

#include "components/menus/action.h"
#include "components/menus/popup_menu.h"

#include "tests/support/report_recorder.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// Measures with the menu's own font, and with mnemonics on, so that an ampersand marking a
// shortcut letter adds no width of its own.
int textWidth(const QMenu& menu, const QString& text)
{
    return menu.fontMetrics().boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, text)
        .width();
}

// Dark pixels in the check-mark box of an item: the mark is drawn there or nowhere.
int checkMarkInk(QMenu& menu, QAction* item)
{
    const QImage image = menu.grab().toImage();
    // Skips 4 pixels at the left and top of the item, then counts within 14 by 12 pixels, which
    // keeps the caption's dark text out of the count.
    const QRect box = menu.actionGeometry(item).adjusted(4, 4, 0, 0);
    int ink = 0;
    for (int y = box.top(); y < box.top() + 12; ++y) {
        // The comparison yields 0 or 1, so ink grows by one for each pixel darker than mid grey.
        for (int x = box.left(); x < box.left() + 14; ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    }
    return ink;
}

} // namespace

class PopupMenuTest : public QObject {
    Q_OBJECT

    ReportRecorder m_reports;

private slots:
    // Qt Test calls this before each test method, so a report left by one cannot satisfy or break
    // the next.
    void init() { m_reports.texts.clear(); }

    void itemGeometry()
    {
        TActionList list;
        auto* open = new TAction(&list);
        open->Caption = QStringLiteral("파일 열기");
        auto* control = new TAction(&list);
        control->Caption = QStringLiteral("컨트롤박스 보이기");
        auto* close = new TAction(&list);
        close->Caption = QStringLiteral("종료");
        // Constructing an action with the list enters it there, in order of construction.
        QCOMPARE(list.Actions(), (QList<TAction*>{open, control, close}));

        TsuiPopupMenu menu;
        TMenuItem* first = menu.Add(open);
        TMenuItem* second = menu.Add(control);
        TsuiPopupMenu* submenu = menu.AddSubmenu(QStringLiteral("자막관련 기능..."));
        TMenuItem* separator = menu.AddSeparator();
        TMenuItem* last = menu.Add(close);
        // Polishing settles the font before textWidth uses it, and adjustSize lays the items out
        // without showing the menu.
        menu.ensurePolished();
        menu.adjustSize();

        const int widest = std::max({textWidth(menu, open->Caption), textWidth(menu, control->Caption),
                                     textWidth(menu, QStringLiteral("자막관련 기능...")),
                                     textWidth(menu, close->Caption)});
        for (QAction* item : {static_cast<QAction*>(first), static_cast<QAction*>(second),
                              static_cast<QAction*>(submenu->OpeningItem()),
                              static_cast<QAction*>(last)}) {
            QCOMPARE(menu.actionGeometry(item).height(), 20);
            // All items share one width, set by the longest caption; the submenu's opening item
            // counts as well.
            QCOMPARE(menu.actionGeometry(item).width(), widest + 66);
        }
        QCOMPARE(menu.actionGeometry(separator).height(), 12);
        QCOMPARE(submenu->OpeningItem()->menu(), submenu);
        // QRect::bottom() is the last row inside the rectangle, so + 1 means that the items touch
        // without a gap.
        QCOMPARE(menu.actionGeometry(second).top(), menu.actionGeometry(first).bottom() + 1);
    }

    void checkStatesRunNoHandler()
    {
        TAction shadow;
        shadow.Caption = QStringLiteral("그림자 넣기");
        int runs = 0;
        shadow.OnExecute = [&] { ++runs; };
        TsuiPopupMenu menu;
        TsuiPopupMenu* submenu = menu.AddSubmenu(QStringLiteral("자막관련 기능..."));
        // One action stands behind items in two menus, and both have to follow its check state.
        TMenuItem* item = submenu->Add(&shadow);
        TMenuItem* elsewhere = menu.Add(&shadow);

        shadow.SetChecked(true);
        QVERIFY(item->isChecked());
        QVERIFY(elsewhere->isChecked());
        // Covers setting a state that already holds; this must not run the handler either.
        shadow.SetChecked(true);
        shadow.SetChecked(false);
        QVERIFY(!item->isChecked());
        QCOMPARE(runs, 0);

        submenu->adjustSize();
        // The zero count while unchecked shows that nothing else dark falls in the box, which
        // gives the later count its meaning.
        QCOMPARE(checkMarkInk(*submenu, item), 0);
        shadow.SetChecked(true);
        QVERIFY(checkMarkInk(*submenu, item) > 0);
    }

    void choosingRunsTheHandler()
    {
        TAction pause;
        pause.Caption = QStringLiteral("일시정지");
        int runs = 0;
        pause.OnExecute = [&] {
            ++runs;
            // The handler itself flips the state. The item must end up showing the action's state,
            // not a toggle of its own on top.
            pause.SetChecked(!pause.Checked());
        };
        TsuiPopupMenu menu;
        TMenuItem* item = menu.Add(&pause);
        item->trigger();
        QCOMPARE(runs, 1);
        QVERIFY(pause.Checked());
        QVERIFY(item->isChecked());

        // A handler that fails before it toggles: reported, and the mark stays the action's.
        pause.OnExecute = [] { throw std::runtime_error("Could not pause ($80004005)."); };
        // The exception must not escape trigger; the guard turns it into a report. The message
        // already ends in a full stop and arrives unchanged.
        item->trigger();
        QCOMPARE(m_reports.texts, QStringList{"Could not pause ($80004005)."});
        QVERIFY(pause.Checked());
        QVERIFY(item->isChecked());

        // Without a handler nothing runs and nothing changes.
        pause.OnExecute = nullptr;
        item->trigger();
        QVERIFY(item->isChecked());
    }

    void popupShowsCurrentCaptionsAtThePosition()
    {
        TAction action;
        action.Caption = QStringLiteral("before");
        TsuiPopupMenu menu;
        TMenuItem* item = menu.Add(&action);
        // Changed after the item was added, so the new text can appear only if the item takes it
        // from the action again.
        action.Caption = QStringLiteral("화면 2배 확대");

        QPoint shownAt;
        QString shownText;
        // Queued before Popup because the comparisons below read what it stores: it has to run
        // while Popup is still busy, and closing the menu lets Popup return.
        QTimer::singleShot(0, &menu, [&] {
            QTRY_VERIFY(menu.isVisible());
            shownAt = menu.pos();
            shownText = item->text();
            menu.close();
        });
        menu.Popup(QPoint(120, 90));
        QCOMPARE(shownAt, QPoint(120, 90));
        QCOMPARE(shownText, QStringLiteral("화면 2배 확대"));
    }
};

QTEST_MAIN(PopupMenuTest)
#include "popup_menu_test.moc"
