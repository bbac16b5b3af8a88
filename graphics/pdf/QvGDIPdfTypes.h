#pragma once
// The PDF writer's object model: booleans, numbers, reals, strings, names, arrays, dictionaries
// and streams, the direct / indirect / virtual distinction, the abstract object manager that
// numbers indirect objects, and the text and number forms every part of a PDF file is written in.
//
// Texts are UTF-8 here; they reach the file as Windows-1252 bytes (the code page of the fonts'
// WinAnsiEncoding), a character the code page lacks becoming "?". Numbers are always written
// with a ".", without touching any process-wide setting.
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {
class TStream;
}

enum TPdfObjectType : uint8_t { otDirectObject, otIndirectObject, otVirtualObject };
enum TPdfAlignment : uint8_t { paLeftJustify, paRightJustify, paCenter };

struct TPdfRect {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A bad argument.
class EPdfInvalidValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// An operation not possible in the current state.
class EPdfInvalidOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a PDF file under construction: a growing string written once at the end.
using TPdfBuffer = std::string;

class TPdfObject;

// Numbers indirect objects: AddObject takes a direct object into the manager's keeping and makes
// it indirect; GetObject returns the object of a number (nullptr when there is none).
class TPdfObjectMgr {
public:
    virtual ~TPdfObjectMgr() = default;
    virtual TPdfObject* AddObject(std::unique_ptr<TPdfObject> AObject) = 0;
    virtual TPdfObject* GetObject(int32_t AObjectID) const = 0;
    // AddObject typed as the kind given.
    template <class T> T* Register(std::unique_ptr<T> AObject) {
        return static_cast<T*>(AddObject(std::move(AObject)));
    }
};

class TPdfObject {
public:
    TPdfObject() = default;
    virtual ~TPdfObject() = default;
    TPdfObject(const TPdfObject&) = delete;
    TPdfObject& operator=(const TPdfObject&) = delete;

    TPdfObjectType ObjectType() const { return FObjectType; }
    int32_t ObjectNumber() const { return FObjectNumber; }
    int32_t GenerationNumber() const { return FGenerationNumber; }
    // Above 0 makes the object indirect, otherwise direct; only the object manager calls it.
    void SetObjectNumber(int32_t AValue);

    // A direct object writes its value; an indirect or virtual one the reference "n g R".
    void WriteToStream(TPdfBuffer& AOut) const;
    // An indirect object as a top-level object: "n g obj", CR LF, value, CR LF "endobj" CR LF.
    // Raises EPdfInvalidOperation "internal error wrong object type" for any other object.
    void WriteValueToStream(TPdfBuffer& AOut) const;

protected:
    virtual void InternalWriteStream(TPdfBuffer& /*AOut*/) const {}

    TPdfObjectType FObjectType = otDirectObject;
    int32_t FObjectNumber = -1;
    int32_t FGenerationNumber = 0;
};

// A reference to an indirect object by number.
class TPdfVirtualObject : public TPdfObject {
public:
    explicit TPdfVirtualObject(int32_t AObjectId);
};

class TPdfBoolean : public TPdfObject {
public:
    explicit TPdfBoolean(bool AValue = false) : FValue(AValue) {}
    bool Value() const { return FValue; }
    void SetValue(bool AValue) { FValue = AValue; }

protected:
    void InternalWriteStream(TPdfBuffer& AOut) const override;
    bool FValue;
};

class TPdfNull : public TPdfObject {
protected:
    void InternalWriteStream(TPdfBuffer& AOut) const override;
};

class TPdfNumber : public TPdfObject {
public:
    explicit TPdfNumber(int32_t AValue = 0) : FValue(AValue) {}
    int32_t Value() const { return FValue; }
    void SetValue(int32_t AValue) { FValue = AValue; }

protected:
    void InternalWriteStream(TPdfBuffer& AOut) const override;
    int32_t FValue;
};

class TPdfReal : public TPdfObject {
public:
    explicit TPdfReal(double AValue = 0) : FValue(AValue) {}
    double Value() const { return FValue; }
    void SetValue(double AValue) { FValue = AValue; }

protected:
    void InternalWriteStream(TPdfBuffer& AOut) const override;
    double FValue;
};

// A byte string: literal, or hexadecimal when the text holds a character outside the BMP.
class TPdfString : public TPdfObject {
public:
    explicit TPdfString(std::string AValue = {}) : FValue(std::move(AValue)) {}
    const std::string& Value() const { return FValue; }
    void SetValue(std::string AValue) { FValue = std::move(AValue); }

protected:
    void InternalWriteStream(TPdfBuffer& AOut) const override;
    std::string FValue;
};

// A text string (document information, outline titles): literal when every character reads the
// same in PDFDocEncoding and Windows-1252 (ASCII and U+00A0-U+00FF), otherwise UTF-16 in
// hexadecimal after the byte-order mark and the English language escape, so no character is lost.
class TPdfText : public TPdfObject {
public:
    explicit TPdfText(std::string AValue = {}) : FValue(std::move(AValue)) {}
    const std::string& Value() const { return FValue; }
    void SetValue(std::string AValue) { FValue = std::move(AValue); }

protected:
    void InternalWriteStream(TPdfBuffer& AOut) const override;
    std::string FValue;
};

// A name, held without its leading slash.
class TPdfName : public TPdfObject {
public:
    explicit TPdfName(std::string AValue = {}) : FValue(std::move(AValue)) {}
    const std::string& Value() const { return FValue; }
    void SetValue(std::string AValue) { FValue = std::move(AValue); }
    // Each character outside "!".."~" and each of # % ( ) / < > [ ] { } as "#" and its code
    // in upper-case hexadecimal (at least two digits).
    static std::string EscapeName(std::string_view AValue);

protected:
    void InternalWriteStream(TPdfBuffer& AOut) const override;
    std::string FValue;
};

class TPdfDictionary;

class TPdfArray : public TPdfObject {
public:
    explicit TPdfArray(TPdfObjectMgr* AObjectMgr) : FObjectMgr(AObjectMgr) {}
    // The array with one number per value.
    static std::unique_ptr<TPdfArray> CreateNumArray(TPdfObjectMgr* AObjectMgr,
                                                     const std::vector<int32_t>& AArray);

    // Appends a direct object (owned) or, for a virtual reference, the reference.
    void AddItem(std::unique_ptr<TPdfObject> AItem);
    // Appends a reference to an indirect (or virtual) object.
    void AddItem(const TPdfObject& AReferenced);
    // The item, with a reference resolved through the manager (nullptr without one).
    TPdfObject* Items(size_t AIndex) const;
    size_t ItemCount() const { return FArray.size(); }
    // The first item that is a name equal to AName (case counts), or nullptr.
    TPdfName* FindName(std::string_view AName) const;
    // Removes that item; true when there was one.
    bool RemoveName(std::string_view AName);
    TPdfObjectMgr* ObjectMgr() const { return FObjectMgr; }

protected:
    void InternalWriteStream(TPdfBuffer& AOut) const override;
    std::vector<std::unique_ptr<TPdfObject>> FArray;
    TPdfObjectMgr* FObjectMgr; // not owned; may be nullptr
};

// One entry of a dictionary; an internal entry is found by look-ups but never written.
class TPdfDictionaryElement {
public:
    // Raises EPdfInvalidValue "internal error. wrong object." for an empty value.
    TPdfDictionaryElement(std::string AKey, std::unique_ptr<TPdfObject> AValue, bool AIsInternal);
    const std::string& Key() const { return FKey; }
    TPdfObject* Value() const { return FValue.get(); }
    bool IsInternal() const { return FIsInternal; }

private:
    std::string FKey;
    std::unique_ptr<TPdfObject> FValue;
    bool FIsInternal;
};

class TPdfDictionary : public TPdfObject {
public:
    explicit TPdfDictionary(TPdfObjectMgr* AObjectMgr) : FObjectMgr(AObjectMgr) {}

    // The value of the key (case counts), a reference resolved; nullptr when absent.
    TPdfObject* ValueByName(std::string_view AKey) const;
    // ValueByName typed; nullptr when absent or of another kind.
    TPdfBoolean* PdfBooleanByName(std::string_view AKey) const;
    TPdfNumber* PdfNumberByName(std::string_view AKey) const;
    TPdfText* PdfTextByName(std::string_view AKey) const;
    TPdfReal* PdfRealByName(std::string_view AKey) const;
    TPdfString* PdfStringByName(std::string_view AKey) const;
    TPdfName* PdfNameByName(std::string_view AKey) const;
    TPdfDictionary* PdfDictionaryByName(std::string_view AKey) const;
    TPdfArray* PdfArrayByName(std::string_view AKey) const;

    // Removes the key if present, then appends it with the direct value (owned). Returns the
    // value.
    TPdfObject* AddItem(std::string_view AKey, std::unique_ptr<TPdfObject> AValue);
    // The same with a reference to an indirect (or virtual) object.
    void AddItem(std::string_view AKey, const TPdfObject& AReferenced);
    template <class T> T* Add(std::string_view AKey, std::unique_ptr<T> AValue) {
        return static_cast<T*>(AddItem(AKey, std::unique_ptr<TPdfObject>(std::move(AValue))));
    }
    void AddNumberItem(std::string_view AKey, int32_t AValue);
    void AddNameItem(std::string_view AKey, std::string AValue);
    void AddInternalItem(std::string_view AKey, std::unique_ptr<TPdfObject> AValue);
    void RemoveItem(std::string_view AKey);
    const TPdfDictionaryElement& Items(size_t AIndex) const { return *FArray[AIndex]; }
    size_t ItemCount() const { return FArray.size(); }
    TPdfObjectMgr* ObjectMgr() const { return FObjectMgr; }

protected:
    void InternalWriteStream(TPdfBuffer& AOut) const override;
    TPdfObject* Resolve(TPdfObject* AValue) const;
    std::vector<std::unique_ptr<TPdfDictionaryElement>> FArray; // in insertion order
    TPdfObjectMgr* FObjectMgr;                                  // not owned; may be nullptr
};

// A stream: its attributes start with "Length" and "Filter". Data of more than a few hundred
// bytes whose filter list is empty is written deflated (FlateDecode) when that is smaller;
// other data is written as stored. A filter the caller names must describe data it encoded.
class TPdfStream : public TPdfObject {
public:
    explicit TPdfStream(TPdfObjectMgr* AObjectMgr);
    TPdfDictionary& Attributes() { return *FAttributes; }
    const TPdfDictionary& Attributes() const { return *FAttributes; }
    std::string& Stream() { return FStream; }
    const std::string& Stream() const { return FStream; }

protected:
    void InternalWriteStream(TPdfBuffer& AOut) const override;
    std::unique_ptr<TPdfDictionary> FAttributes;
    std::string FStream;
};

// The bytes in zlib format (what FlateDecode reads) at zlib's level ALevel (-1: its default);
// empty when zlib fails.
std::string PdfDeflate(std::string_view AData, int ALevel = -1);

// Raw bytes written as they are.
class TPdfBinary : public TPdfObject {
public:
    std::string& Stream() { return FStream; }

protected:
    void InternalWriteStream(TPdfBuffer& AOut) const override;
    std::string FStream;
};

class TPdfXObject : public TPdfStream {
public:
    using TPdfStream::TPdfStream;
};
class TPdfImage : public TPdfXObject {
public:
    using TPdfXObject::TPdfXObject;
};

// ---- Text and number forms ----

// The text as Windows-1252 bytes appended to AOut ("?" for a character the code page lacks).
void _WriteString(std::string_view AText, TPdfBuffer& AOut);
// True when the text holds a character outside the Basic Multilingual Plane.
bool _HasMultiByteString(std::string_view AText);
// Every UTF-16 unit in upper-case hexadecimal, at least two digits each.
std::string _StrToHex(std::string_view AText);
// Backslash before ( ) \ and CR, LF, TAB, BS, FF as \r \n \t \b \f.
std::string _EscapeText(std::string_view AText);
// The same escaped text appended to a buffer.
void AppendEscaped(TPdfBuffer& AOut, std::string_view AText);
// "FEFF001B656E001B": the byte-order mark and the language escape for English.
std::string _GetUnicodeHeader();
// Every UTF-16 unit as four upper-case hexadecimal digits, high byte first.
std::string _StrToUnicodeHex(std::string_view AText);
// "D:yyyymmddhhnnss" in local time, no zone.
std::string _DateTimeToPdfDate(rtl::TDateTime ADate);
// Reads that form; raises rtl::EConvertError when the text is not 16 characters or not a date.
rtl::TDateTime _PdfDateToDateTime(std::string_view AText);
// The text of the dictionary's "Type" name, or "".
std::string _GetTypeOf(const TPdfDictionary& ADictionary);

// Number texts: at most 15 significant digits, no exponent, trailing zeros dropped, ".";
// values beyond +-1e9 (never on a page) are clamped there, not-a-number is 0.
std::string _FloatToStrR(double AValue);
// Drawing units (1/96 inch) to points: Trunc(v x 100 + 0.5) / 100 x 0.75 (lengths, x).
std::string _FloatToStrRX(double AValue);
// A y coordinate flipped about the 842-point page: 842 - the x form.
std::string _FloatToStrRY(double AValue);
// The same forms appended to a buffer, without temporary strings (the content stream's path).
void AppendReal(TPdfBuffer& AOut, double AValue);
void AppendX(TPdfBuffer& AOut, float AValue);
void AppendY(TPdfBuffer& AOut, float AValue);
// "x y OP" and a line feed: a point in the x and y forms and its operator (at most 8 letters).
void AppendPoint(TPdfBuffer& AOut, float AX, float AY, std::string_view AOperator);
void AppendInt(TPdfBuffer& AOut, int64_t AValue);
// A coordinate for the canvas: not-a-number as 0, far-off values clamped to +-1e12 (a double
// beyond the float range must not be narrowed).
float PdfCoord(double AValue);
