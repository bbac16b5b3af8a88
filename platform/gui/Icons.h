// Icons of PNG files read with Qt's built-in PNG reader: theme icons and the style's arrows.
#pragma once

#include <QIcon>
#include <QProxyStyle>
#include <QString>

#include <vector>

class QWidget;

namespace gui {

// One PNG file of an icon: its path (a file or a resource) and the size it is drawn at.
struct TIconFile {
    QString Path;
    int Size = 0;
};

// How an icon picks its file for a size.
enum class TIconFit {
    Theme, // as icon themes do: a file of that size, else the nearest (later files win ties)
    Larger // the smallest file at least as large, else the largest
};

// An icon of PNG files, each read when first drawn with Qt's built-in PNG reader: Qt reading an
// image without being told its format tries every image-format plug-in, loading them all, a
// large part of a start. A file is drawn at its size, or smaller to fit, never larger; disabled
// and selected looks come from the style. `name` is the icon's name (QIcon::name()).
QIcon PngIcon(std::vector<TIconFile> files, TIconFit fit, const QString& name = {});

// The icon `name` of the icon theme (QIcon::themeName(), the themes it inherits, then "hicolor";
// a name without its icon tries its shorter forms, "document-save" then "document", in each
// theme first) as a PngIcon of the theme's PNG files, named by the form found, as Qt's theme
// icons are; QIcon::fromTheme(name) when the theme has no PNG file of that name.
QIcon ThemeIcon(const QString& name);

// The theme icons of the actions of `window` as ThemeIcons: those named by an action's
// "themeIcon" property (a window layout names them so, which spares Qt's own theme lookup) and
// those set as Qt's theme icons.
void UseThemeIcons(QWidget* window);

// The application's style, with the menu bar's and tool bars' extension arrows as PngIcons of
// the style's own arrow images.
class TAppStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace gui
