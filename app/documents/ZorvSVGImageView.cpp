// The documents' view over TQvSVGImage.
#include "app/documents/ZorvSVGImageView.h"

#include "app/common/FreightLang.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "platform/rtl/Exception.h"

// Adapts a TQvSVGImage to the view that the documents work with, passing their calls on to it,
// turning a failed template load into an exception and lending it handlers while controls are
// inserted.
QWidget* TZorvSVGImageView::Widget() const {
    return FView;
}

TQvGDIManager& TZorvSVGImageView::Drawing() const {
    return *FView->SVG(); // asked afresh: a load replaces the drawing object
}

void TZorvSVGImageView::LoadTemplate(const std::string& fileName) {
    FView->Clear();
    if (!FView->LoadFromFile(fileName))
        throw rtl::Exception(
            LangText("Mallen kunde inte läsas: ", "The template cannot be read: ") + fileName);
}

void TZorvSVGImageView::InsertControls(const std::function<void(QObject*)>& onAdd,
                                       const std::function<void(QWidget*, QFont&)>& font) {
    FView->OnAddControl = [onAdd](void* sender) {
        if (onAdd) onAdd(static_cast<QWidget*>(sender));
    };
    FView->OnControlFont = font;
    FView->InsertControls();
    // The handlers serve this one insertion; left set, they would still be there when the view
    // next inserts controls.
    FView->OnAddControl = nullptr;
    FView->OnControlFont = nullptr;
}

void TZorvSVGImageView::RemoveControls() {
    FView->RemoveControls();
}
