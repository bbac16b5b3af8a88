// Loads the templates the program carries (resources/templates) into a document manager and
// keeps every error event the load raised.
#pragma once

#include "graphics/model/QvGDIManager.h"

#include <memory>
#include <string>
#include <vector>

class TQvGDIControlObject;

struct TLoadedTemplate {
    std::unique_ptr<TQvGDIManager> Manager = std::make_unique<TQvGDIManager>();
    std::vector<std::string> Errors;
    bool Loaded = false;
    double Width = 0, Height = 0; // the drawing's own size, in units at 96 per inch
};

// The folder of the carried templates in the source tree.
std::string TemplateFolder();

std::unique_ptr<TLoadedTemplate> LoadTemplate(const std::string& AFileName);

// A fill-in field's rectangle as the template gives it.
struct TFieldBox {
    std::string Id;
    double X = 0, Y = 0, W = 0, H = 0;
};
TFieldBox BoxOf(TQvGDIControlObject* AControl);
