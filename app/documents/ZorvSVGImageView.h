// The documents' view over the graphics library's document view (TQvSVGImage): its live
// controls are its direct children, its drawing the one it shows.
#pragma once

#include "app/documents/ZorvDocView.h"

class TQvSVGImage;

class TZorvSVGImageView : public TZorvDocView {
public:
    // `view` is not owned; it outlives the documents (the main window holds both).
    explicit TZorvSVGImageView(TQvSVGImage* view) : FView(view) {}
    QWidget* Widget() const override;
    TQvGDIManager& Drawing() const override;
    // Clears the view and loads the file; a template that cannot be read throws rtl::Exception
    // naming it (the reader's own errors went to the view's error event).
    void LoadTemplate(const std::string& fileName) override;
    void InsertControls(const std::function<void(QObject*)>& onAdd,
                        const std::function<void(QWidget*, QFont&)>& font = {}) override;
    void RemoveControls() override;

private:
    TQvSVGImage* FView;
};
