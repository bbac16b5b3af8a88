// svganim IN.svg ANIMATIONS (--frames N --dump | --realtime [--png DIR])
//   ANIMATIONS: any of --rotate ID,FROM,TO,SECONDS,REPEAT   (about the object's centre)
//                      --scale ID,FROM,TO,SECONDS,REPEAT
//                      --translate ID,FROM,TO,SECONDS,REPEAT (the same number for x and y)
//               and --freeze (keep the last value at the end instead of the original).
// --frames N --dump steps N frames of 25 ms on the debug clock and prints every animated
// transform per frame and the animations' repeat and end events. --realtime runs the engine's
// worker thread until every animation has ended and prints the wall time; --png DIR writes
// each repainted frame as DIR/frame-NNNN.png; --busy MS keeps the GUI thread busy that long
// after every frame (the animation must still end on time).
#include "graphics/editor/QvGDIAnimations.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObject.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/services/QvGDIServices.h"
#include "tools/svgrender/SvgRender.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One animation option as typed. ParseRequest fills it before the drawing is loaded, and main
// turns it into an engine animation afterwards, when the object id can be looked up. Kind is the
// option name without its dashes.
struct TRequest {
    std::string Kind, Id;
    double From = 0, To = 0, Seconds = 0;
    int Repeat = 1;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: svganim IN.svg [--rotate|--scale|--translate ID,FROM,TO,SECONDS,REPEAT]"
                 "... [--freeze] (--frames N --dump | --realtime [--png DIR] [--busy MS])\n");
    return 2;
}

// Splits AText at commas into exactly five parts, so "a,0,90,2,1" gives id "a", 0 to 90, 2
// seconds, repeat 1, while "a,0,90,2" is refused. On false, AReq may be partly filled and must be
// dropped, as main does.
bool ParseRequest(const std::string& AKind, const std::string& AText, TRequest& AReq) {
    std::vector<std::string> parts;
    std::stringstream in(AText);
    for (std::string p; std::getline(in, p, ',');)
        parts.push_back(p);
    if (parts.size() != 5 || parts[0].empty()) return false;
    AReq.Kind = AKind;
    AReq.Id = parts[0];
    // std::stod and std::stoi throw on text that doesn't start with a number and on values out of
    // range; both cases end as a plain false.
    try {
        size_t used = 0;
        double* numbers[] = {&AReq.From, &AReq.To, &AReq.Seconds};
        for (int i = 0; i < 3; ++i) {
            *numbers[i] = std::stod(parts[i + 1], &used);
            // A number must use up its whole part: for "3x" stod reads one character of two, so it
            // is refused. The finite test is needed because stod also accepts "inf" and "nan".
            if (used != parts[i + 1].size() || !std::isfinite(*numbers[i])) return false;
        }
        AReq.Repeat = std::stoi(parts[4], &used);
        if (used != parts[4].size()) return false;
    } catch (const std::exception&) {
        return false;
    }
    // A zero or negative duration is refused, but a repeat of 0 is passed on to the engine.
    return AReq.Seconds > 0 && AReq.Repeat >= 0;
}

// The animated transforms of the drawing, as "id kind(numbers)".
std::string Describe(TQvGDIAnimations& AList) {
    std::string text;
    for (int i = 0; i < AList.Count(); ++i) {
        auto* a = dynamic_cast<TQvGDIMatrixAnimation*>(AList.Items(i));
        // Only matrix animations have a transform to print, so others in the list are skipped.
        if (!a) continue;
        if (!text.empty()) text += "  ";
        TQvGDITransform* t = a->Transform();
        text += a->Id() + " " + t->DisplayName() + "(";
        for (int v = 0; v < t->ValueCount(); ++v)
            text += (v ? " " : "") + XmlFloatToStr(t->Values(v)->GetAsFloat());
        text += ")";
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::vector<TRequest> requests;
    int frames = 0, busy = 0;
    bool dump = false, realtime = false, freeze = false;
    std::string pngDir;
    // Starts at 2 because argv[1] is the drawing. An option that lacks its value has hasArg false
    // and falls through to the usage error.
    for (int i = 2; i < argc; ++i) {
        const std::string opt = argv[i];
        const bool hasArg = i + 1 < argc;
        if ((opt == "--rotate" || opt == "--scale" || opt == "--translate") && hasArg) {
            TRequest r;
            // substr(2) drops the dashes, leaving the names that the engine calls below are chosen
            // by.
            if (!ParseRequest(opt.substr(2), argv[++i], r)) return Usage();
            requests.push_back(r);
        } else if (opt == "--frames" && hasArg) {
            frames = std::atoi(argv[++i]);
        } else if (opt == "--busy" && hasArg) {
            busy = std::atoi(argv[++i]);
        } else if (opt == "--png" && hasArg) {
            pngDir = argv[++i];
        } else if (opt == "--dump") {
            dump = true;
        } else if (opt == "--realtime") {
            realtime = true;
        } else if (opt == "--freeze") {
            freeze = true;
        } else {
            return Usage();
        }
    }
    // dump == realtime holds when both modes or neither were asked for. atoi gives 0 for text that
    // isn't a number, so a bad frame count is refused here too.
    if (requests.empty() || dump == realtime || (dump && frames <= 0)) return Usage();

    // Qt picks its platform plugin while QGuiApplication is constructed, so the variable has to be
    // set before that. A value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QvGDIRegisterServices();
    TSvgRenderDoc doc;
    if (!doc.Load(argv[1])) {
        for (const std::string& e : doc.Errors())
            std::fprintf(stderr, "error: %s\n", e.c_str());
        return 1;
    }
    TQvGDIManager* drawing = doc.Manager();
    drawing->ErrorSink()->SetOnError(
        [](const std::string& AText) { std::fprintf(stderr, "error: %s\n", AText.c_str()); });

    TQvGDIAnimationsManager engine(drawing, true);
    if (dump) engine.Animations().Clock().SetDebug(true);
    for (const TRequest& r : requests) {
        TQvGDIAnimateTransform* made = nullptr;
        if (r.Kind == "rotate")
            made = engine.ObjAnimateRotate(r.Id, r.From, r.To, 0, r.Seconds, r.Repeat, qgaCenter,
                                           qgaCenter, false);
        else if (r.Kind == "scale")
            made = engine.ObjAnimateScale(r.Id, r.From, r.To, 0, r.Seconds, r.Repeat, false);
        else
            made = engine.ObjAnimateTranslate(r.Id, r.From, r.From, r.To, r.To, 0, r.Seconds,
                                              r.Repeat, false);
        // A null result ends the run before the engine is started, even when earlier requests
        // succeeded.
        if (!made) {
            std::fprintf(stderr, "error: no object \"%s\" to %s\n", r.Id.c_str(), r.Kind.c_str());
            return 1;
        }
    }
    TQvGDIAnimations& list = engine.Animations();
    // The freeze flag and the handlers are set before either mode calls Start, so they are in
    // place for the first event.
    for (int i = 0; i < list.Count(); ++i) {
        TQvGDIAnimation* a = list.Items(i);
        a->SetFreeze(freeze);
        a->OnRepeat = [](TQvGDIAnimation* A) {
            std::printf("repeat %s %d\n", A->Id().c_str(), A->Repeat_()->Value());
        };
        a->OnEnd = [](TQvGDIAnimation* A) {
            std::printf("end %s repeat=%d\n", A->Id().c_str(), A->Repeat_()->Value());
        };
    }

    if (dump) {
        engine.Start();
        std::printf("frame 0: %s\n", Describe(list).c_str());
        for (int f = 1; f <= frames; ++f) {
            list.Clock().Step(1);
            std::printf("frame %d: %s\n", f, Describe(list).c_str());
        }
        return 0;
    }

    int frame = 0;
    if (!pngDir.empty()) QDir().mkpath(QString::fromStdString(pngDir));
    // A drawing without a size is rendered at 200 units a side. Fractional sizes are rounded up
    // when rendering, so a width of 100.2 gives 101 pixels and the edge isn't cut off.
    const double w = doc.Width() > 0 ? doc.Width() : 200, h = doc.Height() > 0 ? doc.Height() : 200;
    QElapsedTimer clock;
    // Counts the frame, saves it, sleeps if asked, and only then looks for the end, so the last
    // frame is written too. It captures main's locals by reference, which stay alive while
    // app.exec() runs.
    drawing->OnAnimation = [&](void*) {
        ++frame;
        if (!pngDir.empty()) {
            QImage image = doc.Render(int(std::ceil(w)), int(std::ceil(h)));
            image.save(QString::fromStdString(pngDir) + QString::asprintf("/frame-%04d.png", frame),
                       "PNG");
        }
        if (busy > 0) QThread::msleep(busy);
        // This quit is what makes app.exec() below return once no animation is enabled any more.
        if (!list.AnyEnabled()) app.quit();
    };
    // Started right before the engine so that loading and setup don't count; PNG writing and the
    // busy sleeps do count in the printed wall time.
    clock.start();
    engine.Start();
    app.exec();
    std::printf("frames %d, wall time %.3f s\n", frame, clock.nsecsElapsed() / 1e9);
    return 0;
}
