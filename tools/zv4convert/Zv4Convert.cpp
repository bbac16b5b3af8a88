// zv4convert FILE...: converts each version-4 layout file into an SVG file of the same name
// next to it. Exit status 1 when a file was not converted (named on standard error).
#include "app/documents/Zv4ConvertDoc.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/services/QvGDIServices.h"

#include <exception>
#include <iostream>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::cerr << "usage: zv4convert FILE...\n";
        return 2;
    }
    QvGDIRegisterServices();
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        TQvGDIManager drawing;
        try {
            if (TZv4ConvertDoc(&drawing).Convert(argv[i])) continue;
            std::cerr << argv[i] << ": not a version-4 layout file\n";
        } catch (const std::exception& e) {
            std::cerr << argv[i] << ": " << e.what() << "\n";
        }
        status = 1;
    }
    return status;
}
