// Gives the drawing writer its image encoding: registers an encoder that writes the GUI layer's
// bitmap as BMP bytes for inline images. Call once at start-up; the writer itself has no Qt.
#pragma once

void QvGDIRegisterImageEncoder();
