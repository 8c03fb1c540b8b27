// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the translations for a locale, and what they reach: the texts made
// after loading, not the window's, which are set once before.

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

#include "AboutDialog.h"
#include "LogCapture.h"
#include "ModalAnswer.h"
#include "Pelvar_TestGui.h"
#include "Translations.h"
#include "logging/LogMessage.h"

namespace {

// The program's translations are found in the working directory, as beside
// the program.
class Translations : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored before the directory changes, because TearDown runs even when the assertion below
        // fails and needs a path to return to.
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QStringLiteral(QUORVEL_TRANSLATIONS_DIR)));
        // The log is shared by the tests, so it is emptied for the exact comparisons of its lines.
        logCapture().clear();
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QString previous;
    // The translators are members so that they outlive the windows and dialogs of the test body. A
    // QTranslator removes itself from the application when destroyed, so the next test starts
    // untranslated.
    QTranslator qtTranslator;
    QTranslator programTranslator;
};

TEST_F(Translations, GermanReachesDialogsAndMessageBoxesButNotTheBuiltWindow)
{
    // Window and first dialog must exist before the load, as they are the untranslated side of the
    // comparison.
    Pelvar_TestGui window;
    const AboutDialog before(nullptr);
    loadTranslations(QStringLiteral("de_DE"), qtTranslator, programTranslator);
    EXPECT_EQ(logCapture().lines(), std::vector<CapturedLine>{});
    EXPECT_FALSE(qtTranslator.isEmpty());
    EXPECT_FALSE(programTranslator.isEmpty());

    // Built before: untranslated.
    EXPECT_EQ(before.findChild<QPushButton *>(QStringLiteral("pushButton_close"))->text(), QStringLiteral("Close"));
    EXPECT_EQ(window.findChild<QAction *>(QStringLiteral("Mnu_Exit"))->text(), QStringLiteral("Exit app"));

    // Built after: the form's texts in German, the version lines as they are.
    const AboutDialog after(nullptr);
    EXPECT_EQ(after.findChild<QPushButton *>(QStringLiteral("pushButton_close"))->text(),
              QStringLiteral("Schlie\u00dfen"));
    EXPECT_EQ(after.findChild<QLabel *>(QStringLiteral("label_versionBuild"))->text(),
              QStringLiteral("Version 0.13, build 20200214."));

    // Closing asks for confirmation only while the frame timer runs, and that message box is what
    // is examined here.
    QTimer *frameTimer = window.findChild<QTimer *>(QStringLiteral("frameTimer"));
    frameTimer->start();
    QString title;
    QStringList buttons;
    // Title and button texts are copied while the box is open, before the click on No that ends
    // it.
    const ModalAnswer answer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        title = box->windowTitle();
        // Mnemonic marks are dropped, so a text such as "&Ja" is compared as "Ja".
        for (QAbstractButton *button : box->buttons())
            buttons << button->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::No)->click();
    });
    window.close();
    EXPECT_EQ(title, QStringLiteral("Best\u00e4tigung"));
    // The order of a message box's buttons depends on the platform's style, so the texts are
    // sorted before comparing.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Ja", "Nein"}));
}

// Every title and entry of the menu bar, menus within menus included.
QStringList menuBarTexts(const QMainWindow &window)
{
    QStringList texts;
    // A std::function rather than an auto lambda, because the body calls itself by name. It
    // captures by reference and is used only within this function.
    std::function<void(const QList<QAction *> &)> add = [&](const QList<QAction *> &actions) {
        for (const QAction *action : actions) {
            // Each entry is followed directly by those of its submenu, so the list also reflects
            // the order and nesting of the menus.
            texts << action->text();
            if (action->menu())
                add(action->menu()->actions());
        }
    };
    add(window.menuBar()->actions());
    return texts;
}

TEST_F(Translations, GermanLeavesTheWholeMenuBarEnglish)
{
    Pelvar_TestGui window;
    const QStringList english = menuBarTexts(window);
    // These three entries prove that the list was really gathered; two empty lists would also
    // compare equal at the end.
    ASSERT_TRUE(english.contains(QStringLiteral("View")));
    ASSERT_TRUE(english.contains(QStringLiteral("Statistics")));
    ASSERT_TRUE(english.contains(QStringLiteral("Save picture\u2026")));
    loadTranslations(QStringLiteral("de_DE"), qtTranslator, programTranslator);
    // Without a loaded German catalogue an English menu bar would prove nothing.
    ASSERT_FALSE(programTranslator.isEmpty());
    // The language change reaches each window through posted events.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
    EXPECT_EQ(menuBarTexts(window), english);
}

struct WarningCase {
    const char *locale;
    bool warns;
};

// GoogleTest finds this by argument-dependent lookup and names the locale in failures instead of
// printing the struct's bytes.
void PrintTo(const WarningCase &c, std::ostream *out)
{
    *out << '"' << c.locale << '"';
}

class TranslationWarning : public Translations, public ::testing::WithParamInterface<WarningCase> {};

// The empty name, "en_GB" and "en_US" stay silent, while plain "en" warns just as "fr_FR" does.
// The program translator ends up empty in each case, warned or not.
TEST_P(TranslationWarning, OnlyForNamesWithoutEnglishUnderscore)
{
    const WarningCase &c = GetParam();
    loadTranslations(QString::fromLatin1(c.locale), qtTranslator, programTranslator);
    std::vector<CapturedLine> expected;
    // The locale is expected verbatim, so "%s%n" also checks that the name is never interpreted as
    // a format string on its way to the log.
    if (c.warns)
        expected.push_back(
            {Warning, std::string("Cannot load message translation for locale \"") + c.locale + "\"."});
    EXPECT_EQ(logCapture().lines(), expected);
    EXPECT_TRUE(programTranslator.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Locales, TranslationWarning,
                         ::testing::Values(WarningCase{"", false}, WarningCase{"en", true},
                                           WarningCase{"en_GB", false}, WarningCase{"en_US", false},
                                           WarningCase{"fr_FR", true}, WarningCase{"%s%n", true},
                                           WarningCase{"C", true}),
                         [](const auto &info) {
                             // Test names must be unique and may not hold characters such as '%'.
                             // The index keeps them apart when little else is left: "" becomes
                             // "0", "en_GB" becomes "2enGB" and "%s%n" becomes "5sn".
                             std::string name = std::to_string(info.index);
                             for (const char *p = info.param.locale; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

}  // namespace

namespace {

// Every text of the window's new parts, in German once loaded.
struct GermanCase {
    // Context and source text together form the lookup key, so both must match the catalogue
    // exactly, placeholders included.
    const char *context;
    const char *source;
    const char *german;
};

void PrintTo(const GermanCase &c, std::ostream *out)
{
    *out << c.context << ": \"" << c.source << '"';
}

class NewTextsInGerman : public Translations, public ::testing::WithParamInterface<GermanCase> {};

TEST_P(NewTextsInGerman, AreTranslated)
{
    const GermanCase &c = GetParam();
    loadTranslations(QStringLiteral("de_DE"), qtTranslator, programTranslator);
    // translate returns the source text when it finds no entry. As each German text listed below
    // differs from its source, a missing translation fails the comparison.
    EXPECT_EQ(QCoreApplication::translate(c.context, c.source).toStdString(), c.german);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NewTextsInGerman,
    ::testing::Values(GermanCase{"DeliveryReadout", "Card %1 fps, fetched %2/s, shown %3/s, %4 \u00d7 %5",
                                 "Karte %1 B/s, geholt %2/s, gezeigt %3/s, %4 \u00d7 %5"},
                      GermanCase{"DeliveryRows", "Frames shown by the window", "Vom Fenster gezeigte Bilder"},
                      GermanCase{"PictureMenus", "Picture held", "Bild angehalten"},
                      GermanCase{"FiguresWindow", "Picture figures", "Bildkennzahlen"},
                      GermanCase{"FiguresWindow", "No region marked", "Kein Bereich markiert"},
                      GermanCase{"FiguresText", "Standard deviation", "Standardabweichung"},
                      GermanCase{"FiguresText", "Fourth byte", "Viertes Byte"}));

}  // namespace
