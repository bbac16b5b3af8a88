// Loading the carried templates for the template tests.
#include "tests/resources/TemplateTestEnv.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/services/QvGDIServices.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <cstdlib>
#include <exception>

// Loads a template into a fresh manager, evaluates it and reads back its size and field boxes.
// Load errors, raised as events or thrown, end in Errors, so a test inspects the result instead of
// catching. The folder hangs on ZV_SOURCE_DIR, or on the working directory when that is unset.
std::string TemplateFolder() {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    return std::string(source ? source : ".") + "/resources/templates/";
}

namespace {
// Gives 0 when no root or rectangle exists, so a failed load shows as size 0.
double Side(const TQvGDIManager& AManager, bool AWidth) {
    TQvGDISvgObject* root = AManager.RootSVG();
    const TQvGDIValueRect* r = root ? root->Coords() : nullptr;
    if (!r) return 0;
    return (AWidth ? r->Width() : r->Height())->GetAsFloat();
}
} // namespace

std::unique_ptr<TLoadedTemplate> LoadTemplate(const std::string& AFileName) {
    QvGDIRegisterServices();
    auto t = std::make_unique<TLoadedTemplate>();
    // The sink keeps a raw pointer; it stays valid because the struct lives on the heap and only
    // its owner moves.
    t->Manager->ErrorSink()->SetOnError(
        [raw = t.get()](const std::string& AText) { raw->Errors.push_back(AText); });
    try {
        TQvGDIReadSVG reader(t->Manager.get(), 96, 96);
        t->Loaded = reader.LoadFromFile(TemplateFolder() + AFileName);
    } catch (const std::exception& e) {
        t->Errors.push_back(e.what());
    }
    t->Manager->Evaluate();
    t->Width = Side(*t->Manager, true);
    t->Height = Side(*t->Manager, false);
    return t;
}

TFieldBox BoxOf(TQvGDIControlObject* AControl) {
    return {AControl->Id(), AControl->GetCoordX(0)->GetAsFloat(),
            AControl->GetCoordY(0)->GetAsFloat(), AControl->Width()->GetAsFloat(),
            AControl->Height()->GetAsFloat()};
}
