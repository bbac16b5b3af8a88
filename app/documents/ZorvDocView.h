// What a freight document needs of the document view: the widget that holds the live fill-in
// controls, the drawing it shows, loading a template and creating and removing the controls.
// The program's view implements it over the graphics library's document view; tests may give a
// plain widget with controls made by hand.
#pragma once

#include <functional>
#include <string>

class QFont;
class QObject;
class QWidget;
class TQvGDIManager;

class TZorvDocView {
public:
    virtual ~TZorvDocView() = default;
    // The widget whose direct children are the live controls; the floating lists go on it too.
    virtual QWidget* Widget() const = 0;
    // Widget pixels per drawing unit (the view's zoom).
    virtual double Scale() const { return 1.0; }
    // The drawing the view shows.
    virtual TQvGDIManager& Drawing() const = 0;
    // Empties the view and reads the SVG file into its drawing at 96 pixels per inch; a file
    // that cannot be read or parsed throws.
    virtual void LoadTemplate(const std::string& fileName) = 0;
    // Creates one live control per control placeholder, named after its id, and calls `onAdd`
    // with each, in creation order. A text control's font is first passed to `font`, which may
    // change it before the control gets it.
    virtual void InsertControls(const std::function<void(QObject*)>& onAdd,
                                const std::function<void(QWidget*, QFont&)>& font = {}) = 0;
    // Removes and frees the live controls.
    virtual void RemoveControls() = 0;
};
