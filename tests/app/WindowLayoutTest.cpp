// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's form: what a user can see and reach.

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Pelvar_TestGui.h"

namespace {

// Checks the form of the real window, from its menus, actions and bars to its keys and properties.
// Each test gets a new window that is already on screen, since Qt calls a widget visible only when
// its parents are shown too. Tests reach the form's parts by object name through child, while
// visibleEntries reduces a menu to the texts a user would see, leaving out hidden actions and
// separators but keeping the order.
QStringList visibleEntries(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
            texts << action->text();
    return texts;
}

class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<Pelvar_TestGui>();
        window->show();
        // A fatal failure in SetUp keeps the test's body from running, so no test checks
        // visibility on a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    template <typename T>
    T *child(const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        // The function returns a value, so it can't use ASSERT; it may hand back null, and callers
        // assert on the pointer before they use it.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::unique_ptr<Pelvar_TestGui> window;
};

TEST_F(WindowLayout, MenusShowExactlyTheUsersEntries)
{
    const QMenuBar *menuBar = window->menuBar();
    QStringList titles;
    std::vector<QStringList> entries;
    for (const QAction *action : menuBar->actions()) {
        // visibleEntries dereferences the menu, so an action placed directly in the menu bar has
        // to end the test here.
        ASSERT_NE(action->menu(), nullptr);
        titles << action->text();
        entries.push_back(visibleEntries(action->menu()));
    }
    // The form's three menus in their order, "Save picture" and "Open
    // recording" added to the first and the picture's view before Help, then
    // the statistics menu.
    EXPECT_EQ(titles, (QStringList{"Command", "Tools", "View", "Help", "Statistics"}));
    const std::vector<QStringList> expected = {
        {"Save picture\u2026", "Open recording\u2026", "Exit app"},
        {"Start Video", "Stop Video", "Settings", "Store bitmaps", "Dual pixel"},
        {"Fit to window", "100 %", "Zoom in", "Zoom out", "Freeze", "Picture figures"},
        {"User manual", "About"},
        {"Frame statistics"},
    };
    // Compares whole lists, so an additional entry or a changed order fails as well as a missing
    // one.
    EXPECT_EQ(entries, expected);
}

TEST_F(WindowLayout, HiddenAndUnplacedActionsNeverShow)
{
    // Hidden entries of the menus stay hidden; the rest are placed nowhere,
    // so no widget of the window offers them.
    const std::map<QString, bool> hiddenInMenu = {
        {"actionSave_as", true},     {"actionNew_File", true}, {"actionInstrument_Proxy", true},
        {"actionSelf_check", false}, {"actionAdd_new", false}, {"actionDelete", false},
        {"actionValidate", false},   {"actionValidate_2", false},
    };
    for (const auto &[name, inMenu] : hiddenInMenu) {
        // The byte array from toLatin1 lives until the end of this full expression, which is long
        // enough for child; a pointer kept from it in a variable would dangle.
        const QAction *action = child<QAction>(name.toLatin1().constData());
        ASSERT_NE(action, nullptr);
        if (inMenu) {
            EXPECT_FALSE(action->isVisible()) << name.toStdString();
        } else {
            // An action that no menu, tool bar or other widget holds has no associated objects,
            // whatever its own visible flag says.
            EXPECT_TRUE(action->associatedObjects().isEmpty()) << name.toStdString();
        }
    }
    // Looks for the texts as well as the object names, so a second action with one of these texts
    // is found too. contains compares whole strings, which is why "New " keeps its trailing space.
    const QStringList unplacedTexts = {"Self check", "Add new", "Delete", "Validate", "New ", "Save as",
                                       "Instrument Controller"};
    for (const QAction *menuAction : window->menuBar()->actions())
        for (const QString &text : visibleEntries(menuAction->menu()))
            EXPECT_FALSE(unplacedTexts.contains(text)) << text.toStdString();
}

TEST_F(WindowLayout, ToolBarHiddenStatusBarDisabledButShowsMessages)
{
    const QToolBar *toolBar = child<QToolBar>("Tbr_main");
    ASSERT_NE(toolBar, nullptr);
    EXPECT_FALSE(toolBar->isVisible());
    EXPECT_FALSE(toolBar->isEnabled());
    QStringList toolBarItems;
    for (const QAction *action : toolBar->actions())
        toolBarItems << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    EXPECT_EQ(toolBarItems, (QStringList{"actionOpen_File", "|", "actionSave_File", "|", "Mnu_Exit"}));

    QStatusBar *statusBar = window->statusBar();
    EXPECT_TRUE(statusBar->isVisible());
    EXPECT_FALSE(statusBar->isEnabled());
    statusBar->showMessage(QStringLiteral("Channel 1: 3 3[fps]"));
    EXPECT_EQ(statusBar->currentMessage(), QStringLiteral("Channel 1: 3 3[fps]"));
}

TEST_F(WindowLayout, ShortcutsAndKeyPressesDoNothing)
{
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // A QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds pointers.
    // The spies must exist before the first key is sent, or a trigger would go uncounted.
    for (QAction *action : window->findChildren<QAction *>())
        spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
    const QString title = window->windowTitle();

    // "Save picture..." has Ctrl+Shift+S (PictureWindowTest), not Ctrl+S.
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_A);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // Lets queued events run first, so that a dialog opened by one of them would be seen below.
    QApplication::processEvents();

    for (const auto &spy : spies)
        EXPECT_EQ(spy->count(), 0) << qobject_cast<QAction *>(spy->parent())->objectName().toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A key press that reaches the window is taken and dropped, not passed
    // on as QWidget's default does.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // A QKeyEvent starts out accepted and QWidget's own handler ignores it, so it stays accepted
    // only if the window handles the key itself.
    QApplication::sendEvent(window.get(), &press);
    EXPECT_TRUE(press.isAccepted());
}

TEST_F(WindowLayout, CheckMarksToggleAndUserManualIsInert)
{
    for (const char *name : {"Mnu_StoreBitmaps", "MNU_DualPixel"}) {
        QAction *action = child<QAction>(name);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->isChecked()) << name;
        // Only a checkable action changes its mark on trigger, so the first trigger also proves
        // that it is checkable and the second that it goes back.
        action->trigger();
        EXPECT_TRUE(action->isChecked()) << name;
        action->trigger();
        EXPECT_FALSE(action->isChecked()) << name;
    }
    QAction *manual = child<QAction>("actionUser_manual");
    ASSERT_NE(manual, nullptr);
    EXPECT_FALSE(manual->isCheckable());
    manual->trigger();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(WindowLayout, WindowProperties)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("QuorvelWindow"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pelvar Test GUI Pelvar Test GUI"));
    EXPECT_EQ(window->minimumSize(), QSize(800, 500));
    EXPECT_EQ(window->maximumSize(), QSize(16777215, 16777215));
    EXPECT_EQ(window->locale(), QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_FALSE(window->windowIcon().isNull());

    const QLabel *label = child<QLabel>("Lbl_Image");
    ASSERT_NE(label, nullptr);
    // With the Maximum policy the size hint is the most the label takes: it may shrink, but it
    // doesn't grow with the window.
    EXPECT_EQ(label->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    EXPECT_EQ(label->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(label->isVisible());
}

}  // namespace
