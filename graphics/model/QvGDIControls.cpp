// In-drawing controls.
#include "graphics/model/QvGDIControls.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <cmath>

namespace {
// Implements the form controls that live inside a drawing: their start values, their file
// properties, and the logic of editing and selecting. Texts are kept as UTF-8 and widened to code
// points wherever single characters matter, so indices count characters and not bytes. Selections
// are plain indices stored apart from the list they point into. List and index can change
// independently, so the readers check the range and either fall back to a substitute character or
// raise an error. The keyboard keeps its entries as numbers, with menu entries in front of the
// characters.
std::u32string ToChars(const std::string& AText) {
    std::u32string s;
    // The loop has no step of its own: NextCodePoint moves pos past the bytes it has read.
    for (size_t pos = 0; pos < AText.size();)
        s += rtl::NextCodePoint(AText, pos);
    return s;
}

// Turns the result of an edit back into UTF-8. The byte length can differ from the number of
// characters: a single é takes two bytes.
std::string FromChars(const std::u32string& AChars) {
    std::string s;
    for (char32_t c : AChars)
        rtl::AppendUtf8(s, c);
    return s;
}

// AHolder owns the list; the returned pointer is only borrowed. The assigned mark is cleared last,
// after the items are in, so that the built-in items do not count as given by the drawing.
TQvGDIValueStringList* MakeList(TQvGDIValueOwner* AOwner, std::vector<std::string> AItems,
                                std::unique_ptr<TQvGDIValueStringList>& AHolder) {
    AHolder = std::make_unique<TQvGDIValueStringList>(AOwner);
    AHolder->SetItems(std::move(AItems));
    AHolder->SetAssigned(false);
    return AHolder.get();
}
} // namespace

// ---- Font controls ---------------------------------------------------------------------------

const TQvGDIProperty<TQvGDICtrlObject> TQvGDICtrlObject::PropertyTable[] = {
    QVGDI_BOX_PROPERTIES(TQvGDICtrlObject, qpkNumber, qpkNumber, NAN),
};

QVGDI_SPELLED_PROPERTIES(TQvGDICtrlObject, TQvGDIRectObject)

TQvGDICtrlFontObject::TQvGDICtrlFontObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                           TQvGDIObjectType AKind)
    : TQvGDICtrlObject(AManager, AGroup, AKind),
      FFont(QvGDIArenaNew<TQvGDIFontColor>(ValueArena(), *this, this)) {}

// The control's own names win; the font is asked only for a name the control does not know.
// FindValueName keeps the same order, so both directions agree when a name exists in both places.
TQvGDIValue* TQvGDICtrlFontObject::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = TQvGDICtrlObject::FindValue(AName)) return v;
    return FFont->FindValue(AName);
}

std::string TQvGDICtrlFontObject::FindValueName(const TQvGDIValue* AValue) const {
    // An empty name means not found, and only then is the font asked.
    std::string name = TQvGDICtrlObject::FindValueName(AValue);
    return name.empty() ? FFont->FindValueName(AValue) : name;
}

TQvGDICtrlButtonObject::TQvGDICtrlButtonObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDICtrlFontObject(AManager, AGroup, qgotCtrlButton), FText(AddValueZString(this)),
      FTarget(AddValueString(this, "")) {
    FText->SetValue("Mutton");
}

// Several names may lead to one value: "text" and "qv:text" both reach FText, so a change through
// one is seen through the other.
const TQvGDIProperty<TQvGDICtrlButtonObject> TQvGDICtrlButtonObject::PropertyTable[] = {
    {"text", QvGDIGet<&TQvGDICtrlButtonObject::FText>, qpuFind},
    // Written even when empty: an emptied caption must not come back as the default.
    {"qv:text", QvGDIGet<&TQvGDICtrlButtonObject::FText>, qpuBoth, qpkText, NAN},
    {"qv:target", QvGDIGet<&TQvGDICtrlButtonObject::FTarget>, qpuBoth, qpkText},
    {"qv:fontcolor", QvGDIGet<&TQvGDICtrlButtonObject::FFont, &TQvGDIFontColor::Color>, qpuName},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDICtrlButtonObject, TQvGDICtrlFontObject)
QVGDI_SPELLED_PROPERTIES(TQvGDICtrlButtonObject, TQvGDICtrlFontObject)

TQvGDICtrlCheckBoxObject::TQvGDICtrlCheckBoxObject(TQvGDIManager* AManager,
                                                   TQvGDIGroupObject* AGroup)
    : TQvGDICtrlObject(AManager, AGroup, qgotCtrlCheckBox), FChecked(AddValueBoolean(this, false)) {
}

const TQvGDIProperty<TQvGDICtrlCheckBoxObject> TQvGDICtrlCheckBoxObject::PropertyTable[] = {
    {"qv:checked", QvGDIGet<&TQvGDICtrlCheckBoxObject::FChecked>, qpuFile, qpkFlag},
};

QVGDI_SPELLED_PROPERTIES(TQvGDICtrlCheckBoxObject, TQvGDICtrlObject)

// ---- Edit ------------------------------------------------------------------------------------

TQvGDICtrlEditObject::TQvGDICtrlEditObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDICtrlFontObject(AManager, AGroup, qgotCtrlEdit), FText(AddValueString(this, "Edit")) {}

const TQvGDIProperty<TQvGDICtrlEditObject> TQvGDICtrlEditObject::PropertyTable[] = {
    {"qv:text", QvGDIGet<&TQvGDICtrlEditObject::FText>, qpuBoth, qpkText, NAN},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDICtrlEditObject, TQvGDICtrlFontObject)
QVGDI_SPELLED_PROPERTIES(TQvGDICtrlEditObject, TQvGDICtrlFontObject)

void TQvGDICtrlEditObject::AddChar(char32_t AChar) {
    // Appends at the end wherever the edit position was, and works on code points so that a
    // character of several bytes stays whole.
    std::u32string s = ToChars(FText->Value());
    s += AChar;
    FText->SetValue(FromChars(s));
    // The position moves to the new character: "ab" with c added has 3 characters, so the index
    // becomes 2.
    EditCharIndex = static_cast<int32_t>(s.size()) - 1;
}

// Inserts in front of the character at EditCharIndex, and appends when the index lies outside the
// text. The index itself stays, so it then points at the new character: "abc" with index 1 and X
// becomes "aXbc", and SelectedChar gives X.
void TQvGDICtrlEditObject::InsertChar(char32_t AChar) {
    std::u32string s = ToChars(FText->Value());
    if (EditCharIndex >= 0 && EditCharIndex < int32_t(s.size()))
        s.insert(s.begin() + EditCharIndex, AChar);
    else
        s += AChar;
    FText->SetRawValue(FromChars(s));
}

void TQvGDICtrlEditObject::DelChar(int AIndex) {
    std::u32string s = ToChars(FText->Value());
    // An index outside the text changes nothing, which also covers an empty text.
    if (AIndex < 0 || AIndex >= int(s.size())) return;
    s.erase(s.begin() + AIndex);
    FText->SetValue(FromChars(s));
    const int32_t length = static_cast<int32_t>(s.size());
    // Keeps the position inside the shortened text: deleting the last character of "abc" at index
    // 2 leaves length 2 and index 1. When the text becomes empty, the index goes to 0 and not to
    // -1.
    if (EditCharIndex >= length) EditCharIndex = std::max(length - 1, 0);
}

// A position past the end gives the last character. A result of 0 means that there is none: the
// text is empty or the index is negative.
char32_t TQvGDICtrlEditObject::SelectedChar() const {
    const std::u32string s = ToChars(FText->Value());
    if (EditCharIndex >= 0 && EditCharIndex < int32_t(s.size())) return s[EditCharIndex];
    if (!s.empty() && EditCharIndex >= int32_t(s.size())) return s.back();
    return 0;
}

// ---- Spin edit and spin select ---------------------------------------------------------------

TQvGDICtrlSpinEditObject::TQvGDICtrlSpinEditObject(TQvGDIManager* AManager,
                                                   TQvGDIGroupObject* AGroup)
    : TQvGDICtrlFontObject(AManager, AGroup, qgotCtrlSpinEdit), FValue(AddValueInteger(this, 0)),
      FMinValue(AddValueInteger(this, 0)), FMaxValue(AddValueInteger(this, 100)),
      FTimeFormat(AddValueString(this, "")) {
    // All three colour bytes are equal, so this is a grey whichever order the channels have.
    FFill.Color()->SetValue(0xA0A0A0);
}

// The 100 beside "qv:max" repeats the start value of FMaxValue from the constructor; a change to
// one needs the same change to the other.
const TQvGDIProperty<TQvGDICtrlSpinEditObject> TQvGDICtrlSpinEditObject::PropertyTable[] = {
    // The files' defaults are a new spin edit's start values.
    {"value", QvGDIGet<&TQvGDICtrlSpinEditObject::FValue>, qpuBoth, qpkNumber},
    {"minvalue", QvGDIGet<&TQvGDICtrlSpinEditObject::FMinValue>},
    {"qv:min", QvGDIGet<&TQvGDICtrlSpinEditObject::FMinValue>, qpuFind, qpkNumber},
    {"maxvalue", QvGDIGet<&TQvGDICtrlSpinEditObject::FMaxValue>},
    {"qv:max", QvGDIGet<&TQvGDICtrlSpinEditObject::FMaxValue>, qpuFind, qpkNumber, 100},
    {"timeformat", QvGDIGet<&TQvGDICtrlSpinEditObject::FTimeFormat>},
    {"qv:format", QvGDIGet<&TQvGDICtrlSpinEditObject::FTimeFormat>, qpuFind, qpkText},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDICtrlSpinEditObject, TQvGDICtrlFontObject)
QVGDI_SPELLED_PROPERTIES(TQvGDICtrlSpinEditObject, TQvGDICtrlFontObject)

TQvGDICtrlSpinSelectObject::TQvGDICtrlSpinSelectObject(TQvGDIManager* AManager,
                                                       TQvGDIGroupObject* AGroup)
    : TQvGDICtrlFontObject(AManager, AGroup, qgotCtrlSpinSelect) {
    MakeList(this, {"One", "Two", "Three"}, FValues);
    // The index counts from 0, so a new control has "Two" selected.
    FSelected = AddValueInteger(this, 1);
}

const TQvGDIProperty<TQvGDICtrlSpinSelectObject> TQvGDICtrlSpinSelectObject::PropertyTable[] = {
    {"value", QvGDIGet<&TQvGDICtrlSpinSelectObject::FSelected>, qpuFile, qpkNumber, NAN},
    {"values", QvGDIGet<&TQvGDICtrlSpinSelectObject::FValues>, qpuBoth, qpkText},
    {"qv:selected", QvGDIGet<&TQvGDICtrlSpinSelectObject::FSelected>},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDICtrlSpinSelectObject, TQvGDICtrlFontObject)
QVGDI_SPELLED_PROPERTIES(TQvGDICtrlSpinSelectObject, TQvGDICtrlFontObject)

char32_t TQvGDICtrlSpinSelectObject::SelectedChar() const {
    const int i = FSelected->Value();
    // The range is tested before the item is read, as the index is a value that can be set without
    // regard to the list. An item without text gives a space too.
    if (i < 0 || i >= FValues->Count() || FValues->Items()[i].empty()) return U' ';
    // Only the first character of the item counts: for "Three" the result is T.
    return ToChars(FValues->Items()[i])[0];
}

// ---- Spin keyboard ---------------------------------------------------------------------------

const std::u32string& TQvGDICtrlSpinKeyboardObject::ValsUppercase() {
    // Built on the first call and kept until the program ends, so the references and pointers that
    // AddValues and SelectKeys take stay valid. Like the other three sets it begins with a space,
    // which makes the space the first entry after the menu.
    static const std::u32string s = U" ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return s;
}
const std::u32string& TQvGDICtrlSpinKeyboardObject::ValsLowercase() {
    static const std::u32string s = U" abcdefghijklmnopqrstuvwxyz";
    return s;
}
const std::u32string& TQvGDICtrlSpinKeyboardObject::ValsDigits() {
    // The signs . , : - / are in the symbol set as well; SelectKeys tries the digits first.
    static const std::u32string s = U" 0123456789.,:-/";
    return s;
}
const std::u32string& TQvGDICtrlSpinKeyboardObject::ValsSymbol() {
    // The escape is the euro sign. Its code is above 255, so SelectKeys, which takes a one-byte
    // key, cannot find it.
    static const std::u32string s = U" _!?\"#$\u20AC%&()=+-*''/<>,.;:^";
    return s;
}

TQvGDICtrlSpinKeyboardObject::TQvGDICtrlSpinKeyboardObject(TQvGDIManager* AManager,
                                                           TQvGDIGroupObject* AGroup)
    : TQvGDIRectObject(AManager, AGroup, qgotCtrlSpinKeyboard) {
    // Starts with the menu entries followed by 27 characters, a space and 26 letters.
    SetValues(qvcharUppercase);
}

// Menu entry i holds the number i and not a character. These numbers must stay below 32, the code
// of the space, or FindKeyValue would confuse a menu entry with a character. The list has to be
// empty or about to be rebuilt, because entries already there are cut off or overwritten.
void TQvGDICtrlSpinKeyboardObject::AddMenuChars() {
    FValues.resize(MenuCharsLen());
    for (int i = 0; i < MenuCharsLen(); ++i)
        FValues[i] = i;
}

// Appends to what is already there, so calls can be combined to show more than one set. An unknown
// set adds nothing.
void TQvGDICtrlSpinKeyboardObject::AddValues(TQVGDISpecialCharacter ASet) {
    const std::u32string* set = nullptr;
    switch (ASet) {
    case qvcharUppercase:
        set = &ValsUppercase();
        break;
    case qvcharLowercase:
        set = &ValsLowercase();
        break;
    case qvcharSymbol:
        set = &ValsSymbol();
        break;
    case qvcharDigit:
        set = &ValsDigits();
        break;
    default:
        return;
    }
    for (char32_t c : *set)
        FValues.push_back(static_cast<int32_t>(c));
}

// The order is fixed: menu entries must fill the first places, since SetSelected takes
// MenuCharsLen() as the place of the first character. The selected index is not adjusted. The sets
// differ in length, 27 entries for letters and 16 for digits, so an index good for one may lie
// past the end of another; SelectedChar then gives a space.
void TQvGDICtrlSpinKeyboardObject::SetValues(TQVGDISpecialCharacter ASet) {
    FValues.clear();
    AddMenuChars();
    AddValues(ASet);
}

// Switches to the first set that contains the key and leaves the selection alone. A key already on
// show changes nothing, so a full stop keeps the symbols up when they are showing but brings the
// digits when letters are. A key found in no set leaves the list as it is.
void TQvGDICtrlSpinKeyboardObject::SelectKeys(uint8_t AKey) {
    if (AKey == 0 || FindKeyValue(AKey) >= 0) return;
    const std::pair<TQVGDISpecialCharacter, const std::u32string*> sets[] = {
        {qvcharUppercase, &ValsUppercase()},
        {qvcharLowercase, &ValsLowercase()},
        {qvcharDigit, &ValsDigits()},
        {qvcharSymbol, &ValsSymbol()}};
    for (const auto& [kind, chars] : sets)
        if (chars->find(char32_t(AKey)) != std::u32string::npos) return SetValues(kind);
}

// The result counts from the start of the list, menu entries included: with upper case shown, A is
// at MenuCharsLen() + 1, behind the space.
int TQvGDICtrlSpinKeyboardObject::FindKeyValue(int32_t ACode) const {
    auto it = std::find(FValues.begin(), FValues.end(), ACode);
    return it == FValues.end() ? -1 : static_cast<int>(it - FValues.begin());
}

// For a menu entry the result is its small number and not a printable character, so callers have
// to tell the two apart.
char32_t TQvGDICtrlSpinKeyboardObject::SelectedChar() const {
    return FSelected >= 0 && FSelected < ValuesCount() ? char32_t(FValues[FSelected]) : U' ';
}

// Strict where SelectedChar is lenient: a bad index raises an error here, as no substitute could
// be told from a real entry.
int32_t TQvGDICtrlSpinKeyboardObject::GetValues(int AIndex) const {
    if (AIndex < 0 || AIndex >= ValuesCount()) throw QvGDIException("Index out of range");
    return FValues[AIndex];
}

// An index past the end falls back to the first character behind the menu, the space. A negative
// index is stored as it is, and SelectedChar answers it with a space.
void TQvGDICtrlSpinKeyboardObject::SetSelected(int AIndex) {
    FSelected = AIndex < ValuesCount() ? AIndex : MenuCharsLen();
}

void TQvGDICtrlSpinKeyboardObject::SetLeftChar(int AIndex) {
    // The inner max matters for an empty list, where the upper limit would otherwise be -1. With
    // 30 entries, 35 becomes 29.
    FLeftChar = Fork(AIndex, 0, std::max(ValuesCount() - 1, 0));
}

// ---- List boxes and barcode ------------------------------------------------------------------

TQvGDICtrlListBoxObject::TQvGDICtrlListBoxObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDICtrlFontObject(AManager, AGroup, qgotCtrlListBox) {
    std::vector<std::string> items;
    for (int i = 1; i <= 10; ++i)
        items.push_back("Item " + std::to_string(i));
    MakeList(this, std::move(items), FValues);
    // Index 0 selects "Item 1": the texts count from 1, the index from 0.
    FSelected = AddValueInteger(this, 0);
}

// A source of another class passes on only the shared part that TQvGDIFillObject copies. Items and
// index are taken over together, so the index keeps pointing at the same item.
void TQvGDICtrlListBoxObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDICtrlListBoxObject*>(AValues);
    if (!src || src == this) return;
    FValues->Assign(src->FValues.get());
    FSelected->Assign(src->FSelected);
}

const TQvGDIProperty<TQvGDICtrlListBoxObject> TQvGDICtrlListBoxObject::PropertyTable[] = {
    {"selected", QvGDIGet<&TQvGDICtrlListBoxObject::FSelected>},
    {"value", QvGDIGet<&TQvGDICtrlListBoxObject::FSelected>, qpuFile, qpkNumber, NAN},
    {"values", QvGDIGet<&TQvGDICtrlListBoxObject::FValues>, qpuBoth, qpkText},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDICtrlListBoxObject, TQvGDICtrlFontObject)
QVGDI_SPELLED_PROPERTIES(TQvGDICtrlListBoxObject, TQvGDICtrlFontObject)

TQvGDICtrlVirtualListBoxObject::TQvGDICtrlVirtualListBoxObject(TQvGDIManager* AManager,
                                                               TQvGDIGroupObject* AGroup)
    : TQvGDICtrlFontObject(AManager, AGroup, qgotCtrlVListBox),
      FSelected(AddValueInteger(this, 0)) {}

// Only the index is copied, not the list of objects. It is then read against this box's own
// FValues, which may be shorter.
void TQvGDICtrlVirtualListBoxObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDICtrlVirtualListBoxObject*>(AValues);
    if (src && src != this) FSelected->Assign(src->FSelected);
}

// There is no entry for the objects themselves, so a file carries the index alone and the list has
// to be filled by the program.
const TQvGDIProperty<TQvGDICtrlVirtualListBoxObject>
    TQvGDICtrlVirtualListBoxObject::PropertyTable[] = {
        {"selected", QvGDIGet<&TQvGDICtrlVirtualListBoxObject::FSelected>},
        {"value", QvGDIGet<&TQvGDICtrlVirtualListBoxObject::FSelected>, qpuFile, qpkNumber, NAN},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDICtrlVirtualListBoxObject, TQvGDICtrlFontObject)
QVGDI_SPELLED_PROPERTIES(TQvGDICtrlVirtualListBoxObject, TQvGDICtrlFontObject)

TQvGDIObject* TQvGDICtrlVirtualListBoxObject::SelectedObject() const {
    const int i = FSelected->Value();
    // Also raised for an empty list, since the start index 0 already needs one entry.
    if (i < 0 || i >= int(FValues.size())) throw QvGDIException("Argument out of range");
    return FValues[i];
}

// Finds the object by its address, not by its content. If it is not in the list, the result is -1
// and the old selection stays.
int TQvGDICtrlVirtualListBoxObject::SetSelected(TQvGDIObject* AObject) {
    auto it = std::find(FValues.begin(), FValues.end(), AObject);
    if (it == FValues.end()) return -1;
    const int i = static_cast<int>(it - FValues.begin());
    FSelected->SetValue(i);
    return i;
}

TQvGDICtrlBarCodeObject::TQvGDICtrlBarCodeObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDICtrlFontObject(AManager, AGroup, qgotCtrlBarCode),
      FValue(AddValueString(this, "123456")), FBCType(AddValueInteger(this, qbct39)) {}

// Value and type are copied side by side, since the type decides how the value is to be read as a
// barcode.
void TQvGDICtrlBarCodeObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDICtrlBarCodeObject*>(AValues);
    if (!src || src == this) return;
    FValue->Assign(src->FValue);
    FBCType->Assign(src->FBCType);
}

// The type goes into files as a number, so giving the barcode kinds new numbers would change what
// existing drawings mean.
const TQvGDIProperty<TQvGDICtrlBarCodeObject> TQvGDICtrlBarCodeObject::PropertyTable[] = {
    // Written even when empty: an emptied value must not come back as the sample one.
    {"value", QvGDIGet<&TQvGDICtrlBarCodeObject::FValue>, qpuBoth, qpkText, NAN},
    {"type", QvGDIGet<&TQvGDICtrlBarCodeObject::FBCType>, qpuBoth, qpkNumber, NAN},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDICtrlBarCodeObject, TQvGDICtrlFontObject)
QVGDI_SPELLED_PROPERTIES(TQvGDICtrlBarCodeObject, TQvGDICtrlFontObject)
