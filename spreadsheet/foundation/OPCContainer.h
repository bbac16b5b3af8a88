// The Open Packaging Conventions model of a package: the content-type list, the part tree (one
// node per relationship, the root standing for the package), and the container that reads a
// package from a stream and writes one to a stream.
#pragma once

#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/XLSZipArchiveIntf.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtl {
class TAtomicFileStream;
}

// A package that cannot be opened or an operation that the part tree refuses.
class EOPCError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

enum TOPCState { opcsClosed, opcsRead, opcsWrite };
enum TOPCTargetMode { otmExternal, otmInternal };

// Namespaces and relationship types (ECMA-376 and Microsoft's extensions).
namespace opc {
inline constexpr const char* kNsRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kNsContentTypes =
    "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* kRType = "http://schemas.openxmlformats.org/officeDocument/2006/"
                                      "relationships/";
inline constexpr const char* kCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr const char* kVbaProject =
    "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
inline constexpr const char* kChartStyle =
    "http://schemas.microsoft.com/office/2011/relationships/chartStyle";
inline constexpr const char* kChartColorStyle =
    "http://schemas.microsoft.com/office/2011/relationships/chartColorStyle";
// The R-type of a kind: kRType + AKind.
inline std::string RType(std::string_view AKind) {
    return kRType + std::string(AKind);
}
} // namespace opc

class TOPC_ContentType {
public:
    TOPC_ContentType(std::string AContentType, std::string AExtension, std::string APartName)
        : ContentType(std::move(AContentType)), Extension(std::move(AExtension)),
          PartName(std::move(APartName)) {}
    bool IsDefault() const { return PartName.empty(); }
    std::string ContentType;
    std::string Extension; // a default's extension, without the dot
    std::string PartName;  // an override's absolute part name, beginning with "/"
};

class TOPC_ContentTypes {
public:
    // Empties the list and adds the built-in defaults of the mode.
    void SetDefault();
    void Clear() { SetDefault(); }
    // Hashed: constant time however many parts the package has.
    int FindDefault(std::string_view AExtension) const;
    int FindOverride(std::string_view APartName) const;
    // Appends unless present; AReplace (used for a package's own declarations) lets the
    // package's type win over a built-in default.
    void AddDefault(std::string_view AExtension, std::string_view AContentType,
                    bool AReplace = false);
    // Prefixes "/" when missing; appends unless present (the first type stays).
    void AddOverride(std::string_view APartName, std::string_view AContentType);
    // The type of a part: its override, else the default of its extension (names and
    // extensions compared ignoring case); empty when neither exists.
    std::string TypeOf(std::string_view AAbsoluteName) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    const TOPC_ContentType& GetItems(int AIndex) const { return *FItems[AIndex]; }

    bool XLSXMode = false;

private:
    // Appends and notes the entry in the indexes (the first entry of a key stays in them).
    void Append(std::unique_ptr<TOPC_ContentType> AItem);

    std::vector<std::unique_ptr<TOPC_ContentType>> FItems;
    // Exact extension or part name -> index; the same with letters folded (TypeOf).
    std::unordered_map<std::string, int> FDefaults, FOverrides, FDefaultsFolded, FOverridesFolded;
};

class TOPCContainer;
class TOPCItem;
using TOPCItemList = std::vector<TOPCItem*>; // not owning

class TOPCItem {
public:
    TOPCItem(TOPCContainer* AOwner, TOPCItem* AParent);

    int Count() const { return static_cast<int>(FChilds.size()); }
    TOPCItem* GetItems(int AIndex) const { return FChilds[AIndex].Item.get(); }
    TOPCItem* Parent() const { return FParent; }
    // The relationship Id under which the parent holds this item.
    std::string GetId() const;
    // FPath + "/" + FName, or FName without a path.
    std::string GetTarget() const;
    void SetTarget(std::string_view ATarget);
    // The child with the relationship Id, compared ignoring case ("RID1" finds "rId1"); the
    // first one read when several share it. Hashed: constant time however many children.
    TOPCItem* Find(std::string_view AId) const;
    std::string FindTarget(std::string_view AId) const;
    // Children looked at by the look-ups of every item so far (a hashed look-up counts one):
    // tests bound the work of reading a package by it.
    static std::uint64_t LookupSteps() { return FLookupSteps; }
    // The first child with exactly that target; hashed like Find.
    TOPCItem* FindByTarget(std::string_view ATarget) const;
    bool FindByType(std::string_view AType, TOPCItemList& AList, bool AClearList) const;
    // The single child of the type or null; throws EOPCError when there are several.
    TOPCItem* FindByType(std::string_view AType) const;
    // An existing child with the same target, or a new internal child in state opcsWrite.
    TOPCItem* AddNew(std::string_view AType, std::string_view ATarget);
    TOPCItem* AddNewExternal(std::string_view AType, std::string_view ATarget);
    // A new child under a given relationship Id (a part written again under the Id its
    // owner's XML uses); null when the Id is taken.
    TOPCItem* AddNewWithId(std::string_view AId, std::string_view AType, std::string_view ATarget,
                           bool AExternal);
    // Adds a child read from a relationship part under AId.
    TOPCItem* AddRead(std::string_view AId);
    // A link (see IsLink) written again: under AId where that Id is free, else under a new one,
    // with its type, target and target mode.
    TOPCItem* AddLink(std::string_view AId, std::string_view AType, std::string_view ATarget,
                      bool AExternal);

    // The part's entry name ("xl/worksheets/sheet1.xml"), and its folder.
    std::string AbsoluteTarget() const;
    std::string AbsolutePath() const;
    // False when the target climbs above the package's root.
    bool InsidePackage() const;
    // "<folder>/_rels/<name>.rels", without a leading "/".
    std::string RelsName() const;

    void Checkout() { FCheckedOut = true; }
    void CheckoutAll();
    void Close() { FState = opcsClosed; }
    bool IsRoot() const { return FType == "__ROOT__"; }
    // Frees the kept data and every child.
    void Clear();

    TOPCState State() const { return FState; }
    void SetState(TOPCState AState) { FState = AState; }
    const std::string& Path() const { return FPath; }
    const std::string& Name() const { return FName; }
    const std::string& Type_() const { return FType; }
    void SetType(std::string AType) { FType = std::move(AType); }
    TOPCTargetMode TargetMode() const { return FTargetMode; }
    void SetTargetMode(TOPCTargetMode AMode) { FTargetMode = AMode; }
    // Whether the relationship names no part: an outside target, or a hyperlink (also one to a
    // place in the workbook, "#Sheet2!A1", which has no target mode).
    bool IsLink() const { return FTargetMode == otmExternal || FType == opc::RType("hyperlink"); }
    const std::string& Text() const { return FText; }
    void SetText(std::string AText) { FText = std::move(AText); }
    bool CheckedOut() const { return FCheckedOut; }
    rtl::TMemoryStream* Data() const { return FData.get(); }
    void SetData(std::unique_ptr<rtl::TMemoryStream> AData) { FData = std::move(AData); }
    const std::string& Content() const { return FContent; }
    void SetContent(std::string AContent) { FContent = std::move(AContent); }

private:
    friend class TOPCContainer;
    void DropLast(); // removes the child just read (a target outside the package)
    struct TChild {
        std::string Id;
        std::unique_ptr<TOPCItem> Item;
    };
    TOPCItem* AddChild(std::string AId);
    std::string ResolvedTarget(bool& AOutside) const;
    // Keeps FTargetIndex of the parent right when the child AChild's target changes.
    void TargetChanged(const TOPCItem& AChild, const std::string& AOld);

    TOPCContainer* FOwner;
    TOPCItem* FParent;
    int FIndex;
    std::vector<TChild> FChilds;
    std::unordered_map<std::string, int> FIdIndex;     // lower-cased Id -> first child with it
    std::unordered_map<std::string, int> FTargetIndex; // target -> first child with it
    static inline std::atomic<std::uint64_t> FLookupSteps{0};
    TOPCState FState = opcsClosed;
    std::string FPath, FName, FType;
    TOPCTargetMode FTargetMode = otmInternal;
    std::string FText;
    bool FCheckedOut = false;
    std::unique_ptr<rtl::TMemoryStream> FData;
    std::string FContent;
};

// Resolves "../" segments. AOutside (when given) is set when the path climbs above the root.
std::string XMLExpandPath(std::string_view APath, bool* AOutside = nullptr);

class TOPCContainer {
public:
    TOPCContainer();
    virtual ~TOPCContainer();
    TOPCContainer(const TOPCContainer&) = delete;
    TOPCContainer& operator=(const TOPCContainer&) = delete;

    // Reads the package in AStream. Throws EOPCError "OPC is allready open", "No Zip. OSX.",
    // the zip layer's errors, and "Can not find file [Content_Types].xml in ZIP". Problems in
    // relationship parts and content types (bad XML, cycles, targets outside the package,
    // too many parts) become Warnings and the read goes on; what a bound leaves out is also in
    // LeftOut. The workbook's own parts are never left out: more of them than a list may hold
    // throws EOPCError.
    virtual void OpenRead(rtl::TStream& AStream, bool AUseAlternateZip = true);
    // Starts writing a package to AStream (appended at its position).
    virtual void OpenWrite(rtl::TStream& AStream, bool AUseAlternateZip = true);
    // As OpenWrite; Close writes the file atomically (temporary file renamed over it).
    void OpenWriteFile(const std::string& AFilename);
    // After writing: content types, relationship parts, the archive. Always opcsClosed after.
    virtual void Close();
    virtual void Clear();

    std::unique_ptr<rtl::TStream> ReadContentType();
    TOPCItem* ItemCreate(TOPCItem* AOwner, std::string_view AType, std::string_view ATarget,
                         std::string_view AContentType);
    TOPCItem* ItemCreateExternal(TOPCItem* AOwner, std::string_view AType,
                                 std::string_view ATarget);
    TOPCItem* ItemOpenRead(TOPCItem* AOwner, std::string_view AType);
    TOPCItem* ItemOpenRead(TOPCItem* AOwner, std::string_view AType, std::string_view AId);
    std::unique_ptr<rtl::TStream> ItemOpenStream(TOPCItem* AItem);
    void ItemWrite(TOPCItem* AItem, rtl::TStream& AStream);
    // The part's bytes go into the archive as the returned stream is written; one part is
    // written at a time, ended by ItemCloseStream.
    std::unique_ptr<rtl::TStream> ItemCreateStream(TOPCItem* AItem);
    void ItemCloseStream(TOPCItem* AItem, std::unique_ptr<rtl::TStream> AStream);
    void ItemClose(TOPCItem* AItem);
    void CollectUnchecked(TOPCItemList& AList);
    // Keeps the bytes and effective content type of unread internal parts (not worksheets);
    // a part whose bytes cannot be read is reported in Warnings.
    void SaveUnchecked(TOPCItemList& AList);

    TOPCState State() const { return FState; }
    TOPCItem* Root() const { return FRoot.get(); }
    TOPC_ContentTypes& ContentTypes() { return FContentTypes; }
    const std::vector<std::string>& Warnings() const { return FWarnings; }
    // The warnings of relationships left out by a bound (each also in Warnings).
    const std::vector<std::string>& LeftOut() const { return FLeftOut; }
    TXLSZipArchiveIntf* Zip() const { return FZIP.get(); }
    // The bounds of a package read, and of one written: a part past them is refused while it
    // is written (EZipLimit), so a package is never written that its reader would refuse.
    TZipLimits ZipLimits;

    bool AutoCheckout = false;
    std::string Xmlns;
    // Bounds of the part tree read from relationships: per relationship list, and the items
    // of parts reached more than once, each time with its own subtree, in all.
    static constexpr int64_t kMaxListItems = 1000000;
    static constexpr int64_t kMaxRepeatedItems = 100000;
    int64_t MaxListItems = kMaxListItems;
    int64_t MaxRepeatedItems = kMaxRepeatedItems;
    static constexpr int kMaxDepth = 64;

protected:
    void Warn(std::string AText);

private:
    void NewArchive(bool AUseAlternateZip);
    void ReadContentTypes();
    void ReadChilds(TOPCItem* AItem);
    struct TRel;
    const std::vector<TRel>& ParsedRels(const std::string& ARelsName);
    void WriteContentTypes();
    void WriteRels(TOPCItem* AItem);
    void CollectFrom(TOPCItem* AItem, TOPCItemList& AList);

    TOPCState FState = opcsClosed;
    std::unique_ptr<TXLSZipArchiveIntf> FZIP;
    std::unique_ptr<TOPCItem> FRoot;
    TOPC_ContentTypes FContentTypes;
    std::vector<std::string> FWarnings;
    std::vector<std::string> FLeftOut;
    std::string FPendingStreamName;
    std::unique_ptr<rtl::TAtomicFileStream> FFileOutput;
    int64_t FItemCount = 0;
    struct TRelsCache;
    std::unique_ptr<TRelsCache> FRelsCache;
};
