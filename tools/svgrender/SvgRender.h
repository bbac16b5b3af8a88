#pragma once
// Offscreen rendering of SVG files: the reader loads the drawing, the document painter paints it
// on the QPainter canvas into a transparent image.
#include <QImage>

#include <memory>
#include <string>
#include <vector>

class QPainter;
class TQvGDIManager;

// A loaded drawing ready to paint any number of times.
class TSvgRenderDoc {
public:
    TSvgRenderDoc();
    ~TSvgRenderDoc();
    // Loads the file; false with Errors() filled when it cannot be read.
    bool Load(const std::string& AFilename);
    // The drawing's own size in drawing units (its root width and height; 0 when unknown).
    double Width() const;
    double Height() const;
    // Paints the drawing fitted to AWidth (its height follows the width's scale) into a
    // transparent AWidth x AHeight image; errors of the walk go to Errors().
    QImage Render(int AWidth, int AHeight);
    // The same through the frame-buffer surface: the scan-line display list expanded into
    // 16-bit pixels on white; what that surface cannot draw is listed in Notes().
    QImage RenderFrameBuf(int AWidth, int AHeight);
    const std::vector<std::string>& Notes() const { return FNotes; }
    // Paints the drawing fitted to AWidth drawing units onto an active painter (screen, image
    // or printer), under the painter's own transform.
    void RenderTo(QPainter* ACanvas, double AWidth, double AHeight);
    const std::vector<std::string>& Errors() const { return FErrors; }
    // Whether a render left something of the drawing out (named in Errors()).
    bool LeftOut() const { return FLeftOut; }
    TQvGDIManager* Manager() const { return FManager.get(); }

private:
    std::unique_ptr<TQvGDIManager> FManager;
    std::vector<std::string> FErrors;
    std::vector<std::string> FNotes;
    bool FLeftOut = false;
};
