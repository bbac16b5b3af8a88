// Linear barcode encoder: turns a text and a symbology into a line pattern (one character per
// bar or gap) and a module array, the input of the barcode drawing.
#pragma once

#include "graphics/model/QvGDIControls.h"
#include "platform/rtl/Exception.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// TQvGDIBarcodeType (codes 0 to 24) is the model's: the barcode field stores it.
constexpr int QvGDIBarcodeTypeCount = qbctQR + 1;

// Display name of a type and whether its data must be digits only.
struct TBCdata {
    const char* Name;
    bool num;
};
extern const TBCdata QvGDIBarcodeNames[QvGDIBarcodeTypeCount];

enum TQvGDICheckSumMethod : uint8_t { csmNone, csmModulo10 };
enum TQvGDIBarKind : uint8_t { white, black, black_half };

// A wrong barcode type ("TQvGDIBarcode: wrong BarcodeType") or a broken line pattern.
class EQvGDIBarcode : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Line pattern: '0'..'3' a gap, '5'..'8' a full bar, 'A'..'D' a half-height bar, of width
// FModules[0..3] (narrow, wide, 1.5 x wide, 2 x wide). Module array: 0 white, 255 black,
// 127 half-height black per module, plus one trailing 0.
class TQvGDIBarcode {
public:
    TQvGDIBarcode() = default;
    virtual ~TQvGDIBarcode() = default;

    // Copies text, module, ratio, type and the check-digit settings.
    void Assign(const TQvGDIBarcode& ASource);

    bool Checksum() const { return FCheckSum; }
    void SetChecksum(bool AValue) { FCheckSum = AValue; }
    TQvGDICheckSumMethod CheckSumMethod() const { return FCheckSumMethod; }
    void SetCheckSumMethod(TQvGDICheckSumMethod AValue) { FCheckSumMethod = AValue; }
    int32_t Modul() const { return FModul; }
    void SetModul(int32_t AValue) { FModul = AValue; }
    double Ratio() const { return FRatio; }
    void SetRatio(double AValue) { FRatio = AValue; }
    const std::string& Text() const { return FText; }
    // Sets the data and the display text.
    void SetText(const std::string& AText) { FText = FTextCS = AText; }
    // The data as displayed: what the symbol encodes, with the EAN/UPC check digit (and the
    // check digit added to Interleaved 2 of 5 and EAN-128), without Code 39/93 check characters.
    const std::string& TextCS() const { return FTextCS; }
    TQvGDIBarcodeType Type_() const { return FType; }
    void SetType(TQvGDIBarcodeType AType) { FType = AType; }
    // Whether the last MakeData produced a usable pattern.
    bool Valid() const { return FValid; }
    const std::array<int32_t, 4>& Modules() const { return FModules; }

    // The line pattern of the text for the type; sets FValid (false and an empty pattern for
    // data the symbology cannot encode as given). Throws EQvGDIBarcode on a wrong type.
    std::string MakeData();
    // Expands a line pattern into ALines (replaced): one entry per module plus a trailing 0.
    void DoLines(std::string_view AData, std::vector<int32_t>& ALines) const;
    // Width in modules and kind of one pattern character; throws on a character outside.
    void OneBarProps(char ACode, int32_t& AWidth, TQvGDIBarKind& AKind) const;
    // Runs MakeData and returns the symbol width in modules.
    int32_t GetWidth();
    // The standard quiet zones of the type, in modules, left and right of the symbol.
    void QuietZones(int32_t& ALeft, int32_t& ARight) const;
    // Sets FModules from FModul and FRatio (clamped in place per type).
    void MakeModules();

protected:
    // For a class that shares this encoder under its own name (used in messages).
    explicit TQvGDIBarcode(const char* AClassName) : FClassName(AClassName) {}

private:
    std::string DoCheckSumming(const std::string& AText) const;
    // EAN/UPC: the n data digits plus the check digit, or n + 1 digits with a right check.
    bool DoChecksum(std::string_view AText, size_t n);
    std::string Dispatch(std::string_view AText);
    std::string Code_2_5_interleaved(std::string_view AData);
    std::string Code_2_5_industrial(std::string_view AText);
    std::string Code_2_5_matrix(std::string_view AText);
    std::string Code_39(std::string_view AText);
    std::string Code_39Extended(std::string_view AText);
    std::string Code_128(std::string_view AText);
    std::string Code_93(std::string_view AText);
    std::string Code_93Extended(std::string_view AText);
    std::string Code_MSI(std::string_view AText);
    std::string Code_PostNet(std::string_view AText);
    std::string Code_Codabar(std::string_view AText);
    std::string Code_EAN8(std::string_view AText);
    std::string Code_EAN13(std::string_view AText);
    std::string Code_UPC_A(std::string_view AText);
    std::string Code_UPC_E(std::string_view AText, int ANumberSystem);
    std::string Code_Supp2(std::string_view AText);
    std::string Code_Supp5(std::string_view AText);
    std::string Invalid();

    const char* FClassName = "TQvGDIBarcode";
    bool FCheckSum = true;
    TQvGDICheckSumMethod FCheckSumMethod = csmModulo10;
    int32_t FModul = 1;  // narrow element, modules
    double FRatio = 2.0; // wide to narrow
    std::string FText;
    std::string FTextCS;
    TQvGDIBarcodeType FType = qbct39;
    std::array<int32_t, 4> FModules{1, 2, 3, 4};
    bool FValid = false;
};

// The EAN/UPC check digit (weights 3 and 1 from the rightmost digit) appended to AText.
std::string CheckSumModulo10(std::string_view AText);
// A list of element widths ("212222", bar first) as line-pattern characters.
std::string Convert(std::string_view AText);
// Digit sum of a non-negative integer.
int quersumme(int n);
// Add-on check: drops the last character, appends the weight 3/9 check digit.
std::string getSupp(std::string_view AText);
