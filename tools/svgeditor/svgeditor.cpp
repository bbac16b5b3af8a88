// svgeditor FILE [--out OUT] [--trace] [--zoom Z] [--shot PNG]: the drawing editor in a window, the
// editor at (0, 0) above a command line. Typing anywhere goes to the command line, Enter sends it
// (an empty line accepts the default or repeats the last command). Keys: F3 edit object, F7 grid,
// F8 ortho, F9 snap, PageDown/PageUp zoom in/out, Ctrl+arrows pan, Del delete, Ctrl+Z undo,
// Esc cancel, Ctrl+C/V/X clipboard, Ctrl+S saves to OUT (FILE when no --out). Prompts and
// messages are printed to stdout; --trace also prints the selection, the grips and the view
// after every input that changed them. --shot grabs the window into a PNG after loading and
// exits (works offscreen).
#include "graphics/editor/QvGDIGrips.h"
#include "graphics/editor/qt/QvGDISvgEditorImage.h"
#include "graphics/model/QvGDIObject.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/services/QvGDIServices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>

namespace {

struct TOptions {
    std::string File, Out, Shot;
    double Zoom = 1;
    bool Trace = false;
};

bool ParseArgs(int argc, char** argv, TOptions& AOpts) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--out" || a == "--shot") && i + 1 < argc)
            (a == "--out" ? AOpts.Out : AOpts.Shot) = argv[++i];
        else if (a == "--zoom" && i + 1 < argc)
            AOpts.Zoom = std::atof(argv[++i]);
        else if (a == "--trace")
            AOpts.Trace = true;
        else if (!a.empty() && a[0] != '-' && AOpts.File.empty())
            AOpts.File = a;
        else
            return false;
    }
    if (AOpts.Out.empty()) AOpts.Out = AOpts.File;
    return !AOpts.File.empty();
}

std::string Num(double AValue) {
    std::ostringstream s;
    s << AValue;
    return s.str();
}

// The state --trace prints: selection, grips and view, one line each.
std::string TraceText(const TQvSVGEditorImage& AEditor) {
    std::string t = "selection:";
    const TQvGDISelections& sel = AEditor.Selections();
    for (int i = 0; i < sel.Count(); ++i)
        t += " " + sel.Items(i)->Object_->Id();
    t += "\ngrips:";
    const TQvGDIGrips& grips = AEditor.CmdProcessor().Grips();
    for (int i = 0; i < grips.Count(); ++i)
        t += " (" + Num(grips.Items(i)->FX) + "," + Num(grips.Items(i)->FY) + ")";
    t += "\nview: zoom " + Num(AEditor.Zoom()) + " offset " + Num(AEditor.OffsetX()) + "," +
         Num(AEditor.OffsetY()) + "\n";
    return t;
}

class TEditorWindow : public QWidget {
public:
    explicit TEditorWindow(const TOptions& AOpts) : FOpts(AOpts) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        FEditor = new TQvSVGEditorImage(this);
        FMessage = new QLabel(this);
        FLine = new QLineEdit(this);
        layout->addWidget(FEditor, 1);
        layout->addWidget(FMessage);
        layout->addWidget(FLine);
        FEditor->OnCommandResult = [this](const std::string& AText) {
            std::printf("%s\n", AText.c_str());
            std::fflush(stdout);
            FMessage->setText(QString::fromStdString(AText));
        };
        FEditor->SetOnError(
            [](const std::string& AText) { std::fprintf(stderr, "error: %s\n", AText.c_str()); });
        connect(FLine, &QLineEdit::returnPressed, this, [this] { Submit(); });
        FEditor->installEventFilter(this);
        AddKeys();
    }

    TQvSVGEditorImage* Editor() const { return FEditor; }

protected:
    // Typing while the drawing has the focus goes to the command line; every input that may
    // change the selection or the view is followed by a trace.
    bool eventFilter(QObject* AObject, QEvent* AEvent) override {
        const QEvent::Type t = AEvent->type();
        if (t == QEvent::MouseButtonRelease || t == QEvent::Wheel || t == QEvent::KeyPress)
            QTimer::singleShot(0, this, [this] { Trace(); });
        if (t != QEvent::KeyPress) return QWidget::eventFilter(AObject, AEvent);
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Submit();
            return true;
        }
        const QString text = key->text();
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && !text.isEmpty() && text[0].isPrint()) {
            FLine->insert(text);
            return true;
        }
        if (plain && key->key() == Qt::Key_Backspace) {
            FLine->backspace();
            return true;
        }
        return QWidget::eventFilter(AObject, AEvent);
    }

private:
    void Submit() {
        const std::string text = FLine->text().toStdString();
        FLine->clear();
        FEditor->EnterCommand(text);
        FEditor->setFocus();
        Trace();
    }

    // A shortcut of the window, or of AOwner alone while it has the focus.
    void Key(const QKeySequence& AKeys, std::function<void()> AAction, QWidget* AOwner = nullptr) {
        auto* s = new QShortcut(AKeys, AOwner ? AOwner : this);
        s->setContext(AOwner ? Qt::WidgetShortcut : Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, AAction] {
            AAction();
            Trace();
        });
    }

    void AddKeys() {
        TQvSVGEditorImage* e = FEditor;
        Key(Qt::Key_F3, [e] {
            TQvGDISelections& s = e->Selections();
            if (s.Count() > 0) e->SysCommand(qgctSysEditEditObject, s.Items(0)->Object_);
        });
        Key(Qt::Key_F7, [e] { e->SysCommand(qgctSysEditGrid); });
        Key(Qt::Key_F8, [e] { e->SysCommand(qgctSysEditOrtho); });
        Key(Qt::Key_F9, [e] { e->SysCommand(qgctSysEditSnap); });
        Key(Qt::Key_PageDown, [e] { e->Command(qgctViewZoomIn); });
        Key(Qt::Key_PageUp, [e] { e->Command(qgctViewZoomOut); });
        Key(Qt::CTRL | Qt::Key_Left, [e] { e->Command(qgctViewPanLeft); });
        Key(Qt::CTRL | Qt::Key_Right, [e] { e->Command(qgctViewPanRight); });
        Key(Qt::CTRL | Qt::Key_Up, [e] { e->Command(qgctViewPanUp); });
        Key(Qt::CTRL | Qt::Key_Down, [e] { e->Command(qgctViewPanDown); });
        Key(Qt::CTRL | Qt::Key_Z, [e] { e->Command(qgctSysEditUndo); });
        Key(Qt::Key_Escape, [e] { e->Escape(); });
        // Del deletes objects only while the drawing has the focus; in the line it edits text.
        Key(
            Qt::Key_Delete, [e] { e->Command(qgctSysEditDelete); }, e);
        Key(Qt::CTRL | Qt::Key_S, [this] { Save(); });
    }

    void Save() {
        try {
            FEditor->SaveToFile(FOpts.Out);
            std::printf("Saved %s\n", FOpts.Out.c_str());
        } catch (const std::exception& e) {
            std::printf("Not saved: %s\n", e.what());
        }
        std::fflush(stdout);
    }

    void Trace() {
        if (!FOpts.Trace) return;
        const std::string t = TraceText(*FEditor);
        if (t == FLastTrace) return;
        FLastTrace = t;
        std::printf("%s", t.c_str());
        std::fflush(stdout);
    }

    TOptions FOpts;
    TQvSVGEditorImage* FEditor;
    QLabel* FMessage;
    QLineEdit* FLine;
    std::string FLastTrace;
};

} // namespace

int main(int argc, char** argv) {
    QvGDIRegisterServices();
    QApplication app(argc, argv);
    TOptions opts;
    if (!ParseArgs(argc, argv, opts)) {
        std::fprintf(stderr,
                     "usage: svgeditor FILE [--out OUT] [--trace] [--zoom Z] [--shot PNG]\n");
        return 2;
    }
    TEditorWindow window(opts);
    try {
        if (!window.Editor()->LoadFromFile(opts.File)) {
            std::fprintf(stderr, "error: cannot read %s\n", opts.File.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    window.setWindowTitle(QString::fromLocal8Bit(opts.File.c_str()));
    window.resize(800, 600);
    window.Editor()->SetZoom(opts.Zoom);
    window.Editor()->setFocus();
    if (!opts.Shot.empty()) return window.grab().save(QString::fromStdString(opts.Shot)) ? 0 : 1;
    window.show();
    window.activateWindow(); // keys reach the editor at once, also without a window manager
    return app.exec();
}
