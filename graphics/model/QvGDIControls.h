#pragma once
// Controls drawn as part of a drawing: button, check box, edit, spin edit, spin select,
// on-screen keyboard, list box, list box over objects and barcode field. Each holds its whole
// state in values, with the small operations a caller drives from key or touch input.
#include "graphics/model/QvGDIShapes.h"

#include <memory>
#include <string>
#include <vector>

// The barcode kinds whose number a barcode field keeps.
enum TQvGDIBarcodeType : uint8_t {
    qbctUnknown,
    qbct2_5_interleaved,
    qbct2_5_industrial,
    qbct2_5_matrix,
    qbct39,
    qbct39Extended,
    qbct128A,
    qbct128B,
    qbct128C,
    qbct93,
    qbct93Extended,
    qbctMSI,
    qbctPostNet,
    qbctCodabar,
    qbctEAN8,
    qbctEAN13,
    qbctUPC_A,
    qbctUPC_E0,
    qbctUPC_E1,
    qbctUPC_Supp2,
    qbctUPC_Supp5,
    qbctEAN128A,
    qbctEAN128B,
    qbctEAN128C,
    qbctQR
};

// A drawn control: its box is plain numbers in the files, each always written.
class TQvGDICtrlObject : public TQvGDIRectObject {
public:
    using TQvGDIRectObject::TQvGDIRectObject;
    static const TQvGDIProperty<TQvGDICtrlObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
};

// A control with a coloured font ("Arial", 12, black) in its value list.
class TQvGDICtrlFontObject : public TQvGDICtrlObject {
public:
    TQvGDICtrlFontObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                         TQvGDIObjectType AKind);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    TQvGDIFontColor* Font() const { return FFont.get(); }

protected:
    std::unique_ptr<TQvGDIFontColor> FFont;
};

class TQvGDICtrlButtonObject : public TQvGDICtrlFontObject {
public:
    TQvGDICtrlButtonObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDICtrlButtonObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    TQvGDIValueZString* Text() const { return FText; }
    TQvGDIValueString* Target() const { return FTarget; }

private:
    TQvGDIValueZString* FText;
    TQvGDIValueString* FTarget;
};

class TQvGDICtrlCheckBoxObject : public TQvGDICtrlObject {
public:
    TQvGDICtrlCheckBoxObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    static const TQvGDIProperty<TQvGDICtrlCheckBoxObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    TQvGDIValue* Checked() const { return FChecked; }

private:
    TQvGDIValue* FChecked;
};

class TQvGDICtrlEditObject : public TQvGDICtrlFontObject {
public:
    TQvGDICtrlEditObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDICtrlEditObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // Appends through the setter and puts the cursor on the new last character.
    void AddChar(char32_t AChar);
    // Before the character under the cursor (appends without a cursor); no notification.
    void InsertChar(char32_t AChar);
    void DelChar(int AIndex);
    char32_t SelectedChar() const;
    TQvGDIValueString* Text() const { return FText; }
    int32_t EditCharIndex = -1; // 0-based cursor in characters; -1 for none

private:
    TQvGDIValueString* FText;
};

class TQvGDICtrlSpinEditObject : public TQvGDICtrlFontObject {
public:
    TQvGDICtrlSpinEditObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDICtrlSpinEditObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    TQvGDIValueInteger* Value() const { return FValue; }
    TQvGDIValueInteger* MinValue() const { return FMinValue; }
    TQvGDIValueInteger* MaxValue() const { return FMaxValue; }
    TQvGDIValueString* TimeFormat() const { return FTimeFormat; }

private:
    TQvGDIValueInteger* FValue;
    TQvGDIValueInteger* FMinValue;
    TQvGDIValueInteger* FMaxValue;
    TQvGDIValueString* FTimeFormat;
};

class TQvGDICtrlSpinSelectObject : public TQvGDICtrlFontObject {
public:
    TQvGDICtrlSpinSelectObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDICtrlSpinSelectObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // The first character of the selected entry; a space when there is none.
    char32_t SelectedChar() const;
    TQvGDIValueStringList* Values() const { return FValues.get(); }
    TQvGDIValueInteger* Selected() const { return FSelected; }
    TQvGDIObject* Edit = nullptr; // not owned

private:
    std::unique_ptr<TQvGDIValueStringList> FValues;
    TQvGDIValueInteger* FSelected;
};

class TQvGDICtrlSpinKeyboardObject : public TQvGDIRectObject {
public:
    TQvGDICtrlSpinKeyboardObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    // The ten menu keys, then the characters of the set (upper, lower, symbol or digit).
    void SetValues(TQVGDISpecialCharacter ASet);
    void AddMenuChars();
    void AddValues(TQVGDISpecialCharacter ASet);
    // Switches to the first set holding the character when it is not a key already.
    void SelectKeys(uint8_t AKey);
    int FindKeyValue(int32_t ACode) const;
    char32_t SelectedChar() const;
    static int MenuCharsLen() { return qvchar_Last_; }
    int ValuesCount() const { return static_cast<int>(FValues.size()); }
    // Raises "Index out of range" outside the keys.
    int32_t GetValues(int AIndex) const;
    void SetSelected(int AIndex);
    void SetLeftChar(int AIndex);
    int32_t Selected() const { return FSelected; }
    int32_t LeftChar() const { return FLeftChar; }
    TQvGDIObject* Edit = nullptr; // not owned

    static const std::u32string& ValsUppercase();
    static const std::u32string& ValsLowercase();
    static const std::u32string& ValsDigits();
    static const std::u32string& ValsSymbol();

private:
    std::vector<int32_t> FValues;
    int32_t FSelected = 0;
    int32_t FLeftChar = 0;
};

class TQvGDICtrlListBoxObject : public TQvGDICtrlFontObject {
public:
    TQvGDICtrlListBoxObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    void Assign(const TQvGDIValues* AValues) override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDICtrlListBoxObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    TQvGDIValueStringList* Values() const { return FValues.get(); }
    TQvGDIValueInteger* Selected() const { return FSelected; }

private:
    std::unique_ptr<TQvGDIValueStringList> FValues;
    TQvGDIValueInteger* FSelected;
};

class TQvGDICtrlVirtualListBoxObject : public TQvGDICtrlFontObject {
public:
    TQvGDICtrlVirtualListBoxObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    void Assign(const TQvGDIValues* AValues) override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDICtrlVirtualListBoxObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // Raises the list's range error for a selection outside the list.
    TQvGDIObject* SelectedObject() const;
    // The index of the object, selected; -1 and no change when it is not in the list.
    int SetSelected(TQvGDIObject* AObject);
    std::vector<TQvGDIObject*>& Values() { return FValues; }
    TQvGDIValueInteger* Selected() const { return FSelected; }

private:
    std::vector<TQvGDIObject*> FValues; // the objects are not owned
    TQvGDIValueInteger* FSelected;
};

class TQvGDICtrlBarCodeObject : public TQvGDICtrlFontObject {
public:
    TQvGDICtrlBarCodeObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    void Assign(const TQvGDIValues* AValues) override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDICtrlBarCodeObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    TQvGDIValueString* Value() const { return FValue; }
    TQvGDIValueInteger* BCType() const { return FBCType; }

private:
    TQvGDIValueString* FValue;
    TQvGDIValueInteger* FBCType;
};
