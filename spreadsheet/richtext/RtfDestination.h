// Destinations of the RTF reader: the handlers of groups whose content is not document text
// (colour and font tables, stylesheet, fields, annotations, string groups, pictures, list text).
#pragma once

#include "platform/rtl/Streams.h"
#include "spreadsheet/richtext/QVRReadRTF.h"
#include "spreadsheet/richtext/RtfCodePages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xls {

// The base destination: collects the text it is given and ignores keywords.
class TRtfDestination {
public:
    TRtfDestination(TQVRReadRTF* AReader, TRtfIDEST AType, TRtfDestination* AParent = nullptr)
        : FType(AType), FReader(AReader), FParentDest(AParent) {}
    virtual ~TRtfDestination() = default;

    // Lives beyond its group (the reader owns it).
    virtual bool Persistent() const { return false; }
    // Text and keywords go to the document, not here.
    virtual bool HasDocText() const { return false; }
    // Takes raw bytes through ParseChar instead of decoded text through ParseText.
    virtual bool WantsBytes() const { return false; }
    // The code page the bytes of this destination are written in; 0 for the reader's.
    virtual int32_t CodePage() const { return 0; }
    virtual void ChangeType(TRtfIDEST AType) { FType = AType; }
    virtual void BeginDest() { FGroupLevel = 0; }
    virtual void EndDest();
    virtual void ChildEndDest(TRtfDestination* ADest) { (void)ADest; }
    virtual void ParseChar(TRtfRIS ARIS, uint8_t ACh);
    virtual void ParseText(std::string_view AText) { FText += AText; }
    virtual void BeginGroup() { ++FGroupLevel; }
    virtual void EndGroup() { --FGroupLevel; }
    virtual void ApplyKeyword(TRtfIPROP AProp, int32_t AValue) {
        (void)AProp;
        (void)AValue;
    }
    virtual void EndComposedValue() {}

    TRtfIDEST FType;
    TQVRReadRTF* FReader;         // not owned
    TRtfDestination* FParentDest; // told when this one ends; not owned
    int32_t FGroupLevel = 0;      // groups opened inside and not yet closed
    std::string FText;            // UTF-8
};

// A destination that decodes hexadecimal digits into bytes (the base of pictures).
class TRtfDestStream : public TRtfDestination {
public:
    using TRtfDestination::TRtfDestination;
    bool WantsBytes() const override { return true; }
    void ParseChar(TRtfRIS ARIS, uint8_t ACh) override;
    void EndDest() override;

    uint8_t FCurrByte = 0;
    bool FCurrByteUpper = true;
    rtl::TMemoryStream FStream;
};

// The colour table; entries are 0x00RRGGBB. Each ";" ends an entry and starts the next at 0.
class TRtfDestColorTable : public TRtfDestination {
public:
    explicit TRtfDestColorTable(TQVRReadRTF* AReader) : TRtfDestination(AReader, idestColorTbl) {}
    bool Persistent() const override { return true; }
    void ApplyKeyword(TRtfIPROP AProp, int32_t AValue) override;
    void EndComposedValue() override;
    // Entry AIndex, or ADefault when there is none.
    uint32_t Color(int32_t AIndex, uint32_t ADefault) const;
    int32_t Count() const { return static_cast<int32_t>(FColors.size()); }

    std::vector<uint32_t> FColors;
    uint8_t FR = 0, FG = 0, FB = 0;
};

// One font of the font table.
class TRtfFont {
public:
    std::string FName;
    int32_t FId = 0;       // the RTF font number
    int32_t FCodePage = 0; // from "fcharset" or "cpg"; 0 for the document's
};

class TRtfDestFontTable : public TRtfDestination {
public:
    explicit TRtfDestFontTable(TQVRReadRTF* AReader);
    bool Persistent() const override { return true; }
    int32_t CodePage() const override { return FCurrFont ? FCurrFont->FCodePage : 0; }
    void ParseText(std::string_view AText) override;
    void ApplyKeyword(TRtfIPROP AProp, int32_t AValue) override;
    void EndComposedValue() override { FCurrFont = nullptr; }
    // The font recorded under the number, else the default font "Arial".
    const TRtfFont& GetFont(int32_t ANumber) const;
    const TRtfFont* FindFont(int32_t ANumber) const;

    std::unordered_map<int32_t, std::unique_ptr<TRtfFont>> FFonts;
    TRtfFont FDefaultFont;
    TRtfFont* FCurrFont = nullptr;
};

class TRftDestListText : public TRtfDestination {
public:
    explicit TRftDestListText(TQVRReadRTF* AReader);
    // The label ("1.", a bullet) collects whole; its tab becomes a blank before the text.
    void ParseText(std::string_view AText) override { FText += AText; }
    // A label's own font ("f") decodes its bytes: a symbol font's bullet is a bullet.
    void ApplyKeyword(TRtfIPROP AProp, int32_t AValue) override;
    int32_t CodePage() const override { return FCodePage; }
    void EndGroup() override;

private:
    int32_t FCodePage = 0;
};

// One stylesheet entry being read.
class TRtfStyle {
public:
    TRtfStyle(TQVRReadRTF* AReader, int32_t AId) : FReader(AReader), FId(AId) {}
    virtual ~TRtfStyle() = default;
    virtual void ApplyKeyword(TRtfIPROP AProp, int32_t AValue) = 0;
    virtual void Save(const std::string& AName) = 0;
    void AddStyle(TQVRStyle* AStyle);

    TQVRReadRTF* FReader;
    int32_t FId; // the RTF style number
};

class TRtfCharStyle : public TRtfStyle {
public:
    TRtfCharStyle(TQVRReadRTF* AReader, int32_t AId);
    void ApplyKeyword(TRtfIPROP AProp, int32_t AValue) override;
    void Save(const std::string& AName) override;
    TRtfCHP FCHPX;
};

class TRtfParaStyle : public TRtfStyle {
public:
    TRtfParaStyle(TQVRReadRTF* AReader, int32_t AId);
    void ApplyKeyword(TRtfIPROP AProp, int32_t AValue) override;
    void Save(const std::string& AName) override;
    TRtfCHP FCHPX;
    TRtfPAP FPAPX;
};

class TRtfTableStyle : public TRtfStyle {
public:
    using TRtfStyle::TRtfStyle;
    void ApplyKeyword(TRtfIPROP, int32_t) override {}
    void Save(const std::string&) override {}
};

class TRtfSectStyle : public TRtfTableStyle {
public:
    using TRtfTableStyle::TRtfTableStyle;
};

class TRtfDestStylesheet : public TRtfDestination {
public:
    explicit TRtfDestStylesheet(TQVRReadRTF* AReader) : TRtfDestination(AReader, idestStylesheet) {}
    void BeginGroup() override;
    void EndGroup() override;
    void ApplyKeyword(TRtfIPROP AProp, int32_t AValue) override;

    std::unique_ptr<TRtfStyle> FCurrStyle;
};

// A field: the instruction collects as text; a HYPERLINK instruction turns the result's text
// into hyperlink runs.
class TRtfDestField : public TRtfDestination {
public:
    explicit TRtfDestField(TQVRReadRTF* AReader) : TRtfDestination(AReader, idestField) {}
    bool HasDocText() const override { return FType == idestFieldResult; }
    void ChangeType(TRtfIDEST AType) override;
    void EndDest() override;
    void ParseText(std::string_view AText) override;
    void ApplyKeyword(TRtfIPROP AProp, int32_t AValue) override;

    bool FInstrDone = false;
};

// The target of a HYPERLINK field instruction (after the word HYPERLINK): the first argument
// that is no switch, quotes and control characters removed; empty when there is none.
std::string RtfHyperlinkTarget(std::string_view AArguments);

class TRtfDestComment : public TRtfDestination {
public:
    TRtfDestComment(TQVRReadRTF* AReader, TRtfIDEST AType, std::vector<std::string>* AComments)
        : TRtfDestination(AReader, AType), FComments(AComments) {}
    void ChildEndDest(TRtfDestination* ADest) override { FRef = ADest->FText; }
    void ApplyKeyword(TRtfIPROP AProp, int32_t AValue) override;

    std::vector<std::string>* FComments; // the reader's; not filled
    std::string FRef;
};

class TRtfDestStringParam : public TRtfDestination {
public:
    using TRtfDestination::TRtfDestination;
    void EndDest() override;
};

enum TQVRPictureType : uint8_t {
    qptBMP,
    qptJPG,
    qptPNG,
    qptGIF,
    qptEMF,
    qptWMF,
    qptPIC,
    qptRAW,
    qptUnknown
};

// A picture: its values are read and its data decoded, then all of it is dropped.
class TRtfDestPict : public TRtfDestStream {
public:
    explicit TRtfDestPict(TQVRReadRTF* AReader) : TRtfDestStream(AReader, idestPict) { Clear(); }
    void ApplyKeyword(TRtfIPROP AProp, int32_t AValue) override;
    void Clear();

    TQVRPictureType FPictType;
    int32_t FExData, FWidth, FHeight;
    double FGoalWidth, FGoalHeight, FScaleX, FScaleY; // points; factors
    int32_t FCropLeft, FCropTop, FCropRight, FCropBottom, FTag;
};

} // namespace xls
