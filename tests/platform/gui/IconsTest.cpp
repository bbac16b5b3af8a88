// Icons read as PNG files with Qt's built-in reader look as Qt's own icons of the same files.
#include "platform/gui/Icons.h"

#include <QAction>
#include <QApplication>
#include <QCommonStyle>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QStyleOption>

#include <gtest/gtest.h>

namespace {

QImage Image(const QIcon& icon, int size, QIcon::Mode mode) {
    return icon.pixmap(QSize(size, size), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

class IconsTest : public ::testing::Test {
protected:
    // The desktop's theme folders, as the program sees them outside a desktop session.
    void SetUp() override {
        oldTheme = QIcon::themeName();
        oldPaths = QIcon::themeSearchPaths();
        QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    void TearDown() override {
        QIcon::setThemeName(oldTheme);
        QIcon::setThemeSearchPaths(oldPaths);
    }
    QString oldTheme;
    QStringList oldPaths;
};

// Every size the program asks for (menus 16, tool bar 20) and those around: a file of that size,
// the nearest one scaled down, or a smaller one as it is; normal, disabled and selected looks.
TEST_F(IconsTest, ThemeIconsDrawWhatQtsThemeIconsDraw) {
    const char* const names[] = {"x-office-address-book",
                                 "system-users",
                                 "document-save",
                                 "x-office-spreadsheet",
                                 "dialog-warning",
                                 "mail-send",
                                 "document-save-as-nothing-like-this",
                                 "no-such-icon-at-all"};
    for (const char* name : names) {
        const QIcon ours = gui::ThemeIcon(QString::fromLatin1(name));
        const QIcon qts = QIcon::fromTheme(QString::fromLatin1(name));
        EXPECT_EQ(ours.isNull(), qts.isNull()) << name;
        EXPECT_EQ(ours.name(), qts.name()) << name;
        for (int size : {8, 16, 20, 22, 24, 30, 48, 64})
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
                EXPECT_EQ(ours.actualSize(QSize(size, size), mode),
                          qts.actualSize(QSize(size, size), mode))
                    << name << " " << size;
                EXPECT_EQ(Image(ours, size, mode), Image(qts, size, mode))
                    << name << " " << size << " mode " << mode;
            }
    }
}

// The extension arrows of menu and tool bars: the same pixmaps as the style's own, either way
// round and for every size; the other standard icons come from the style as they are.
TEST_F(IconsTest, TheStylesArrowsAreTheStylesOwn) {
    gui::TAppStyle ours;
    QStyle* qts = ours.baseStyle();
    for (auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton,
                      QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_DialogOkButton})
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.direction = direction;
            const QIcon a = ours.standardIcon(icon, &option), b = qts->standardIcon(icon, &option);
            ASSERT_FALSE(a.isNull());
            for (int size : {4, 8, 10, 12, 16, 20, 32, 40})
                EXPECT_EQ(Image(a, size, QIcon::Normal), Image(b, size, QIcon::Normal))
                    << icon << " " << direction << " " << size << ": "
                    << a.actualSize(QSize(size, size)).width() << "x"
                    << a.actualSize(QSize(size, size)).height() << " against "
                    << b.actualSize(QSize(size, size)).width() << "x"
                    << b.actualSize(QSize(size, size)).height();
        }
}

// A window layout's theme icons, set as Qt's or named by the "themeIcon" property, are
// replaced; other icons stay.
TEST_F(IconsTest, AWindowsThemeIconsBecomeThemeIcons) {
    QMainWindow window;
    auto* themed = new QAction(QIcon::fromTheme(QStringLiteral("document-save")), "a", &window);
    auto* named = new QAction("c", &window);
    named->setProperty("themeIcon", QStringLiteral("document-save"));
    const QIcon plain(QPixmap(4, 4));
    auto* other = new QAction(plain, "b", &window);
    gui::UseThemeIcons(&window);
    for (const QAction* action : {themed, named}) {
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_EQ(action->icon().name(), QStringLiteral("document-save"));
        EXPECT_NE(action->icon().cacheKey(),
                  QIcon::fromTheme(QStringLiteral("document-save")).cacheKey());
        EXPECT_EQ(Image(action->icon(), 20, QIcon::Normal),
                  Image(QIcon::fromTheme(QStringLiteral("document-save")), 20, QIcon::Normal));
    }
    EXPECT_EQ(other->icon().cacheKey(), plain.cacheKey());
}

} // namespace
