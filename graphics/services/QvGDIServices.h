// The one start-up call of every program and tool that builds drawings: it registers each
// service the Qt-free libraries reach through a seam (the formula engine, bitmaps, image decoding
// and encoding) and the ".qvsvg" image codec of Qt's image readers. A drawing built without it
// still loads, and reports each missing service through its error event.
#pragma once

// Registers every service; call it once at start, before the first drawing is created. Calling
// it again is harmless. Needs no application object: it only installs factories.
void QvGDIRegisterServices();

// The part of it a program without windows needs (formula engine, bitmaps, image decoding and
// encoding, the raster surface of the PDF back-end's effects), without widgets, printing, the
// animation host or the ".qvsvg" codec. Link zv_gfx_services_headless.
void QvGDIRegisterHeadlessServices();
