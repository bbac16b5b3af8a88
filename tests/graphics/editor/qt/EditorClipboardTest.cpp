// The editor's clipboard keys: the selection as SVG under "image/x-inkscape-svg", pasted back
// as a copy, cut, and pasted text that is not a drawing.
#include "EditorFixture.h"

#include "graphics/foundation/qt/QvGDIClipboard.h"

#include <QClipboard>
#include <QMimeData>

namespace {

// An empty string stands for both cases, no MIME data at all and MIME data without this format, so
// the tests compare with "" to say that nothing was copied.
std::string ClipboardSvg() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    return data->data(TQvGDIClipboard::CInkscapeFormat).toStdString();
}

// Puts text under the same format that ClipboardSvg reads, so a test can offer the editor content
// it did not copy itself.
void SetClipboardSvg(const std::string& AText) {
    auto* data = new QMimeData; // the clipboard takes it over
    data->setData(TQvGDIClipboard::CInkscapeFormat, QByteArray::fromStdString(AText));
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

TEST_F(EditorTest, CopyThenPasteAddsACopyOfOnlyTheSelection) {
    ASSERT_TRUE(Load(KTwoRects));
    QGuiApplication::clipboard()->clear();
    // The point (30, 30) lies inside "a", which spans 20 to 60 across and 20 to 50 down.
    Click(30, 30);
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); // not the copy key
    EXPECT_EQ(ClipboardSvg(), "");
    Key(Qt::Key_C, Qt::ControlModifier);
    const std::string svg = ClipboardSvg();
    EXPECT_NE(svg.find("id=\"a\""), std::string::npos) << svg;
    EXPECT_EQ(svg.find("id=\"b\""), std::string::npos) << svg;
    // Counted after the copy, so a copy that altered the drawing could not pass for the paste.
    const int before = M()->RootSVG()->Count();
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(M()->RootSVG()->Count(), before + 1);
    // The copy stands where the original does.
    auto* copy = static_cast<TQvGDICoordObject*>(M()->RootSVG()->Last());
    EXPECT_EQ(copy->X(0), 20);
    EXPECT_EQ(copy->Y(0), 20);
}

TEST_F(EditorTest, CutTakesTheSelectionAndNothingWithoutOne) {
    ASSERT_TRUE(Load(KTwoRects));
    QGuiApplication::clipboard()->clear();
    // With nothing selected, cutting must leave both the cleared clipboard and the two rectangles
    // as they are.
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(ClipboardSvg(), "");
    EXPECT_EQ(M()->RootSVG()->Count(), 2);
    Click(120, 120);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_NE(ClipboardSvg().find("id=\"b\""), std::string::npos);
    EXPECT_EQ(M()->RootSVG()->Count(), 1);
    Editor->Command(qgctSysEditUndo);
    EXPECT_EQ(M()->RootSVG()->Count(), 2);
}

TEST_F(EditorTest, PastedTextThatIsNoDrawingIsReportedAndChangesNothing) {
    ASSERT_TRUE(Load(KTwoRects));
    const std::string before = Svg();
    // Plain text, unclosed markup and no text at all; comparing the whole written SVG also catches
    // a change that keeps the object count.
    for (const char* text : {"not svg at all", "<svg><g><g>", ""}) {
        SetClipboardSvg(text);
        Editor->ClipboardPaste();
        EXPECT_EQ(Svg(), before) << text;
    }
    // Five thousand groups nested in each other and left open: the paste has to come back from
    // such depth with the root still holding its two objects.
    std::string deep = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    for (int i = 0; i < 5000; ++i)
        deep += "<g>";
    SetClipboardSvg(deep);
    Editor->ClipboardPaste();
    EXPECT_EQ(M()->RootSVG()->Count(), 2);
}
