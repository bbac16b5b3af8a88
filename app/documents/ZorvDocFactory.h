// Creates the program's document objects on the main window's document view.
#pragma once

#include "app/documents/ZorvDoc.h"

#include <memory>
#include <string>

class QWidget;

// The document object of `kind` on `view` (the main window's TQvSVGImage) with its template
// file and kind name; null for an unknown kind or a view of another class.
std::unique_ptr<TZorvDoc> CreateZorvDoc(TZorvDocType kind, QWidget* view,
                                        const std::string& templateFile,
                                        const std::string& kindName);
