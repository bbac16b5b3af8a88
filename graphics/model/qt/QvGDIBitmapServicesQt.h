#pragma once
// Gives the object model its bitmaps: registers the bitmap class of the GUI layer with the
// model's bitmap services (new, load from file, size and file name). Call once at start-up
// before drawings with images are built; the model itself never links the GUI layer.

void QvGDIRegisterBitmapServices();
