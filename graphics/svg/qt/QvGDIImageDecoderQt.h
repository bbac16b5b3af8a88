// Gives the drawing reader its image decoding: registers a decoder that turns the bytes of an
// inline or file image (PNG, JPEG through the GUI layer's codecs, BMP through the library's own
// reader) into the GUI layer's bitmap. Call once at start-up; the reader itself has no Qt.
#pragma once

void QvGDIRegisterImageDecoder();
