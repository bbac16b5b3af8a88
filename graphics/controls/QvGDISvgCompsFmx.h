#pragma once
// The document view: a widget that shows one drawing, paints it on every paint event through the
// document painter on the QPainter canvas, prints it and renders it into images. It turns the
// drawing's control placeholders (qv:control) into live Qt input widgets lying over it, and runs
// the mouse-event texts of the drawing's objects.
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QFont;
class QImage;
class QPainter;
class QPrinter;
class TQvGDIFontMapper;
class TQvGDIManager;
class TQvGDIObject;
class TQvGDIPaintHitTest;
class TQVGDIPlus;
class TQvGDIPaintObjects;
class TQvGDIValueString;

namespace rtl {
class TStream;
}

// Which mouse events of the view run the objects' mouse-event texts.
enum TQvSVGControlMouseEvent : uint8_t {
    qsmeDown,       // the down texts on mouse down
    qsmeUp,         // the up texts on mouse up
    qsmeMove,       // a hit test on every mouse move
    qsmeEnterLeave, // with qsmeMove: leave and enter texts when the object under the mouse changes
    qsmeOnlyTagged  // only objects with mouse events are hit-tested
};
using TQvSVGControlMouseEvents = uint8_t;
inline constexpr TQvSVGControlMouseEvents QvSVGMouseEvent(TQvSVGControlMouseEvent AEvent) {
    return TQvSVGControlMouseEvents(1u << AEvent);
}

class TQvSVGImage : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(void* ASender)>;
    using TStringEvent = std::function<void(const std::string& AText)>;
    // An action a mouse-event text may name; it gets the object under the mouse.
    using TMouseAction = std::function<void(TQvGDIObject* AObject)>;

    explicit TQvSVGImage(QWidget* AParent = nullptr);
    ~TQvSVGImage() override;

    // The drawing shown. A successful load replaces the drawing object (a failed one keeps the
    // old), so callers ask for it again after a load instead of keeping the pointer.
    TQvGDIManager* SVG() const { return FSVG.get(); }

    // ---- Loading and saving ----
    // Empties the drawing (live controls go first); forgets the file name.
    virtual void Clear();
    // Reads a drawing from the stream's position; relative references (images, style sheets)
    // resolve inside the folder of SvgFilename only. On success the new drawing replaces the
    // shown one (its formulas compiled) and the view repaints; on failure the shown drawing
    // stays, the reader's errors went to OnError, and the answer is false.
    virtual bool LoadFromStream(rtl::TStream& AStream);
    // Writes the drawing with the SVG writer.
    virtual void SaveToStream(rtl::TStream& AStream);
    // A ".svgb" file (any letter case) is read straight into the current drawing (no clearing,
    // no compile, no repaint); any other file is loaded like LoadFromStream, resolving relative
    // references inside its own folder. A file that cannot be opened raises rtl::Exception.
    bool LoadFromFile(const std::string& AFileName);
    // Reads the file with the reduced reader (the writer's own output) into the current drawing.
    void LoadFromFileMini(const std::string& AFileName);
    void SaveToFile(const std::string& AFileName);
    // Adds the stream's drawing to the current one; its size does not replace the drawing's.
    bool InsertSvg(rtl::TStream& AStream);
    // The SVG source text; setting it loads the drawing from it.
    const std::string& SVGSource() const { return FSource; }
    void SetSVGSource(const std::string& AText);
    const std::string& SvgFilename() const { return FSvgFilename; }
    void SetSvgFilename(const std::string& AName) { FSvgFilename = AName; }
    // The loaded file had transforms and was not written by this library's writer.
    bool HasTransforms() const { return FHasTransforms; }

    // ---- Painting, printing, bitmaps ----
    // Repaints the view.
    void Invalidate() { update(); }
    // Sizes the image to the drawing's own width and height and paints the drawing into it.
    void PaintToBitmap(QImage& AImage);
    // Prints the drawing on the printer (the system's default printer when none is given) at its
    // highest resolution, at the scale of the freight documents' pages (resolution / 96 x 0.95).
    void Print(QPrinter* APrinter = nullptr);
    // Called with the painter just before each paint of the drawing.
    virtual void BeforePaintSvg(TQvGDIPaintObjects& APainter) { (void)APainter; }
    // Paints the drawing on an active painter at the given size, as the paint event does.
    void PaintSvg(QPainter& ACanvas, double AWidth, double AHeight);

    bool AutoRepaint() const { return FAutoRepaint; }
    void SetAutoRepaint(bool AValue);
    bool PlayAnimations() const { return FPlayAnimations; }
    void SetPlayAnimations(bool AValue) { FPlayAnimations = AValue; }
    // 0xFF000000 means no background (and the scale stays 1).
    uint32_t BkgColor() const { return FBkgColor; }
    void SetBkgColor(uint32_t AColor);
    // Kept in [0.001, 10000]; takes effect only while a background colour is set.
    double SvgScale() const { return FSvgScale; }
    void SetSvgScale(double AScale);
    // Paints through the 16-bit frame-buffer surface (QvGDIFrameBuf.h) instead of the canvas:
    // shapes and text in the bitmap fonts of Fonts() (the carried ones), no paths or images.
    // Off by default; switching repaints.
    bool UseFrameBuf() const { return FUseFrameBuf; }
    void SetUseFrameBuf(bool AValue);
    const TQvGDIFontMapper& Fonts() const { return *FFonts; }
    // Milliseconds taken by the last paint of the drawing (with the frame buffer: painting,
    // expanding and showing the frame).
    uint32_t RenderTime() const { return FRenderTime; }
    int PaintCount() const { return FDebug; }

    // ---- Live fill-in controls ----
    // Creates one Qt widget per control placeholder, named after its id, placed over it and set
    // up from its property text, and raises OnAddControl for each; placeholders are then no
    // longer painted. At most kMaxLiveControls are made: past them all placeholders stay
    // painted (the live controls cover their own), and one error message says how many. Called
    // again, it first removes the widgets it made before.
    static constexpr std::size_t kMaxLiveControls = 10000;
    void InsertControls();
    // Frees the widgets InsertControls made.
    void RemoveControls();

    // ---- Hit testing and object mouse events ----
    // Hit-tests the drawing at (AX, AY) in view coordinates; with AFireEvent raises OnHitTest
    // with the selected object when something was hit. Answers the number of hits.
    int DoHitTest(double AX, double AY, bool ACycle, bool AOnlyTagged, bool AFireEvent);
    // Runs a mouse-event text for the object: "lumLighten", "lumNormal", or the name of an
    // action registered with RegisterMouseAction; any other text does nothing.
    void DoEvent(TQvGDIObject* AObject, const TQvGDIValueString* AEvent);
    void DoEvent(TQvGDIObject* AObject, const std::string& AText);
    // The allow-list of actions that mouse-event texts may name (exact names).
    void RegisterMouseAction(const std::string& AName, TMouseAction AAction);
    TQvSVGControlMouseEvents MouseEvents() const { return FMouseEvents; }
    // With qsmeMove the view tracks the mouse without a button held.
    void SetMouseEvents(TQvSVGControlMouseEvents AEvents);
    Qt::KeyboardModifiers LastMouseShift() const { return FLastMouseShift; }
    TQvGDIPaintHitTest& Hits() const { return *FHits; }

    // ---- Events ----
    TNotifyEvent OnHitTest;    // sender: the selected object (TQvGDIObject*)
    TNotifyEvent OnAddControl; // sender: the new widget (QWidget*)
    // Raised for each new text control, already named, with the font it is about to get from
    // its placeholder; the handler may change that font, so a control is laid out in its final
    // font once.
    std::function<void(QWidget* AControl, QFont& AFont)> OnControlFont;
    TNotifyEvent OnBlockPaint; // sender: the paint event's QPainter*; nothing else is drawn
    // Assigning it calls it at once with the view as sender.
    void SetOnAfterLoad(TNotifyEvent AHandler);
    // The drawing's error event (reading, formulas, painting); kept across loads.
    void SetOnError(TStringEvent AHandler);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

    std::unique_ptr<TQvGDIManager> FSVG;
    std::unique_ptr<TQvGDIPaintHitTest> FHits;
    double FSvgScale = 1.0;
    bool FHasTransforms = false;
    bool FIsEditor = false; // a derived editor switches the object mouse events off

private:
    // A new, empty drawing wired to the view (repaint, errors, freed objects).
    std::unique_ptr<TQvGDIManager> NewDrawing();
    void Adopt(std::unique_ptr<TQvGDIManager> ADrawing);
    // Loads with AReader into a new drawing and swaps it in on success.
    bool LoadDrawing(const std::function<bool(TQvGDIManager&)>& AReader);
    void HandleObjectDeleted(TQvGDIObject* AObject);
    // Hit-tests at the mouse and answers the topmost object hit (null when none).
    TQvGDIObject* MouseHit(const QPointF& APos);
    // Folder of SvgFilename: relative references resolve inside it only.
    std::string FileDir() const;
    void Highlight(TQvGDIObject* AObject, bool ALighten);
    void ReportError(const std::string& AText);
    void PaintFrameBuf(QPainter& ACanvas, double AWidth, double AHeight);
    void PaintDrawing(TQVGDIPlus& AGdi, double AWidth, double AHeight);

    std::unique_ptr<TQvGDIFontMapper> FFonts;
    bool FUseFrameBuf = false;
    std::string FSource;
    std::vector<QPointer<QWidget>> FControls; // the live controls InsertControls made
    bool FInPaint = false;                    // repaint requests while painting are dropped
    std::string FSvgFilename;
    TQvGDIObject* FCurrMove = nullptr; // object under the mouse at the last move
    TQvSVGControlMouseEvents FMouseEvents = QvSVGMouseEvent(qsmeDown);
    // Fill colours saved by "lumLighten", per object, so interleaved highlights restore their
    // own colours.
    std::unordered_map<const TQvGDIObject*, uint64_t> FSavedColors;
    std::map<std::string, TMouseAction> FMouseActions;
    uint32_t FBkgColor = 0xFFFFFFFF;
    bool FPlayAnimations = true;
    bool FAutoRepaint = true;
    uint32_t FRenderTime = 0;
    int FDebug = 0;
    Qt::KeyboardModifiers FLastMouseShift;
    TNotifyEvent FOnAfterLoad;
    TStringEvent FOnError;
};
