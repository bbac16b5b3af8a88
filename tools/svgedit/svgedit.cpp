// svgedit IN.svg OUT.svg [--settings FILE]: loads IN, feeds every line of stdin to the editor's
// command processor and saves the drawing to OUT at the end. A line is a typed answer or command
// name, or a mouse event in drawing coordinates: "@down X Y [ctrl]", "@move X Y [ctrl]",
// "@up X Y"; "@select ID..." selects objects by id (none: empty selection), "@escape" is the
// cancel key, "@save" writes OUT at once and "@set PATH VALUE" changes a setting. Prompts and
// messages are printed one per line. With --settings the editor's settings are saved to FILE.
#include "graphics/editor/QvGDICommands.h"
#include "graphics/editor/QvGDIGrips.h"
#include "graphics/editor/QvGDISettings.h"
#include "graphics/editor/QvGDIUndo.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/services/QvGDIServices.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIWriteSVG.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Session {
    TQvGDIManager Manager;
    TQvGDISelections Selections;
    TQvGDIUndo Undo;
    TQvGDICommandProcessor Processor{&Selections, &Undo};
    std::string Out;

    void Save() { TQvGDIWriteSVG(&Manager).SaveToFile(Out); }

    // One line of input; false for a mouse line that could not be read.
    bool Line(const std::string& ALine) {
        if (ALine.empty() || ALine[0] != '@') {
            Processor.TryCommand(ALine, Manager.RootSVG());
            return true;
        }
        std::istringstream in(ALine);
        std::string verb, word;
        in >> verb;
        if (verb == "@select") {
            std::vector<TQvGDIObject*> objects;
            while (in >> word)
                if (TQvGDIObject* o = Manager.Find(word))
                    objects.push_back(o);
                else
                    std::printf("No object \"%s\"\n", word.c_str());
            Selections.Add(objects);
            return true;
        }
        if (verb == "@set") { // a setting by its dotted path, e.g. "@set Editing.ObjectSize true"
            std::string path, value;
            in >> path >> value;
            TQVISetParameter* param = G_Params().Find(path);
            if (!param)
                std::printf("No setting \"%s\"\n", path.c_str());
            else
                param->SetAsString(value);
            return true;
        }
        if (verb == "@escape") {
            Processor.CancelCommand();
            return true;
        }
        if (verb == "@save") {
            Save();
            return true;
        }
        double x = 0, y = 0;
        if (!(in >> x >> y)) return false;
        TShiftState shift = ssLeft;
        if (in >> word && word == "ctrl") shift |= ssCtrl;
        if (verb == "@down")
            Processor.CursorDown(shift, x, y, x, y, 1);
        else if (verb == "@move")
            Processor.CursorMove(shift, x, y);
        else if (verb == "@up")
            Processor.CursorUp(shift, x, y);
        else
            return false;
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--settings")) {
        std::fprintf(stderr, "usage: svgedit IN.svg OUT.svg [--settings FILE] < commands\n");
        return 2;
    }
    QvGDIRegisterServices();
    Session s;
    s.Out = argv[2];
    s.Manager.ErrorSink()->SetOnError(
        [](const std::string& AText) { std::fprintf(stderr, "error: %s\n", AText.c_str()); });
    s.Processor.OnCommdandText = [](const std::string& AText) {
        std::printf("%s\n", AText.c_str());
    };
    // A command that wants a file name (the image command) takes the next input line.
    s.Processor.OnFilename = [](std::string& AText) {
        if (!std::getline(std::cin, AText)) AText.clear();
    };
    try {
        TQvGDIReadSVG reader(&s.Manager, 96, 96);
        if (!reader.LoadFromFile(argv[1])) std::fprintf(stderr, "error: cannot read %s\n", argv[1]);
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!s.Line(line)) std::printf("Unknown input \"%s\"\n", line.c_str());
            std::fflush(stdout);
        }
        s.Save();
        if (argc == 5) G_Params().SaveToFile(argv[4]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
