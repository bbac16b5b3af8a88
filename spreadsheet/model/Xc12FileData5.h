// The keeper of the package itself and of what the workbook model does not hold: the package
// object, the content types, the extended and core document properties, the theme colours, and
// the parts no reader took (a VBA project, controls, custom parts, parts of kinds the model
// does not read), kept with their relationships and written back when the workbook is saved.
#pragma once

#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/OPC_XLSX.h"
#include "spreadsheet/foundation/vrkPSimpleDOM.h"
#include "spreadsheet/foundation/vrkParseContentType.h"
#include "spreadsheet/model/Xc12Common5.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xls {

class TXLSErrorManager;
struct TXc12ColorTables;
class TXLSSavedFileDataList;
class TXc12DocPropsApp;

// One kept part: how its parent reached it (relationship type, id and target relative to the
// parent), its content type, its bytes (shared by the relationships that reach one part), and
// the kept parts it relates to itself.
class TXLSSavedFileData {
public:
    TXLSSavedFileData() = default;
    ~TXLSSavedFileData();
    // The children list, made on first use.
    TXLSSavedFileDataList& AddChilds();

    std::string Type;
    std::string Target;
    std::string Content;
    std::string Id;
    // A relationship of a kept part to a target that is no part (a linked workbook's path, a
    // hyperlink, also one to a place in the workbook): kept with its id and target mode
    // (External), without bytes.
    bool Link = false;
    bool External = false;
    std::shared_ptr<rtl::TMemoryStream> Data;
    std::unique_ptr<TXLSSavedFileDataList> Childs;
    // The package part it is being written as (valid while one save runs).
    TOPCItem* Written = nullptr;
};

class TXLSSavedFileDataList : public TXc12List<TXLSSavedFileData> {
public:
    // A new kept part holding the stream; "vbaProject.bin" and "vbaProjectSignature.bin"
    // raise the VBA flags.
    TXLSSavedFileData* Add(std::string_view AType, std::string_view ATarget,
                           std::string_view AContent, std::shared_ptr<rtl::TMemoryStream> AData,
                           std::string_view AId = {});
    // A kept link (IsLink): the relationship's type, target, id and target mode, without bytes.
    TXLSSavedFileData* AddLink(const TOPCItem& AItem);
    TXLSSavedFileData* GetItems(int32_t AIndex) const { return &Items(AIndex); }
    // The first part of that relationship type / target (exact); nullptr when none.
    TXLSSavedFileData* FindByType(std::string_view AType) const;
    TXLSSavedFileData* FindByTarget(std::string_view ATarget) const;
    void Clear() {
        TXc12List::Clear();
        HasVBA = HasSignedVBA = false;
    }

    bool HasVBA = false;
    bool HasSignedVBA = false;
};

// The kept parts related from one sheet, tables apart.
struct TXLSSavedFileDataSheet {
    TXLSSavedFileDataList SheetData;
    TXLSSavedFileDataList TableData;
};

class TXc12FileData : public TXc12Data {
public:
    // AErrors (not owned, may be nullptr) hears of parts that cannot be kept.
    explicit TXc12FileData(TXLSErrorManager* AErrors = nullptr);
    ~TXc12FileData() override;

    // Back to the defaults: no kept parts or sheets, an empty package, the default core
    // properties and extended-properties root.
    void Clear();

    // Where a read theme puts its colours: this workbook's colour tables (not owned).
    void SetColorTables(TXc12ColorTables* AColors) { FColors = AColors; }

    // Opens the package for reading on the stream and reads the content types, the core
    // properties and the theme's colours. Parts a reader takes are checked out as it reads
    // them; the theme stays unread, so a theme part is kept and written back.
    void LoadFromStream(rtl::TStream& AStream);
    // Registers a sheet's relationship id as the sheets are read; its position is the sheet
    // index of WriteUnusedDataSheet.
    void AddSaveSheet(std::string_view ARId);
    // After the whole workbook was read: keeps every part no reader took (see the .cpp).
    void ReadUnusedData();

    // Empties the package, opens it for writing on the stream, claims the relationship ids
    // of the kept root-level parts and writes the core properties.
    void BeginSaveToStream(rtl::TStream& AStream);
    // The kept workbook-level parts claim their relationship ids (the workbook part cites
    // some by id); the writer calls it right after making the workbook part.
    void ClaimWorkbookIds();
    // The kept parts of the sheet at ASheetIndex (sheet parts, then table parts, each with
    // the parts kept below it) below the sheet part being written. Call it right after the
    // sheet part is made, so the kept parts keep the relationship ids the sheet cites.
    void WriteUnusedDataSheet(int32_t ASheetIndex, TOPCItem* ASheetPart);
    // The kept root- and workbook-level parts, the default theme unless a theme part is kept,
    // then the package is closed.
    void CommitSaveToStream();

    // A kept workbook-level part is the VBA project.
    bool GetHasMacros() const { return FSavedWorkbook.HasVBA; }
    // The bytes of the first kept workbook-level part with that target; nullptr when none.
    rtl::TMemoryStream* StreamByName(std::string_view ATarget) const;
    bool GetUseAlternateZip() const { return FUseAlternateZip; }
    // The platform zip is the only one: the flag stays true.
    void SetUseAlternateZip(bool) {}

    TVRKDocContentType& ContentType() { return *FContentType; }
    TXc12DocPropsApp& DocPropsApp() { return *FDocPropsApp; }
    TVrkSimpleDOM& DocPropsCore() { return *FDocPropsCore; }
    TOPC_XLSX& OPC() { return *FOPC; }
    const TXLSSavedFileDataList& SavedRoot() const { return FSavedRoot; }
    const TXLSSavedFileDataList& SavedWorkbook() const { return FSavedWorkbook; }
    int32_t SavedSheetCount() const { return static_cast<int32_t>(FSavedSheets.size()); }
    // The kept parts of a registered sheet; nullptr when none were kept for it.
    const TXLSSavedFileDataSheet* SavedSheet(int32_t AIndex) const;

    // A part related from AParent with that type, target and content type, open for writing,
    // under AId when the parent holds no relationship of that id. Without an id, or when the
    // id is taken, a relationship of the parent to the same target is answered as it is, else
    // one is made under a new id.
    static TOPCItem* CreatePart(TOPC_XLSX& APackage, TOPCItem* AParent, std::string_view AType,
                                std::string_view ATarget, std::string_view AContent,
                                std::string_view AId);
    // The default theme written when no theme part is kept (one element per line).
    static std::string_view DefaultTheme();
    // The core properties of a workbook that has none.
    static std::string_view DefaultCoreProperties();

private:
    void SetDefaultData();
    void ReadTheme();
    TXLSSavedFileDataList*
    ReceiverOf(TOPCItem* AItem,
               const std::unordered_map<const TOPCItem*, TXLSSavedFileData*>& AKept,
               std::string& ATarget, std::string& AId);
    void WriteKept(TOPCItem* AParent, TXLSSavedFileData& APart);
    void CollectOwnNames(const TOPCItem* AItem);
    void Claim(TXLSSavedFileDataList& AList, TOPCItem* AParent);
    void WriteUnusedData();
    void Warn(const std::string& AText) const;

    TXLSErrorManager* FErrors;
    TXc12ColorTables* FColors = nullptr;
    std::unique_ptr<TVRKDocContentType> FContentType;
    std::unique_ptr<TXc12DocPropsApp> FDocPropsApp;
    std::unique_ptr<TVrkSimpleDOM> FDocPropsCore;
    std::unique_ptr<TOPC_XLSX> FOPC;
    TXLSSavedFileDataList FSavedRoot;
    TXLSSavedFileDataList FSavedWorkbook;
    // The registered sheets in order; the kept parts of each (nullptr until one is kept).
    std::vector<std::pair<std::string, std::unique_ptr<TXLSSavedFileDataSheet>>> FSavedSheets;
    std::unordered_map<std::string, int32_t> FSheetIndex; // relationship id -> position
    // Part names of the running save: kept parts written, parts the writer and the keeper
    // made themselves, and the kept root-level parts that claimed their ids.
    std::set<std::string> FWrittenNames;
    std::set<std::string> FOwnNames;
    std::set<const TOPCItem*> FClaimed;
    bool FUseAlternateZip = true;
};

} // namespace xls
