// Shared toolbox of the spreadsheet library: integer list and stack, items that know their
// position in their owning list, a stream over borrowed memory, CRC-32, file kind by magic
// bytes, the legacy password verifier, and small text and number functions.
// Texts are UTF-8; positions and lengths count UTF-16 units, 1-based where a Part says so.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Streams.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace xls {

enum TXLSKnownFiletype : std::uint8_t {
    xkftUnknown,
    xkftCompound,
    xkftZIP,
    xkftXLSX,
    xkftDOCX,
    xkftODT,
    xkftRTF,
    xkftXLS5,
    xkftXLS97,
    xkftEncryptedXLSX,
    xkftEncryptedDOCX
};

enum TXLSProgressType : std::uint8_t {
    xptReadFile,
    xptWriteFile,
    xptCompileFormulas,
    xptCalculateFormulas,
    xptExport,
    xptSortCells
};
enum TXLSProgressState : std::uint8_t { xpsBegin, xpsWork, xpsEnd };
using TXLSProgressEvent =
    std::function<void(TXLSProgressType AProgressType, TXLSProgressState AState, double AValue)>;
using TXLSPasswordEvent = std::function<void(void* Sender, std::string& Password)>;
class TXLSEventCell; // the model root's event cell of direct read and write mode
using TCellReadWriteEvent = std::function<void(TXLSEventCell& ACell)>;
using TStringEvent = std::function<void(void* ASender, const std::string& AText)>;
using TIntegerEvent = std::function<void(void* ASender, int32_t AValue)>;
using TTwoIntegerEvent = std::function<void(void* ASender, int32_t AValue1, int32_t AValue2)>;

struct TXLSPointF {
    double X = 0;
    double Y = 0;
};
struct TXLSRectXY {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

using TDynDoubleArray = std::vector<double>;
using TDynSingleArray = std::vector<float>;
using TDynIntegerArray = std::vector<int32_t>;
using TDynStringArray = std::vector<std::string>;

constexpr std::array<std::uint8_t, 128> MakeHexCharTable() {
    std::array<std::uint8_t, 128> t{};
    for (int c = 0; c < 10; ++c)
        t['0' + c] = static_cast<std::uint8_t>(c);
    for (int c = 0; c < 6; ++c) {
        t['A' + c] = static_cast<std::uint8_t>(10 + c);
        t['a' + c] = static_cast<std::uint8_t>(10 + c);
    }
    return t;
}
// Value of an ASCII hexadecimal digit; every other code gives 0.
inline constexpr std::array<std::uint8_t, 128> HexCharTable = MakeHexCharTable();

// Raised by the lists below for an index outside them.
void RaiseListIndexError(std::int64_t AIndex);

// A list of 32-bit integers; Items outside the list raises.
class TIntegerList {
public:
    int32_t Add(int32_t AValue);
    int32_t Items(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    void Delete(int32_t AIndex);
    void Clear() { FItems.clear(); }

protected:
    std::vector<int32_t> FItems;
};

class TIntegerStack : public TIntegerList {
public:
    int32_t Push(int32_t AValue) { return Add(AValue); }
    // Both raise the list's index error on an empty stack.
    int32_t Pop();
    int32_t Peek() const;
};

// An item that knows its position in its owning TIndexObjectList.
class TIndexObject {
public:
    virtual ~TIndexObject() = default;
    int32_t Index() const { return FIndex; }
    // The part of this object whose class is exactly AClass, for code that holds the object
    // only as an index object; the base has none. The result points at an object of AClass.
    virtual void* RequestObject(const std::type_info& AClass) {
        (void)AClass;
        return nullptr;
    }
    template <class T> T* RequestObject() { return static_cast<T*>(RequestObject(typeid(T))); }

private:
    friend class TIndexObjectList;
    int32_t FIndex = 0;
};

// An owning list whose items' Index equals their position: appending sets it to Count - 1,
// removing renumbers; inserting in the middle gives Count - 1 until ReIndex.
class TIndexObjectList {
public:
    virtual ~TIndexObjectList() = default;
    TIndexObject* Add(std::unique_ptr<TIndexObject> AItem);
    TIndexObject* Insert(int32_t AIndex, std::unique_ptr<TIndexObject> AItem);
    // Inserts the items at AIndex in their order, moving the rest once, and renumbers.
    void InsertMany(int32_t AIndex, std::vector<std::unique_ptr<TIndexObject>> AItems);
    void Delete(int32_t AIndex);
    std::unique_ptr<TIndexObject> Extract(int32_t AIndex);
    void Clear() { FItems.clear(); }
    void ReIndex();
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TIndexObject* Items(int32_t AIndex) const;

    bool FIsClearing = false;

private:
    std::vector<std::unique_ptr<TIndexObject>> FItems;
};

// Reads the caller's memory in place; the memory is neither copied nor freed. Writing and
// resizing throw.
class TPointerMemoryStream : public rtl::TStream {
public:
    void SetStreamData(const void* APtr, std::size_t ASize);
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, rtl::TSeekOrigin origin) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(FSize); }
    void SetSize(std::int64_t size) override;

private:
    const std::uint8_t* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FPos = 0;
};

// ---- Texts (positions are 1-based UTF-16 positions, -1 when absent) ------------------------

int32_t CPos(char C, std::string_view S);
int32_t RCPos(char C, std::string_view S);
// The part of S before the first C; S keeps the part after it. Without C: all of S, S empty.
std::string SplitAtChar(char C, std::string& S);
// The first line of S; S keeps the rest. CR LF is one line end, a lone CR or LF one each.
std::string SplitAtCRLF(std::string& S, bool& Found);
bool UnicodeIs8Bit(std::string_view S);
void StripQuotes(std::string& S);
// Without leading and trailing LF, CR and blanks (tabs stay).
std::string TrimWS(std::string_view S);
std::string MakeIndent(int32_t N);
// "0A,FF": the bytes as upper-case hexadecimal separated by commas.
std::string BytesToHexStr(const void* ABuffer, int32_t ACount);
// The UTF-8 form of S (our texts are UTF-8 already; malformed bytes become U+FFFD).
std::string XLSUTF8Encode(std::string_view S);

// ---- Numbers --------------------------------------------------------------------------------

inline int32_t Fork(int32_t AValue, int32_t AMin, int32_t AMax) {
    return AValue < AMin ? AMin : (AValue > AMax ? AMax : AValue);
}
inline double Fork(double AValue, double AMin, double AMax) {
    return AValue < AMin ? AMin : (AValue > AMax ? AMax : AValue);
}
// Rounds to N decimals, halves away from zero, on the value's decimal form at 15 significant
// digits (so 1.005 to 2 decimals is 1.01, as the user reads the number).
double RoundToDecimal(double AValue, int32_t N);
void SortDoubleArray(TDynDoubleArray& A);
// A number with the currency symbol of fs where its currency format puts it.
bool TryCurrencyStrToFloat(std::string_view S, double& AValue, const rtl::TFormatSettings& fs);

// ---- Bytes ----------------------------------------------------------------------------------

// The CRC-32 register of IEEE 802.3 without the final inversion (the complement of the standard
// value); 0xFFFFFFFF for ACount <= 0. At most 32,768 bytes are read.
uint32_t XLSCalcCRC32(const void* ABuffer, int32_t ACount);
inline uint32_t XLSCalcCRC32(std::string_view S) {
    return XLSCalcCRC32(S.data(), static_cast<int32_t>(S.size()));
}
// Compares the first bytes of the stream with AMagic (at most 16 bytes); the stream is left at 0.
bool TestMagic(rtl::TStream& AStream, std::string_view AMagic);
TXLSKnownFiletype FileTypeFromMagic(rtl::TStream& AStream);

// The 16-bit legacy password verifier of sheet and workbook protection, over the password in
// Windows-1252.
uint16_t MakePasswordHash(std::string_view APassword);

} // namespace xls
