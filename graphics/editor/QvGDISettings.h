/*
 * Holds a tree of options whose values can be read and set as boolean, integer, float, date-time
 * or text, whatever type they are stored as. A TQVISetParameters list keeps parameters in order,
 * and each parameter carries a child list of its own, so a dotted path is resolved one list at a
 * time. The value classes keep a single native value and route foreign setters towards the setter
 * of their own type. Value changes are announced through OnChanged and changes to how a parameter
 * is presented through OnUIChanged; both are optional single handlers. Load and Save exchange the
 * tree with XML nodes.
 */
#pragma once
// The editor's typed, hierarchical options: parameters with an id, a caption, a value readable
// and writable in every representation, change events and child parameters; looked up by
// dotted paths ("Editing.ObjectSize") and kept in a small XML file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The list's interface takes nodes by reference only, so this declaration is enough and users of
// the settings need not include the XML classes.
class TXmlNode;

// The values 0 to 5 correspond to the six entries of QVISetParameterTypeName, so the order must
// match that table, and a new type needs a new name and a larger array bound.
enum TQVISetParameterType : uint8_t {
    qisptCaption,
    qisptBoolean,
    qisptInteger,
    qisptFloat,
    qisptDateTime,
    qisptString
};
// The type names written to the file's "Type" attribute.
extern const char* const QVISetParameterTypeName[6];

// Subtypes refine a parameter without changing its Type_(): a button still reports qisptBoolean,
// so code that looks at the type alone can treat it as a plain Boolean.
enum TQVISetParamBoolSubType : uint8_t { qispbstNone, qispbstButton, qispbstDoubleButtons };
enum TQVISetParamIntegerSubType : uint8_t { qispistNone, qispistList, qispistStep };
enum TQVISetParamFloatSubType : uint8_t { qispfstNone, qispfstNumber };

// A parameter description; Default is the value in its stored text form.
struct TQVIParameter {
    int32_t Id = 0;
    std::string IdName;
    std::string UIName;
    TQVISetParameterType Type_ = qisptCaption;
    std::string Default;
};

// A parameter contains its child list by value, so the list class has to be defined first and can
// name parameters only through pointers.
class TQVISetParameter;
class TQVISetParameters;
using TQVISetParameterEvent = std::function<void(TQVISetParameter* ASender)>;
using TQVINotifyEvent = std::function<void(void* ASender)>;

// An ordered list of parameters, looked up by id ignoring case (the first of equal ids wins).
class TQVISetParameters {
public:
    explicit TQVISetParameters(bool AOwnsItems = true) : FOwnsItems(AOwnsItems) {}
    // Defined out of line because FOwned deletes its parameters, and TQVISetParameter is still an
    // incomplete type here.
    ~TQVISetParameters();
    // Deleting the copy operations also leaves the class without moves, so a list stays at one
    // address and a reference from Childs() holds for as long as its parameter lives.
    TQVISetParameters(const TQVISetParameters&) = delete;
    TQVISetParameters& operator=(const TQVISetParameters&) = delete;

    // Appends; the list keeps the parameter alive.
    TQVISetParameter* Add(std::unique_ptr<TQVISetParameter> AParam);
    // Appends a parameter that lives elsewhere (a list of references, AOwnsItems false).
    TQVISetParameter* AddRef(TQVISetParameter* AParam);
    bool OwnsItems() const { return FOwnsItems; }

    TQVISetParameter* AddCaption(std::string_view AIdName, std::string_view AUIName);
    TQVISetParameter* Add(bool AValue, std::string_view AIdName, std::string_view AUIName);
    TQVISetParameter* Add(std::string_view AIdName, std::string_view AUIName,
                          std::string_view ATextButton, TQVINotifyEvent AOnClickEvent);
    TQVISetParameter* Add(std::string_view AIdName, std::string_view AUIName,
                          std::string_view ATextButton1, std::string_view ATextButton2,
                          TQVINotifyEvent AOnClickEvent);
    // The C++ type of the first argument selects the overload: 1 picks this one and 1.0 the double
    // one, so editing a literal can change the type of the parameter.
    TQVISetParameter* Add(int32_t AValue, std::string_view AIdName, std::string_view AUIName);
    // Takes the same argument types as the integer Add above, so it cannot be an overload and
    // needs its own name.
    TQVISetParameter* AddL(int32_t AValue, std::string_view AIdName, std::string_view AUIName);
    TQVISetParameter* Add(int32_t AValue, int32_t AMin, int32_t AMax, std::string_view AIdName,
                          std::string_view AUIName);
    TQVISetParameter* Add(double AValue, std::string_view AIdName, std::string_view AUIName);
    // A date-time travels as a double, so only the separate name tells it from the float overload.
    TQVISetParameter* AddDateTime(double AValue, std::string_view AIdName,
                                  std::string_view AUIName);
    TQVISetParameter* Add(std::string_view AValue, std::string_view AIdName,
                          std::string_view AUIName);
    // A parameter of the description's type valued from its Default; none for a caption.
    TQVISetParameter* Add(std::string_view AIdName, const TQVIParameter& AParam);

    // Follows the dotted path through the child lists; none when any part is missing.
    TQVISetParameter* Find(std::string_view AIdName) const;
    // Moves AParam to just after the parameter with id AIdName; nothing when either is absent.
    void MoveToAfter(TQVISetParameter* AParam, std::string_view AIdName);
    // Detaches every panel handler, depth first.
    void LeaveUI();

    int Count() const { return static_cast<int>(FItems.size()); }
    // Bounds are checked: at() throws std::out_of_range, also for a negative index, which becomes
    // a huge unsigned number. The pointer is borrowed and must not be deleted.
    TQVISetParameter* GetItems(int AIndex) const { return FItems.at(AIndex); }
    TQVISetParameter* operator[](int AIndex) const { return GetItems(AIndex); }

    // A missing file loads nothing; a malformed one raises the XML reader's error.
    void LoadFromFile(const std::string& AFilename);
    // Writes atomically: the old file stays whole when writing fails.
    void SaveToFile(const std::string& AFilename) const;
    void Load(const TXmlNode& AXML);
    void Save(TXmlNode& AXML) const;

private:
    int IndexOf(std::string_view AIdName) const;
    void LoadItems(const TXmlNode& AXML);
    void SaveItems(TXmlNode& AXML) const;

    std::vector<TQVISetParameter*> FItems; // in order
    // Ownership only; Count and GetItems read FItems instead. An owned parameter must leave both
    // vectors together, or FItems would keep a pointer to a destroyed object.
    std::vector<std::unique_ptr<TQVISetParameter>> FOwned;
    bool FOwnsItems;
};

// Base of the parameter kinds, holding everything except the value itself. A derived class
// supplies the storage and must implement the type query and the whole set of conversions.
class TQVISetParameter {
public:
    TQVISetParameter() = default;
    TQVISetParameter(std::string_view AIdName, std::string_view AUIName)
        : FIdName(AIdName), FUIName(AUIName) {}
    // Virtual because the lists delete parameters of derived classes through pointers to this
    // base.
    virtual ~TQVISetParameter() = default;
    TQVISetParameter(const TQVISetParameter&) = delete;
    TQVISetParameter& operator=(const TQVISetParameter&) = delete;

    virtual TQVISetParameterType Type_() const = 0;

    virtual bool GetAsBoolean() const = 0;
    virtual double GetAsDateTime() const = 0;
    virtual double GetAsFloat() const = 0;
    virtual int32_t GetAsInteger() const = 0;
    // The stored text form (point as decimal separator, XML date-times).
    virtual std::string GetAsString() const = 0;
    // The display form, in the user's conventions.
    virtual std::string GetAsText() const = 0;
    virtual void SetAsBoolean(bool AValue) = 0;
    virtual void SetAsDateTime(double AValue) = 0;
    virtual void SetAsFloat(double AValue) = 0;
    virtual void SetAsInteger(int32_t AValue) = 0;
    virtual void SetAsString(std::string_view AValue) = 0;
    // The pair converts to and from text for editing, and by default equals the stored form. A
    // class that overrides one should override the other, as TQVISetParameterFloat does, so that
    // displayed text can be read back.
    virtual std::string GetAsStringUI() const { return GetAsString(); }
    virtual void SetAsStringUI(std::string_view AValue) { SetAsString(AValue); }

    // Appends every visible child, in order.
    void GetVisibleChilds(std::vector<TQVISetParameter*>& AList) const;
    // The children remain owned by this parameter, so AList should be a list of references, made
    // with AOwnsItems false, and must not be used after they are gone.
    void GetVisibleChilds(TQVISetParameters& AList) const;
    // Visible, Enabled and UIDescription are plain fields that raise nothing when assigned, so
    // code that changes them has to call this for a panel to hear of it.
    void UIChanged() { HandleUIChanged(this); }
    // Ignores the sender it is given and passes this parameter on. The handler receives it as
    // void* made from a TQVISetParameter*, so it must cast back to that type first and not
    // directly to a derived class.
    void HandleUIChanged(void* /*ASender*/) {
        if (OnUIChanged) OnUIChanged(this);
    }

    const std::string& IdName() const { return FIdName; }
    // Raises no event. Dotted paths that lead to or through this parameter change with its id.
    void SetIdName(std::string_view AValue) { FIdName = AValue; }
    const std::string& UIName() const { return FUIName; }
    void SetUIName(std::string_view AValue) { FUIName = AValue; }
    TQVISetParameters& Childs() { return FChilds; }
    const TQVISetParameters& Childs() const { return FChilds; }

    std::string UIDescription;
    bool Visible = true;
    bool Enabled = true;
    bool Save = true;    // written to the settings file
    void* Tag = nullptr; // free for the host, not owned
    // Holds one handler: assigning a new one replaces the last.
    TQVINotifyEvent OnUIChanged;
    TQVISetParameterEvent OnChanged;

protected:
    // The handler gets only the parameter and must ask it for the value, so a setter has to store
    // the new value before calling this.
    void Changed() {
        if (OnChanged) OnChanged(this);
    }

private:
    std::string FIdName;
    std::string FUIName;
    // Owning, so destroying a parameter destroys the whole subtree below it.
    TQVISetParameters FChilds{true};
};

// A heading without a value: reads as false, 0 and empty; every setter is ignored.
class TQVISetParameterCaption : public TQVISetParameter {
public:
    using TQVISetParameter::TQVISetParameter;
    TQVISetParameterType Type_() const override { return qisptCaption; }
    bool GetAsBoolean() const override { return false; }
    double GetAsDateTime() const override { return 0; }
    double GetAsFloat() const override { return 0; }
    int32_t GetAsInteger() const override { return 0; }
    std::string GetAsString() const override { return {}; }
    std::string GetAsText() const override { return {}; }
    void SetAsBoolean(bool) override {}
    void SetAsDateTime(double) override {}
    void SetAsFloat(double) override {}
    void SetAsInteger(int32_t) override {}
    void SetAsString(std::string_view) override {}
};

// Any nonzero number counts as true and the number itself is lost: SetAsFloat(0.5) stores true,
// which reads back as 1.0. The numeric setters all end in SetAsBoolean.
class TQVISetParameterBool : public TQVISetParameter {
public:
    using TQVISetParameter::TQVISetParameter;
    TQVISetParameterType Type_() const override { return qisptBoolean; }
    virtual TQVISetParamBoolSubType SubType() const { return qispbstNone; }
    bool GetAsBoolean() const override { return FValue; }
    double GetAsDateTime() const override { return FValue ? 1.0 : 0.0; }
    double GetAsFloat() const override { return FValue ? 1.0 : 0.0; }
    int32_t GetAsInteger() const override { return FValue ? 1 : 0; }
    // The lower-case words are the stored form and match what TQVISetParameterString writes for a
    // Boolean; the capitalised ones below are for display only.
    std::string GetAsString() const override { return FValue ? "true" : "false"; }
    std::string GetAsText() const override { return FValue ? "True" : "False"; }
    void SetAsBoolean(bool AValue) override;
    void SetAsDateTime(double AValue) override { SetAsBoolean(AValue != 0); }
    void SetAsFloat(double AValue) override { SetAsBoolean(AValue != 0); }
    void SetAsInteger(int32_t AValue) override { SetAsBoolean(AValue != 0); }
    void SetAsString(std::string_view AValue) override;

private:
    bool FValue = false;
};

class TQVISetParameterButton : public TQVISetParameterBool {
public:
    using TQVISetParameterBool::TQVISetParameterBool;
    TQVISetParamBoolSubType SubType() const override { return qispbstButton; }
    // Index 0 sets the value true, any other false; then OnClick.
    void HandleClick(int AValue);
    std::string TextButton;
    TQVINotifyEvent OnClick;
};

// The inherited value tells which button was pressed: HandleClick(0) leaves it true and
// HandleClick(1) leaves it false before OnClick runs.
class TQVISetParameterDoubleButtons : public TQVISetParameterButton {
public:
    using TQVISetParameterButton::TQVISetParameterButton;
    TQVISetParamBoolSubType SubType() const override { return qispbstDoubleButtons; }
    std::string TextButton2;
};

// Reading as a float or date-time is exact, since a double represents every int32_t.
class TQVISetParameterInteger : public TQVISetParameter {
public:
    using TQVISetParameter::TQVISetParameter;
    TQVISetParameterType Type_() const override { return qisptInteger; }
    virtual TQVISetParamIntegerSubType SubType() const { return qispistNone; }
    bool GetAsBoolean() const override { return FValue != 0; }
    double GetAsDateTime() const override { return FValue; }
    double GetAsFloat() const override { return FValue; }
    int32_t GetAsInteger() const override { return FValue; }
    std::string GetAsString() const override { return std::to_string(FValue); }
    std::string GetAsText() const override { return std::to_string(FValue); }
    void SetAsBoolean(bool AValue) override { SetAsInteger(AValue ? 1 : 0); }
    // A date-time is treated as an ordinary number, so it is converted to an integer by the same
    // rule as a float.
    void SetAsDateTime(double AValue) override { SetAsFloat(AValue); }
    void SetAsFloat(double AValue) override;
    void SetAsInteger(int32_t AValue) override;
    void SetAsString(std::string_view AValue) override;

private:
    int32_t FValue = 0;
};

struct TQVISetParameterListItem {
    std::string Name;
    int32_t FId = 0;
};

// Adds the choices to an integer. No setter is overridden, so this class does not itself confine
// the value to the ids in the list.
class TQVISetParameterList : public TQVISetParameterInteger {
public:
    using TQVISetParameterInteger::TQVISetParameterInteger;
    TQVISetParamIntegerSubType SubType() const override { return qispistList; }
    TQVISetParameterListItem* AddListItem(std::string_view AName, int32_t AId);
    const std::vector<std::unique_ptr<TQVISetParameterListItem>>& List() const { return FList; }

private:
    // Items are allocated one by one, so a pointer returned by AddListItem stays valid when the
    // vector grows.
    std::vector<std::unique_ptr<TQVISetParameterListItem>> FList;
};

// Adds a range to an integer. No setter is overridden here to apply it, so the limits are there
// for the code that presents the parameter. The defaults give eleven positions: 0, 10, 20 and so
// on up to 100.
class TQVISetParameterStep : public TQVISetParameterInteger {
public:
    using TQVISetParameterInteger::TQVISetParameterInteger;
    TQVISetParamIntegerSubType SubType() const override { return qispistStep; }
    int32_t Min = 0;
    int32_t Max = 100;
    int32_t Step = 10;
};

class TQVISetParameterFloat : public TQVISetParameter {
public:
    using TQVISetParameter::TQVISetParameter;
    TQVISetParameterType Type_() const override { return qisptFloat; }
    bool GetAsBoolean() const override { return FValue != 0; }
    double GetAsDateTime() const override { return FValue; }
    double GetAsFloat() const override { return FValue; }
    int32_t GetAsInteger() const override;
    std::string GetAsString() const override;
    std::string GetAsText() const override;
    void SetAsBoolean(bool AValue) override { SetAsFloat(AValue ? 1.0 : 0.0); }
    void SetAsDateTime(double AValue) override { SetAsFloat(AValue); }
    void SetAsFloat(double AValue) override;
    void SetAsInteger(int32_t AValue) override { SetAsFloat(AValue); }
    void SetAsString(std::string_view AValue) override;
    std::string GetAsStringUI() const override;
    void SetAsStringUI(std::string_view AValue) override;

    int32_t Decimals = 2;
    // A field here, not a virtual method as in the Boolean and integer classes, so one class
    // serves both kinds and the host sets it on the object.
    TQVISetParamFloatSubType SubType = qispfstNone;

private:
    double FValue = 0;
};

// Keeps the date-time as a plain double; the Boolean, integer and float setters all pass through
// SetAsDateTime. Zero, the initial value, reads as false, and setting true stores 1.0.
class TQVISetParameterDateTime : public TQVISetParameter {
public:
    using TQVISetParameter::TQVISetParameter;
    TQVISetParameterType Type_() const override { return qisptDateTime; }
    bool GetAsBoolean() const override { return FValue != 0; }
    double GetAsDateTime() const override { return FValue; }
    double GetAsFloat() const override { return FValue; }
    int32_t GetAsInteger() const override;
    std::string GetAsString() const override;
    std::string GetAsText() const override;
    void SetAsBoolean(bool AValue) override { SetAsDateTime(AValue ? 1.0 : 0.0); }
    void SetAsDateTime(double AValue) override;
    void SetAsFloat(double AValue) override { SetAsDateTime(AValue); }
    void SetAsInteger(int32_t AValue) override { SetAsDateTime(AValue); }
    void SetAsString(std::string_view AValue) override;

private:
    double FValue = 0;
};

// Keeps only text: setting the integer 42 stores "42", and the numeric, Boolean and date-time
// getters have to derive their results from the text at every call.
class TQVISetParameterString : public TQVISetParameter {
public:
    using TQVISetParameter::TQVISetParameter;
    TQVISetParameterType Type_() const override { return qisptString; }
    bool GetAsBoolean() const override;
    double GetAsDateTime() const override;
    double GetAsFloat() const override;
    int32_t GetAsInteger() const override;
    std::string GetAsString() const override { return FValue; }
    std::string GetAsText() const override { return FValue; }
    void SetAsBoolean(bool AValue) override { SetAsString(AValue ? "true" : "false"); }
    void SetAsDateTime(double AValue) override;
    void SetAsFloat(double AValue) override;
    void SetAsInteger(int32_t AValue) override { SetAsString(std::to_string(AValue)); }
    void SetAsString(std::string_view AValue) override;

private:
    std::string FValue;
};

// The process-wide settings, holding from the start "Editing.ObjectSize" and
// "SVG.RemoveTransformations" (both false).
TQVISetParameters& G_Params();
// The Boolean setting at the dotted path; false when it is missing.
bool ParamBool(std::string_view APath, const TQVISetParameters& AParams = G_Params());
