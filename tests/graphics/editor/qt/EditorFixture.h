/*
 * Gives the editor tests a live control, built anew for each test and driven through real Qt
 * events, not by calling its handlers. A test usually loads a drawing, sends mouse and key input
 * in control pixels, and then reads the result from the object model, the selection, the written
 * SVG or the message log. At zoom 1 without offset, control pixels equal drawing coordinates,
 * which is why tests can click on the numbers in the SVG. A QApplication must exist before the
 * control is made.
 */
#pragma once
// An editor control on an offscreen widget (zoom 1, snap 5) driven by QTest mouse and key events,
// with its messages collected and helpers to load, draw and read the drawing back.
#include "graphics/editor/QvGDIObjEditPaint.h"
#include "graphics/editor/QvGDISettings.h"
#include "graphics/editor/QvGDIUndo.h"
#include "graphics/editor/qt/QvGDISvgEditorImage.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/services/QvGDIServices.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Streams.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class EditorTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite and so before any editor exists.
    static void SetUpTestSuite() { QvGDIRegisterServices(); }
    void SetUp() override {
        Editor = std::make_unique<TQvSVGEditorImage>();
        Editor->resize(400, 300);
        Editor->OnCommandResult = [this](const std::string& AText) { Log.push_back(AText); };
        Editor->show();
    }
    // The editor goes before the members do. Log is declared after Editor and would be destroyed
    // first, while the editor's callback still writes to it.
    void TearDown() override { Editor.reset(); }

    bool Load(const std::string& AText) {
        rtl::TMemoryStream bytes(AText);
        return Editor->LoadFromStream(bytes);
    }
    // Writes the current drawing to text, so two calls can be compared to show that nothing
    // changed or that an undo restored everything.
    std::string Svg() const {
        rtl::TMemoryStream s;
        TQvGDIWriteSVG(Editor->SVG()).SaveToStream(s);
        return s.DataString();
    }
    TQvGDIManager* M() const { return Editor->SVG(); }
    TQvGDISelections& Sel() const { return Editor->Selections(); }
    TQvGDIObject* Find(const char* AId) const { return M()->Find(AId); }
    // Matches a whole message, not a part of it, over everything logged since SetUp.
    bool Logged(const std::string& AText) const {
        for (const auto& s : Log)
            if (s == AText) return true;
        return false;
    }

    // Mouse at control pixels.
    void Press(double x, double y, Qt::KeyboardModifiers m = {},
               Qt::MouseButton b = Qt::LeftButton) {
        // Fractions are cut off, so 185.36 presses pixel 185; Move keeps them.
        QTest::mousePress(Editor.get(), b, m, QPoint(int(x), int(y)));
    }
    // The event is built by hand, so it carries only the buttons in FButtons. Called outside a
    // drag it is a hover with no button down.
    void Move(double x, double y, Qt::KeyboardModifiers m = {}) {
        // QTest keeps the pressed buttons; modifiers of a move are taken as given.
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), Editor->mapToGlobal(QPointF(x, y)),
                      Qt::NoButton, FButtons, m);
        QApplication::sendEvent(Editor.get(), &e);
    }
    void Release(double x, double y, Qt::KeyboardModifiers m = {},
                 Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(Editor.get(), b, m, QPoint(int(x), int(y)));
    }
    void Click(double x, double y, Qt::KeyboardModifiers m = {}) {
        Press(x, y, m);
        Release(x, y, m);
    }
    void Drag(double x1, double y1, double x2, double y2, Qt::KeyboardModifiers m = {}) {
        Press(x1, y1, m);
        // Set between press and release so that both moves count as dragging with the left button,
        // and reset before the release so that later moves hover again.
        FButtons = Qt::LeftButton;
        // The stop at half way makes the control handle an intermediate position, as a real drag
        // does.
        Move((x1 + x2) / 2, (y1 + y2) / 2, m);
        Move(x2, y2, m);
        FButtons = Qt::NoButton;
        Release(x2, y2, m);
    }
    void Key(int AKey, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(Editor.get(), Qt::Key(AKey), m);
    }
    // A rectangle drawn with the command line and two clicks.
    TQvGDIRectObject* DrawRect(double x, double y, double x2, double y2) {
        Editor->EnterCommand("R");
        Click(x, y);
        Move(x2, y2);
        Click(x2, y2);
        // The cast relies on the command having appended its rectangle as the last root object.
        return static_cast<TQvGDIRectObject*>(M()->RootSVG()->Last());
    }

    std::unique_ptr<TQvSVGEditorImage> Editor;
    std::vector<std::string> Log;
    Qt::MouseButtons FButtons = Qt::NoButton;
};

// The rectangle "a" covers (20, 20) to (60, 50) and "b" covers (100, 100) to (150, 140), with
// empty space between and around them. Tests click and expect positions by these numbers, so
// changing them breaks many checks.
inline constexpr const char* KTwoRects =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">
<rect id="a" x="20" y="20" width="40" height="30" fill="#ff0000"/>
<rect id="b" x="100" y="100" width="50" height="40" fill="#00ff00"/>
</svg>)svg";
