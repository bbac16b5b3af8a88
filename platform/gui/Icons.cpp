// Icons of PNG files read with Qt's built-in PNG reader: theme icons and the style's arrows.
#include "platform/gui/Icons.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include <sys/stat.h>

namespace gui {

namespace {

// Icons are drawn here by an engine that holds a list of PNG files, picks one for each size asked,
// reads it at its first drawing and keeps the styled results. The list comes either from the
// caller of PngIcon or from FindIcon, which walks a theme, its shorter names and then its parents.
// Theme reads a theme's index and folder caches once and keeps them in a static map without a
// lock, so lookups belong on the GUI thread. When no PNG file is found, ThemeIcon hands the name
// to Qt's own lookup.
enum class TDirKind { Fixed, Scalable, Threshold };

// One file of a PNG icon with the sizes it serves (an icon theme's folder's description).
struct TPngEntry {
    // A folder within the theme while the entry sits in TIconTheme::Dirs; FindIcon makes it a full
    // file path in its copy.
    QString Path;
    // Sizes are before scaling: Size 16 with Scale 2 stands for 32 pixels, which is what Distance
    // compares.
    int Size = 0, MinSize = 0, MaxSize = 0, Threshold = 2, Scale = 1;
    TDirKind Kind = TDirKind::Fixed;
    QSize Box;     // the file's image size, known beforehand for TIconFit::Larger
    QPixmap Image; // read when first drawn
};

// An exact match in the theme's terms. Entries of another scale are refused here and can be picked
// by Distance alone. A Threshold entry of Size 22 and Threshold 2 serves 20 to 24.
bool Serves(const TPngEntry& e, int size) {
    if (e.Scale != 1) return false;
    switch (e.Kind) {
    case TDirKind::Fixed:
        return e.Size == size;
    case TDirKind::Scalable:
        return size >= e.MinSize && size <= e.MaxSize;
    case TDirKind::Threshold:
        return size >= e.Size - e.Threshold && size <= e.Size + e.Threshold;
    }
    return false;
}

// How many pixels an entry is off the size asked, with its scale applied: a Fixed 16 at scale 2 is
// 8 away from 24. A Threshold entry outside its window is measured from MinSize or MaxSize, so
// Size 48 with no MinSize given is 3 away from 45.
int Distance(const TPngEntry& e, int size) {
    switch (e.Kind) {
    case TDirKind::Fixed:
        return std::abs(e.Size * e.Scale - size);
    case TDirKind::Scalable:
        if (size < e.MinSize * e.Scale) return e.MinSize * e.Scale - size;
        return size > e.MaxSize * e.Scale ? size - e.MaxSize * e.Scale : 0;
    case TDirKind::Threshold:
        if (size < (e.Size - e.Threshold) * e.Scale) return e.MinSize * e.Scale - size;
        return size > (e.Size + e.Threshold) * e.Scale ? size - e.MaxSize * e.Scale : 0;
    }
    // Reached only with a kind outside the enum; EntryFor looks for less than INT_MAX, so such an
    // entry is not picked.
    return INT_MAX;
}

// The list of entries keeps its length and order after construction, as FLooks names an entry by
// its index.
class TPngIconEngine : public QIconEngine {
public:
    TPngIconEngine(std::vector<TPngEntry> entries, TIconFit fit, QString name)
        : FEntries(std::move(entries)), FFit(fit), FName(std::move(name)) {}

    // Picks an entry, loads it if needed, shrinks it to fit, has the style make the look of
    // `mode`, and keeps that look. The state is not used. The result is a null pixmap when there
    // is no entry or its file cannot be read; a failed read is tried again at the next call, since
    // Image stays null.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // The shorter side decides, so 32x16 looks for a file of 16.
        TPngEntry* e = EntryFor(std::min(size.width(), size.height()));
        if (!e) return {};
        if (e->Image.isNull()) {
            QImageReader reader(e->Path, "png");
            reader.setAutoDetectImageFormat(false); // no plug-in is asked
            e->Image = QPixmap::fromImage(reader.read());
            if (e->Image.isNull()) return {};
        }
        QSize actual = e->Image.size();
        // Only shrinks: a 64x64 image asked for at 32x16 becomes 16x16, while a 16x16 image asked
        // for at 32x32 stays as it is.
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        // The index is part of the key because two files may shrink to the same size, and the
        // palette because the style's colours follow it. Looks of an earlier palette stay in the
        // map as long as the engine lives.
        const auto key = std::make_tuple(e - FEntries.data(), actual.width(), actual.height(),
                                         int(mode), QGuiApplication::palette().cacheKey());
        if (auto it = FLooks.find(key); it != FLooks.end()) return it->second;
        // The two modes differ by rounding only, as `actual` already has the image's proportions.
        // A 100x30 image asked for at 32x32 gives 32x9; keeping the ratio once more makes that
        // 30x9, ignoring it leaves 32x9.
        const Qt::AspectRatioMode aspect =
            FFit == TIconFit::Theme ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio; // as Qt's
        QPixmap look = actual == e->Image.size()
                           ? e->Image
                           : e->Image.scaled(actual, aspect, Qt::SmoothTransformation);
        // Widget styles need a QApplication; under a plain QGuiApplication each mode gets the
        // unstyled image.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            look = QApplication::style()->generatedIconPixmap(mode, look, &option);
        }
        FLooks.emplace(key, look);
        return look;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The rectangle is in logical units and the pixmap is asked for in device pixels: 16x16 on
        // a device of ratio 2 asks for 32x32, which is then drawn into the 16x16 rectangle.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * dpr, mode, state));
    }

    // Answers from the index or from Box without reading the image, so a layout can ask for sizes
    // cheaply.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const TPngEntry* e = EntryFor(std::min(size.width(), size.height()));
        if (!e) return {};
        if (FFit == TIconFit::Larger)
            return e->Box.scaled(size, Qt::KeepAspectRatio).boundedTo(e->Box);
        if (e->Kind == TDirKind::Scalable) return size;
        // Theme icons count as square: an entry of Size 24 asked for at 32x20 answers 20x20.
        const int side = std::min({e->Size, size.width(), size.height()});
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const TPngEntry& e : FEntries)
            sizes.append(FFit == TIconFit::Larger ? e.Box : QSize(e.Size, e.Size));
        return sizes;
    }

    QString iconName() override { return FName; }
    // PngIcon leaves out files it cannot use, so standardIcon can tell from this that no arrow
    // image was readable.
    bool isNull() override { return FEntries.empty(); }
    QString key() const override { return QStringLiteral("zv_png"); }
    // The copy takes along the images and looks made so far; the keys in FLooks hold indexes
    // rather than pointers, so they fit the copied entries too.
    QIconEngine* clone() const override { return new TPngIconEngine(*this); }

private:
    // The pointer leads into FEntries and is null only when there are no entries.
    TPngEntry* EntryFor(int size) {
        TPngEntry* best = nullptr;
        if (FFit == TIconFit::Theme) {
            // The first entry that serves wins, and so does the first of equally near ones below.
            // FindIcon puts later folders in front, which is how the later ones win.
            for (TPngEntry& e : FEntries)
                if (Serves(e, size)) return &e;
            int nearest = INT_MAX;
            for (TPngEntry& e : FEntries)
                if (const int d = Distance(e, size); d < nearest) {
                    nearest = d;
                    best = &e;
                }
            return best;
        }
        // By area: the smallest at least as large as asked, else the largest.
        const auto area = [](const TPngEntry& e) { return qint64(e.Box.width()) * e.Box.height(); };
        const qint64 asked = qint64(size) * size;
        // With squares of 8, 16 and 32, a size of 10 asks for area 100: 8 is too small and gives
        // way to 16, and 32 is no improvement. A size of 40 keeps moving to the larger area and
        // ends at 32.
        for (TPngEntry& e : FEntries)
            if (!best || (area(*best) < asked ? area(e) > area(*best)
                                              : area(e) >= asked && area(e) < area(*best)))
                best = &e;
        return best;
    }

    std::vector<TPngEntry> FEntries;
    TIconFit FFit;
    QString FName;
    // Key: index of the entry, width, height, mode, cache key of the palette.
    std::map<std::tuple<std::ptrdiff_t, int, int, int, qint64>, QPixmap> FLooks;
};

// ---------------------------------------------------------------- icon themes

// A theme folder's "icon-theme.cache": which of its folders hold an icon, without looking in
// each. Used only when newer than the theme folder and every folder it lists.
class TIconCache {
public:
    explicit TIconCache(const QString& themeDir)
        : FFile(themeDir + QStringLiteral("/icon-theme.cache")) {
        // Equal times pass; a missing cache gives -1 and leaves the object invalid.
        const qint64 made = ModifiedAt(FFile.fileName());
        if (made < 0 || made < ModifiedAt(themeDir)) return;
        if (!FFile.open(QIODevice::ReadOnly)) return;
        FSize = FFile.size();
        // The mapping lasts as long as FFile is open, so the file stays a member beside the
        // pointer into it.
        FData = FFile.map(0, FSize);
        if (!FData || Read16(0) != 1) return;
        // Set before the folder list is read, because the readers can only clear it: a list that
        // runs past the end of the file stops the loop and leaves the cache unused.
        FValid = true;
        const quint32 dirs = Read32(8);
        // The list is a count followed by one text offset per folder. A listed folder that does
        // not exist has time -1 and so does not make the cache stale.
        for (quint32 i = 0, n = Read32(dirs); FValid && i < n; ++i)
            if (made < ModifiedAt(themeDir + u'/' + Text(Read32(dirs + 4 + 4 * i))))
                FValid = false;
    }

    bool Valid() const { return FValid; }

    // The folders holding a PNG file of `name`, in the cache's order.
    QStringList PngFolders(const QByteArray& name) const {
        QStringList folders;
        // The table starts with its number of buckets, then an offset for each. An unreadable
        // table reads as zero buckets, which must return before the modulo below.
        const quint32 hash = Read32(4), buckets = Read32(hash);
        if (!FValid || buckets == 0) return folders;
        // The hash has to be the one the cache was written with: times 31 plus the next byte,
        // taken as signed. "ab" gives 97 * 31 + 98 = 3105, which is bucket 5 of 10.
        quint32 h = static_cast<quint32>(static_cast<signed char>(name.isEmpty() ? 0 : name[0]));
        for (qsizetype i = 1; i < name.size(); ++i)
            h = (h << 5) - h + static_cast<quint32>(static_cast<signed char>(name[i]));
        // A bucket is a chain of records: the offset of the next one, of the name and of the image
        // list. A read outside the file clears FValid and so ends the walk.
        for (quint32 icon = Read32(hash + 4 + 4 * (h % buckets)); FValid && icon != 0xffffffff;
             icon = Read32(icon)) {
            // Different names can share a bucket.
            if (Text(Read32(icon + 4)) != QLatin1StringView(name)) continue;
            const quint32 images = Read32(icon + 8), dirs = Read32(8), dirCount = Read32(dirs);
            // Each image takes 8 bytes after the count, beginning with the folder's index and the
            // flags, 16 bits each.
            for (quint32 i = 0, n = Read32(images); FValid && i < n; ++i) {
                const quint16 dir = Read16(images + 4 + 8 * i);
                const quint16 flags = Read16(images + 4 + 8 * i + 2);
                if ((flags & 4) && dir < dirCount) // 4: a PNG file
                    folders.append(Text(Read32(dirs + 4 + 4 * dir)));
            }
            break;
        }
        return folders;
    }

private:
    // A file's modification time in milliseconds since the epoch, -1 when it is missing. Read
    // with stat rather than as a QDateTime, whose local time rereads the time zone file on every
    // conversion (a theme lists dozens of folders).
    static qint64 ModifiedAt(const QString& path) {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
        // 3 s and 250000000 ns make 3250.
        return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    }

    // Big-endian numbers and NUL-ended texts; reading outside the file makes the cache invalid.
    quint16 Read16(quint32 at) const {
        // Widened to 64 bits first, since an offset near the top of 32 bits would wrap round and
        // pass the check.
        if (!FData || qint64(at) + 2 > FSize) return FValid = false, 0;
        return quint16(FData[at] << 8 | FData[at + 1]);
    }
    quint32 Read32(quint32 at) const {
        if (!FData || qint64(at) + 4 > FSize) return FValid = false, 0;
        return quint32(FData[at]) << 24 | quint32(FData[at + 1]) << 16 |
               quint32(FData[at + 2]) << 8 | quint32(FData[at + 3]);
    }
    QString Text(quint32 at) const {
        if (!FData || qint64(at) >= FSize) return FValid = false, QString();
        // The search stops at the end of the file, so a text without its NUL is refused rather
        // than read beyond the mapping.
        const uchar* end =
            static_cast<const uchar*>(std::memchr(FData + at, 0, size_t(FSize - at)));
        if (!end) return FValid = false, QString();
        return QString::fromUtf8(reinterpret_cast<const char*>(FData + at), end - (FData + at));
    }

    QFile FFile;
    uchar* FData = nullptr;
    qint64 FSize = 0;
    // Mutable because the const readers clear it; after the constructor nothing sets it again.
    mutable bool FValid = false;
};

// An icon theme: its folders on the search paths, the folders its index describes (in the
// order of their names), and the themes it falls back on.
struct TIconTheme {
    struct TContent {
        QString Dir;
        // Held by pointer because a QFile cannot be moved, while the vector moves its elements
        // when it grows.
        std::unique_ptr<TIconCache> Cache;
    };
    std::vector<TContent> Contents;
    std::vector<TPngEntry> Dirs; // Path: the folder within the theme
    // In the order they are tried.
    QStringList Parents;
};

// The folders an "index.theme" describes (those with a size), in the order of their names, and
// the themes it inherits.
void ReadIndex(const QString& file, TIconTheme& theme) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray text = f.readAll();
    // A view into `text`, turned into a string of its own only when the section ends.
    QByteArrayView section;
    TPngEntry dir;
    QString kind;
    bool sized = false;
    // Files the section just ended as a folder, if it had a usable size, and resets the fields for
    // the next one. It runs at each heading and once more after the last line.
    const auto endSection = [&] {
        if (sized && dir.Size > 0) {
            dir.Path = QString::fromUtf8(section);
            // A missing or unknown type counts as Threshold.
            dir.Kind = kind == QLatin1StringView("Fixed")      ? TDirKind::Fixed
                       : kind == QLatin1StringView("Scalable") ? TDirKind::Scalable
                                                               : TDirKind::Threshold;
            if (dir.MinSize < 0) dir.MinSize = dir.Size;
            if (dir.MaxSize < 0) dir.MaxSize = dir.Size;
            theme.Dirs.push_back(dir);
        }
        dir = TPngEntry();
        dir.MinSize = dir.MaxSize = -1; // the size unless given
        kind.clear();
        sized = false;
    };
    // Nothing is gathered yet; this call only puts the defaults in place.
    endSection();
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0) end = text.size();
        const QByteArrayView line = QByteArrayView(text).sliced(at, end - at).trimmed();
        at = end + 1;
        if (line.isEmpty() || line.front() == '#' || line.front() == ';') continue;
        // A line passing both tests has at least two characters, so the length below cannot be
        // negative.
        if (line.front() == '[' && line.back() == ']') {
            endSection();
            section = line.sliced(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QByteArrayView key = line.first(eq).trimmed(), value = line.sliced(eq + 1).trimmed();
        bool ok = false;
        const int number = value.toInt(&ok);
        // Keys of this section are never taken as a folder's, so it adds no folder.
        if (section == "Icon Theme") {
            if (key == "Inherits")
                for (const QString& p : QString::fromUtf8(value).split(u',', Qt::SkipEmptyParts))
                    theme.Parents.append(p.trimmed());
        } else if (key == "Size") {
            // A size that is no number drops the whole section, while the other numbers, when
            // unreadable, just keep their defaults.
            sized = ok;
            dir.Size = number;
        } else if (key == "Type") {
            kind = QString::fromUtf8(value);
        } else if (ok && key == "Threshold") {
            dir.Threshold = number;
        } else if (ok && key == "MinSize") {
            dir.MinSize = number;
        } else if (ok && key == "MaxSize") {
            dir.MaxSize = number;
        } else if (ok && key == "Scale") {
            dir.Scale = number;
        }
    }
    endSection();
    // Order of text, not of numbers: "22x22/apps" comes before "8x8/apps". FindIcon's preference
    // among equal folders rests on it; sections of the same name keep the file's order.
    std::stable_sort(theme.Dirs.begin(), theme.Dirs.end(),
                     [](const TPngEntry& a, const TPngEntry& b) { return a.Path < b.Path; });
}

const TIconTheme& Theme(const QString& name) {
    static std::map<QString, TIconTheme> themes; // icons are made on the GUI thread only
    if (const auto it = themes.find(name); it != themes.end()) return it->second;
    // Entered even when the theme turns out not to exist, so the disk is searched once per name.
    // References into a std::map survive later insertions, which FindIcon needs as it loads
    // parents while holding this one.
    TIconTheme& theme = themes[name];
    bool indexed = false;
    for (const QString& base : QIcon::themeSearchPaths()) {
        const QString dir = base + u'/' + name;
        if (QFileInfo(dir).isDir())
            theme.Contents.push_back({dir, std::make_unique<TIconCache>(dir)});
        // The first search path with an index describes the theme; the folders of all paths still
        // add their files.
        if (!indexed && QFileInfo::exists(dir + QStringLiteral("/index.theme"))) {
            indexed = true;
            ReadIndex(dir + QStringLiteral("/index.theme"), theme);
        }
    }
    // Also gives "hicolor" itself as a parent of itself; FindIcon's visited set ends that circle.
    if (indexed && !theme.Parents.contains(QStringLiteral("hicolor")))
        theme.Parents.append(QStringLiteral("hicolor"));
    if (!indexed) theme.Contents.clear();
    return theme;
}

// The PNG files of `name` (or its shorter forms) in `themeName` or the themes it falls back on;
// `form` becomes the form found.
std::vector<TPngEntry> FindIcon(const QString& themeName, const QString& name,
                                std::set<QString>& visited, QString& form) {
    std::vector<TPngEntry> found;
    // Marked before the parents are tried, so themes that inherit each other do not recurse for
    // ever.
    visited.insert(themeName);
    const TIconTheme& theme = Theme(themeName);
    for (form = name; found.empty();) {
        const QByteArray key = form.toUtf8();
        for (const TIconTheme::TContent& content : theme.Contents) {
            QStringList only;
            // A valid cache rules out most folders without a look at the disk; without one, each
            // folder of the index is probed.
            const bool cached = content.Cache->Valid();
            if (cached) only = content.Cache->PngFolders(key);
            for (const TPngEntry& dir : theme.Dirs) {
                if (cached && !only.contains(dir.Path)) continue;
                TPngEntry e = dir;
                e.Path = content.Dir + u'/' + dir.Path + u'/' + form + QStringLiteral(".png");
                // Inserted in front, so the engine meets the folder found last first. The file is
                // checked even when the cache lists it.
                if (QFileInfo::exists(e.Path)) found.insert(found.begin(), std::move(e));
            }
        }
        if (!found.empty()) break;
        const qsizetype dash = form.lastIndexOf(u'-');
        if (dash < 0) break;
        // "document-save-as" becomes "document-save", then "document"; a name with no dash left
        // gives up in this theme.
        form.truncate(dash);
    }
    for (const QString& parent : theme.Parents) {
        if (!found.empty()) break;
        // A parent starts again from the full name, not from the form shortened here.
        if (!visited.count(parent)) found = FindIcon(parent, name, visited, form);
    }
    return found;
}

} // namespace

QIcon PngIcon(std::vector<TIconFile> files, TIconFit fit, const QString& name) {
    std::vector<TPngEntry> entries;
    for (TIconFile& f : files) {
        TPngEntry e;
        e.Path = std::move(f.Path);
        // The entry stays of kind Fixed, so under TIconFit::Theme it serves this size exactly and
        // others by nearness.
        e.Size = e.MinSize = e.MaxSize = f.Size;
        if (fit == TIconFit::Larger) { // its header only
            QImageReader reader(e.Path, "png");
            reader.setAutoDetectImageFormat(false);
            e.Box = reader.size();
            // A file whose size cannot be read is left out; with none left the icon is null.
            if (!e.Box.isValid()) continue;
        }
        entries.push_back(std::move(e));
    }
    // The QIcon takes ownership of the engine.
    return QIcon(new TPngIconEngine(std::move(entries), fit, name));
}

QIcon ThemeIcon(const QString& name) {
    std::set<QString> visited;
    QString form;
    std::vector<TPngEntry> entries = FindIcon(QIcon::themeName(), name, visited, form);
    // With nothing found `form` holds only the last short form tried, so Qt is asked for the full
    // name.
    if (entries.empty()) return QIcon::fromTheme(name);
    return QIcon(new TPngIconEngine(std::move(entries), TIconFit::Theme, form));
}

void UseThemeIcons(QWidget* window) {
    for (QAction* action : window->findChildren<QAction*>()) {
        QString name = action->property("themeIcon").toString();
        // An icon without a theme name gives an empty string here, and its action is left alone.
        if (name.isEmpty()) name = action->icon().name();
        if (!name.isEmpty()) action->setIcon(ThemeIcon(name));
    }
}

QIcon TAppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                              const QWidget* widget) const {
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    const bool vertical = icon == SP_ToolBarVerticalExtensionButton;
    // Without an option the application's own direction decides; the vertical arrow has no
    // mirrored form.
    const bool rtl =
        option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    const QString form = vertical ? QStringLiteral("v")
                         : rtl    ? QStringLiteral("h-rtl")
                                  : QStringLiteral("h");
    // The sizes are part of the file names: a horizontal arrow read from right to left at 16 is
    // "toolbar-ext-h-rtl-16.png".
    const std::array<int, 3> sizes =
        vertical ? std::array<int, 3>{5, 10, 20} : std::array<int, 3>{8, 16, 32};
    std::vector<TIconFile> files;
    for (int size : sizes)
        files.push_back(
            {QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-%1-%2.png")
                 .arg(form)
                 .arg(size),
             size});
    const QIcon arrows = PngIcon(std::move(files), TIconFit::Larger);
    // Null when none of the three images could be read; the base style then supplies the icon.
    return arrows.isNull() ? QProxyStyle::standardIcon(icon, option, widget) : arrows;
}

} // namespace gui
