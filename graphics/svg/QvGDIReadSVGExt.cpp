// The dialect's "qv:" elements: layout and bitmap groups, clipping rectangles, arcs, function
// plots, text rectangles and the fill-in fields of the templates.
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIReadSVG.h"

namespace {

void ReadPoint(const TQvGDIReadSVG& AReader, TQvGDIObject* AObject, int AIndex,
               const std::string& AX, const std::string& AY) {
    auto* coords = dynamic_cast<TQvGDICoordObject*>(AObject);
    if (!coords) return;
    while (coords->TQvGDICoordObject::Count() <= AIndex)
        coords->AddPoint(0, 0);
    AReader.DoValue(coords->GetCoordX(AIndex), AX);
    AReader.DoValue(coords->GetCoordY(AIndex), AY);
}

} // namespace

// True when the element is one of the dialect's; its reading is done then.
bool TQvGDIReadSVG::BeginExtension(TElement* AEl, TQvGDIObject*& ACurrent) {
    auto attr = [&](TSVGAttributeType a) -> const std::string& { return AEl->AttributeValue(a); };
    switch (AEl->Type_()) {
    case sotQvLayout:
    case sotQvBmpGroup: {
        TQvGDIAreaGroupObject* group;
        if (AEl->Type_() == sotQvLayout)
            group = CurrGroup()->AddLayout();
        else
            group = CurrGroup()->AddBitmapGroup();
        ACurrent = group;
        DoFillObject(group, AEl);
        ReadPoint(*this, group, 0, attr(satX), attr(satY));
        DoValue(group->Width(), attr(satWidth));
        DoValue(group->Height(), attr(satHeight));
        FGroups.push_back(group);
        return true;
    }
    case sotQvClipRect: {
        TQvGDIClipRectObject* clip = CurrGroup()->AddClipRect();
        DoObject(clip, AEl);
        ReadPoint(*this, clip, 0, attr(satX1), attr(satY1));
        ReadPoint(*this, clip, 1, attr(satX2), attr(satY2));
        FGroups.push_back(clip);
        return true;
    }
    case sotQvArc:
    case sotQvArcR2: {
        TQvGDIArcObject* arc;
        if (AEl->Type_() == sotQvArc) {
            arc = CurrGroup()->AddArc();
            DoFillObject(arc, AEl);
            DoValue(arc->R(), attr(satR));
        } else {
            TQvGDIArcR2Object* arc2 = CurrGroup()->AddArcR2();
            DoFillObject(arc2, AEl);
            DoValue(arc2->R(), attr(satR1));
            DoValue(arc2->R2(), attr(satR2));
            arc = arc2;
        }
        ReadPoint(*this, arc, 0, attr(satCx), attr(satCy));
        DoValue(arc->StartAngle(), attr(satStartAngle));
        DoValue(arc->SweepAngle(), attr(satSweepAngle));
        return true;
    }
    case sotQvFunction: {
        TQvGDIFunctionObject* fn = CurrGroup()->AddFunction();
        DoFillObject(fn, AEl);
        DoValue(fn->XFunction(), attr(satX));
        DoValue(fn->YFunction(), attr(satY));
        DoValue(fn->Increment(), attr(satValueInc));
        return true;
    }
    case sotQvTextRect:
        DoText(AEl);
        return true;
    case sotQvControl:
        DoQvControl(AEl);
        return true;
    case sotQvPointerPath:
    case sotQvRoundedRect:
        throw QvGDIException("__TODO__");
    default:
        return false;
    }
}

// A fill-in field: the class text names the GUI control the document view makes for it, the
// property text its settings; both are kept exactly as written.
void TQvGDIReadSVG::DoQvControl(TElement* AEl) {
    TQvGDIControlObject* control = CurrGroup()->AddControl();
    DoFillObject(control, AEl);
    DoFont(control->Font(), AEl);
    ReadPoint(*this, control, 0, AEl->AttributeValue(satX), AEl->AttributeValue(satY));
    DoValue(control->Width(), AEl->AttributeValue(satWidth));
    DoValue(control->Height(), AEl->AttributeValue(satHeight));
    control->Control()->SetValue(AEl->AttributeValue(satValue));
    control->CtrlValue()->SetValue(AEl->AttributeValue(satValues));
}
