/*
 * Drives the command processor without a window. Text goes in through TryCommand, mouse input
 * through CursorDown, CursorMove and CursorUp, and each message comes back through a callback into
 * the log. The processor works on the fixture's own selection and undo store, so a test can
 * inspect both after a step.
 */
#pragma once
// A headless editor: a drawing, selection, undo store and command processor whose prompts and
// messages are collected, with helpers to type lines and click.
#include "graphics/editor/QvGDICommands.h"
#include "graphics/editor/QvGDIGrips.h"
#include "graphics/editor/QvGDIUndo.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct EditorFixture : ::testing::Test {
    TQvGDIManager m;
    TQvGDISelections sel;
    TQvGDIUndo undo;
    // Must stay below sel and undo: it is built with their addresses, and members are destroyed in
    // reverse order.
    TQvGDICommandProcessor p{&sel, &undo};
    std::vector<std::string> log;

    EditorFixture() {
        p.OnCommdandText = [this](const std::string& t) { log.push_back(t); };
    }
    TQvGDIGroupObject* Root() { return m.RootSVG(); }
    void Type(std::initializer_list<const char*> ALines) {
        for (const char* l : ALines)
            p.TryCommand(l, Root());
    }
    void Click(double x, double y) { p.CursorDown(ssLeft, x, y, x, y, 1); }
    void MoveTo(double x, double y, TShiftState s = ssLeft) { p.CursorMove(s, x, y); }
    void Drag(double x1, double y1, double x2, double y2, TShiftState s = ssLeft) {
        p.CursorDown(s, x1, y1, x1, y1, 1);
        p.CursorMove(s, x2, y2);
        p.CursorUp(s, x2, y2);
    }
    // Counts back from the newest message, 0 being the latest; asking past the oldest gives an
    // empty string.
    std::string Last(int back = 0) const {
        return log.size() > size_t(back) ? log[log.size() - 1 - back] : std::string();
    }
    bool Logged(const std::string& t) const {
        for (const auto& s : log)
            if (s == t) return true;
        return false;
    }
    std::string Svg() {
        rtl::TMemoryStream s;
        TQvGDIWriteSVG(&m).SaveToStream(s);
        return s.DataString();
    }
    // Relies on the new object becoming the last child of the root, and the cast is unchecked.
    TQvGDIRectObject* DrawRect(double x, double y, double w, double h) {
        p.TryCommand("Rectangle", Root());
        p.TryCommand(std::to_string(x) + "," + std::to_string(y), Root());
        p.TryCommand(std::to_string(w) + "," + std::to_string(h), Root());
        return static_cast<TQvGDIRectObject*>(Root()->Last());
    }
};
