/*
 * Holds settings as a tree of typed parameters and moves them to and from an XML file. The value
 * kinds convert between their own type and text, and their setters report a change only when the
 * value differs. A list orders its parameters and owns those created through it; since a parameter
 * can have a child list, Find walks a dotted path and saving and loading recurse through the same
 * tree. G_Params builds the process-wide tree with its defaults on first use, and ParamBool reads
 * a flag by its path.
 */
#include "graphics/editor/QvGDISettings.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "platform/xml/XmlDoc.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

// Indexed by Type_() when saving, so the order must follow the parameter type enumeration. Loading
// does not read the name back.
const char* const QVISetParameterTypeName[6] = {"Caption", "Boolean",  "Integer",
                                                "Float",   "DateTime", "String"};

namespace {

// True for "true" in any case or exactly "1".
bool TextIsTrue(std::string_view AText) {
    return AText == "1" || rtl::LowerCase(AText) == "true";
}

// The nearest int32, halves to even; not a number gives 0, the range ends clamp.
int32_t RoundToInt32(double AValue) {
    // Not a number fails both range tests, so it must be caught first. Those tests in turn keep
    // the cast below within int32, because casting a double outside the range is undefined.
    if (std::isnan(AValue)) return 0;
    if (AValue >= 2147483647.0) return INT32_MAX;
    if (AValue <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(rtl::Round(AValue));
}

// The decimal separator replaced by the user's.
std::string WithUserSeparator(std::string AText) {
    char sep = rtl::TFormatSettings::User().DecimalSeparator;
    for (char& c : AText)
        if (c == '.') c = sep;
    return AText;
}

std::string FormatFixed(double AValue, int ADecimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", ADecimals, AValue);
    return buf;
}

} // namespace

// ---- Parameter kinds ---------------------------------------------------------------------

void TQVISetParameter::GetVisibleChilds(std::vector<TQVISetParameter*>& AList) const {
    for (int i = 0; i < FChilds.Count(); ++i)
        if (FChilds[i]->Visible) AList.push_back(FChilds[i]);
}

void TQVISetParameter::GetVisibleChilds(TQVISetParameters& AList) const {
    std::vector<TQVISetParameter*> list;
    GetVisibleChilds(list);
    for (TQVISetParameter* p : list)
        AList.AddRef(p);
}

void TQVISetParameterBool::SetAsBoolean(bool AValue) {
    // Setting the present value again is silent. The integer, float, date and string setters hold
    // the same test, so Changed runs only for a real difference.
    if (AValue == FValue) return;
    FValue = AValue;
    Changed();
}

void TQVISetParameterBool::SetAsString(std::string_view AValue) {
    SetAsBoolean(TextIsTrue(AValue));
}

void TQVISetParameterButton::HandleClick(int AValue) {
    // Zero stores true and any other number false. This happens before OnClick, so the handler can
    // read the result from the parameter; it is called even when the value stays the same.
    SetAsBoolean(AValue == 0);
    if (OnClick) OnClick(this);
}

void TQVISetParameterInteger::SetAsInteger(int32_t AValue) {
    if (AValue == FValue) return;
    FValue = AValue;
    Changed();
}

void TQVISetParameterInteger::SetAsFloat(double AValue) {
    SetAsInteger(RoundToInt32(AValue));
}

void TQVISetParameterInteger::SetAsString(std::string_view AValue) {
    SetAsInteger(rtl::StrToIntDef(AValue, 0));
}

TQVISetParameterListItem* TQVISetParameterList::AddListItem(std::string_view AName, int32_t AId) {
    // Each item sits in its own allocation, so the returned pointer stays valid while FList grows.
    FList.push_back(std::make_unique<TQVISetParameterListItem>(
        TQVISetParameterListItem{std::string(AName), AId}));
    return FList.back().get();
}

int32_t TQVISetParameterFloat::GetAsInteger() const {
    return RoundToInt32(FValue);
}
std::string TQVISetParameterFloat::GetAsString() const {
    // This form goes to the settings file and has to be readable by SetAsString; the texts for
    // display use the user's separator instead.
    return XmlFloatToStr(FValue);
}
std::string TQVISetParameterFloat::GetAsText() const {
    return WithUserSeparator(FormatFixed(FValue, 2));
}

void TQVISetParameterFloat::SetAsFloat(double AValue) {
    if (AValue == FValue) return;
    FValue = AValue;
    Changed();
}

void TQVISetParameterFloat::SetAsString(std::string_view AValue) {
    SetAsFloat(XmlStrToFloatDef(AValue, 0.0));
}

std::string TQVISetParameterFloat::GetAsStringUI() const {
    // Decimals is pulled into 0 to 8: -1 shows none, 12 shows eight. The text is rounded, so
    // feeding it back through SetAsStringUI can change the value: 1.23456 at two decimals comes
    // back as 1.23.
    return WithUserSeparator(FormatFixed(FValue, std::clamp(Decimals, 0, 8)));
}

void TQVISetParameterFloat::SetAsStringUI(std::string_view AValue) {
    std::string text(AValue);
    char sep = rtl::TFormatSettings::User().DecimalSeparator;
    // The user's separator becomes a point before the XML conversion: where it is a comma, "2,5"
    // is stored as 2.5. Text that cannot be converted gives 0.
    for (char& c : text)
        if (c == sep) c = '.';
    SetAsFloat(XmlStrToFloatDef(text, 0.0));
}

int32_t TQVISetParameterDateTime::GetAsInteger() const {
    return RoundToInt32(FValue);
}
std::string TQVISetParameterDateTime::GetAsString() const {
    return XmlDateTimeToStr(FValue);
}
std::string TQVISetParameterDateTime::GetAsText() const {
    return rtl::FormatDateTime("c", FValue, rtl::TFormatSettings::User());
}

void TQVISetParameterDateTime::SetAsDateTime(double AValue) {
    if (AValue == FValue) return;
    FValue = AValue;
    Changed();
}

void TQVISetParameterDateTime::SetAsString(std::string_view AValue) {
    SetAsDateTime(XmlStrToDateTime(AValue));
}

bool TQVISetParameterString::GetAsBoolean() const {
    return TextIsTrue(FValue);
}
double TQVISetParameterString::GetAsDateTime() const {
    return XmlStrToDateTime(FValue);
}
double TQVISetParameterString::GetAsFloat() const {
    return XmlStrToFloatDef(FValue, 0.0);
}
int32_t TQVISetParameterString::GetAsInteger() const {
    return rtl::StrToIntDef(FValue, 0);
}
void TQVISetParameterString::SetAsDateTime(double AValue) {
    SetAsString(XmlDateTimeToStr(AValue));
}
void TQVISetParameterString::SetAsFloat(double AValue) {
    SetAsString(XmlFloatToStr(AValue));
}

void TQVISetParameterString::SetAsString(std::string_view AValue) {
    if (AValue == FValue) return;
    FValue = AValue;
    Changed();
}

// ---- The list ----------------------------------------------------------------------------

TQVISetParameters::~TQVISetParameters() = default;

TQVISetParameter* TQVISetParameters::Add(std::unique_ptr<TQVISetParameter> AParam) {
    TQVISetParameter* p = AParam.get();
    FItems.push_back(p);
    FOwned.push_back(std::move(AParam)); // a created parameter always lives with its list
    return p;
}

TQVISetParameter* TQVISetParameters::AddRef(TQVISetParameter* AParam) {
    // Only the pointer is kept and FOwned is left alone, so the parameter must outlive its use
    // through this list.
    FItems.push_back(AParam);
    return AParam;
}

TQVISetParameter* TQVISetParameters::AddCaption(std::string_view AIdName,
                                                std::string_view AUIName) {
    return Add(std::make_unique<TQVISetParameterCaption>(AIdName, AUIName));
}

TQVISetParameter* TQVISetParameters::Add(bool AValue, std::string_view AIdName,
                                         std::string_view AUIName) {
    auto p = std::make_unique<TQVISetParameterBool>(AIdName, AUIName);
    p->SetAsBoolean(AValue);
    return Add(std::move(p));
}

TQVISetParameter* TQVISetParameters::Add(std::string_view AIdName, std::string_view AUIName,
                                         std::string_view ATextButton,
                                         TQVINotifyEvent AOnClickEvent) {
    auto p = std::make_unique<TQVISetParameterButton>(AIdName, AUIName);
    p->TextButton = ATextButton;
    p->OnClick = std::move(AOnClickEvent);
    return Add(std::move(p));
}

TQVISetParameter* TQVISetParameters::Add(std::string_view AIdName, std::string_view AUIName,
                                         std::string_view ATextButton1,
                                         std::string_view ATextButton2,
                                         TQVINotifyEvent AOnClickEvent) {
    auto p = std::make_unique<TQVISetParameterDoubleButtons>(AIdName, AUIName);
    p->TextButton = ATextButton1;
    p->TextButton2 = ATextButton2;
    p->OnClick = std::move(AOnClickEvent);
    return Add(std::move(p));
}

TQVISetParameter* TQVISetParameters::Add(int32_t AValue, std::string_view AIdName,
                                         std::string_view AUIName) {
    auto p = std::make_unique<TQVISetParameterInteger>(AIdName, AUIName);
    p->SetAsInteger(AValue);
    return Add(std::move(p));
}

TQVISetParameter* TQVISetParameters::AddL(int32_t AValue, std::string_view AIdName,
                                          std::string_view AUIName) {
    // AddL and AddDateTime have names of their own because their arguments match those of the
    // integer and float Add, and an overload could not tell the kinds apart.
    auto p = std::make_unique<TQVISetParameterList>(AIdName, AUIName);
    p->SetAsInteger(AValue);
    return Add(std::move(p));
}

TQVISetParameter* TQVISetParameters::Add(int32_t AValue, int32_t AMin, int32_t AMax,
                                         std::string_view AIdName, std::string_view AUIName) {
    auto p = std::make_unique<TQVISetParameterStep>(AIdName, AUIName);
    p->SetAsInteger(AValue);
    p->Min = AMin;
    p->Max = AMax;
    return Add(std::move(p));
}

TQVISetParameter* TQVISetParameters::Add(double AValue, std::string_view AIdName,
                                         std::string_view AUIName) {
    auto p = std::make_unique<TQVISetParameterFloat>(AIdName, AUIName);
    p->SetAsFloat(AValue);
    return Add(std::move(p));
}

TQVISetParameter* TQVISetParameters::AddDateTime(double AValue, std::string_view AIdName,
                                                 std::string_view AUIName) {
    auto p = std::make_unique<TQVISetParameterDateTime>(AIdName, AUIName);
    p->SetAsDateTime(AValue);
    return Add(std::move(p));
}

TQVISetParameter* TQVISetParameters::Add(std::string_view AValue, std::string_view AIdName,
                                         std::string_view AUIName) {
    auto p = std::make_unique<TQVISetParameterString>(AIdName, AUIName);
    p->SetAsString(AValue);
    return Add(std::move(p));
}

TQVISetParameter* TQVISetParameters::Add(std::string_view AIdName, const TQVIParameter& AParam) {
    std::unique_ptr<TQVISetParameter> p;
    switch (AParam.Type_) {
    case qisptBoolean:
        p = std::make_unique<TQVISetParameterBool>(AIdName, AParam.UIName);
        break;
    case qisptInteger:
        p = std::make_unique<TQVISetParameterInteger>(AIdName, AParam.UIName);
        break;
    case qisptFloat:
        p = std::make_unique<TQVISetParameterFloat>(AIdName, AParam.UIName);
        break;
    case qisptDateTime:
        p = std::make_unique<TQVISetParameterDateTime>(AIdName, AParam.UIName);
        break;
    case qisptString:
        p = std::make_unique<TQVISetParameterString>(AIdName, AParam.UIName);
        break;
    default:
        // Any other type adds nothing and gives null, so a caller must check the result before
        // use.
        return nullptr;
    }
    // The default arrives as text and takes the same path as a loaded value: for an integer "12"
    // gives 12, and text that is no number gives 0.
    p->SetAsString(AParam.Default);
    return Add(std::move(p));
}

int TQVISetParameters::IndexOf(std::string_view AIdName) const {
    // Case is ignored and the first match wins, so a later parameter of the same name in this list
    // cannot be reached by name.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (rtl::SameText(FItems[i]->IdName(), AIdName)) return static_cast<int>(i);
    return -1;
}

TQVISetParameter* TQVISetParameters::Find(std::string_view AIdName) const {
    const TQVISetParameters* list = this;
    TQVISetParameter* found = nullptr;
    while (true) {
        // One part of the path is taken per turn: "Editing.ObjectSize" looks up Editing here, then
        // ObjectSize among its children. Without a dot the whole rest is the name, so an
        // identifier that itself contains a dot cannot be found.
        size_t dot = AIdName.find('.');
        int i = list->IndexOf(AIdName.substr(0, dot));
        if (i < 0) return nullptr; // a missing part: the path names nothing
        found = list->FItems[i];
        if (dot == std::string_view::npos) return found;
        AIdName.remove_prefix(dot + 1);
        list = &found->Childs();
    }
}

void TQVISetParameters::MoveToAfter(TQVISetParameter* AParam, std::string_view AIdName) {
    if (AParam == nullptr) return;
    int a = IndexOf(AIdName);
    int d = IndexOf(AParam->IdName());
    if (a < 0 || d < 0 || a == d) return;
    TQVISetParameter* p = FItems[d];
    FItems.erase(FItems.begin() + d);
    // In A, B, C, D, moving A after C starts with a = 2 and d = 0; once A is out, C stands at 1
    // and A goes in at 2, giving B, C, A, D. Moving D after A needs no shift and gives A, D, B, C.
    // Only FItems changes, not the ownership.
    if (d < a) --a; // the anchor moved up by one with the removal
    FItems.insert(FItems.begin() + a + 1, p);
}

void TQVISetParameters::LeaveUI() {
    for (TQVISetParameter* p : FItems) {
        if (p->Childs().Count() > 0) p->Childs().LeaveUI();
        // Clearing the callbacks down the whole tree keeps parameters that live on from calling an
        // interface that has gone.
        p->OnUIChanged = nullptr;
    }
}

// ---- The settings file -------------------------------------------------------------------

void TQVISetParameters::SaveItems(TXmlNode& AXML) const {
    for (const TQVISetParameter* p : FItems) {
        if (!p->Save) continue;
        TXmlNode* node = AXML.AddChild(p->IdName());
        // A parent writes only its children, so a value of its own is not stored.
        if (p->Childs().Count() > 0) {
            p->Childs().SaveItems(*node);
        } else {
            node->SetAttribute("Type", QVISetParameterTypeName[p->Type_()]);
            node->SetText(p->GetAsString());
        }
    }
}

void TQVISetParameters::Save(TXmlNode& AXML) const {
    SaveItems(*AXML.AddChild("Options"));
}

void TQVISetParameters::SaveToFile(const std::string& AFilename) const {
    TXmlDoc doc;
    doc.Options = {doNodeAutoIndent};
    doc.CreateHeaderNode();
    // The elements nest as Settings, Options and then the parameter tree, so Editing.ObjectSize
    // lands in Settings/Options/Editing/ObjectSize. LoadFromFile descends the same way.
    Save(*doc.AddChild("Settings"));
    doc.SaveToFile(AFilename); // a temporary file renamed over the old one
}

void TQVISetParameters::LoadItems(const TXmlNode& AXML) {
    for (TQVISetParameter* p : FItems) {
        // The walk follows the known parameters and not the nodes, so unknown elements are ignored
        // and a parameter absent from the file keeps its value.
        TXmlNode* node = AXML.Find(p->IdName(), TXmlNodeTypes{ntElement});
        if (node == nullptr) continue;
        if (p->Childs().Count() > 0)
            p->Childs().LoadItems(*node);
        else
            p->SetAsString(node->Text);
    }
}

void TQVISetParameters::Load(const TXmlNode& AXML) {
    if (TXmlNode* options = AXML.Find("Options", TXmlNodeTypes{ntElement})) LoadItems(*options);
}

void TQVISetParameters::LoadFromFile(const std::string& AFilename) {
    std::error_code ec;
    // A missing file is no error and leaves the values as they are. Through ec a failed check does
    // not throw either and counts as missing.
    if (!std::filesystem::exists(AFilename, ec)) return;
    TXmlDoc doc;
    doc.LoadFromFile(AFilename);
    if (TXmlNode* settings = doc.FindChild("Settings")) Load(*settings);
}

// ---- The process-wide set ----------------------------------------------------------------

TQVISetParameters& G_Params() {
    static TQVISetParameters params(true);
    // The initialiser of a static local runs once, so later calls only return the set. Both flags
    // start as false until a file or a setter changes them.
    static const bool registered = [] {
        TQVISetParameters& p = params;
        p.AddCaption("Editing", "Editing")->Childs().Add(false, "ObjectSize", "Object size");
        p.AddCaption("SVG", "SVG")
            ->Childs()
            .Add(false, "RemoveTransformations", "Remove transformations");
        return true;
    }();
    (void)registered;
    return params;
}

bool ParamBool(std::string_view APath, const TQVISetParameters& AParams) {
    // An unknown path reads as false, just like an option that is off, so a misspelt path goes
    // unnoticed.
    TQVISetParameter* p = AParams.Find(APath);
    return p != nullptr && p->GetAsBoolean();
}
