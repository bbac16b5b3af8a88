// The factory through which the workbook model makes the objects that the public workbook
// interface replaces by subclasses of its own (defined names with formula handling, the area
// operations of merged cells, hyperlinks, validations and conditional formats, the relative
// cell cursor), and the three seams through which later layers plug into every worksheet: its
// cell store, the sheet drawing and the pivot-table collection.
#pragma once

#include "spreadsheet/model/Xc12Common5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <memory>
#include <string>

namespace xls {

// The kinds of object the factory makes (the values are stable: 0 to 13).
enum TXLSClassFactoryType : std::uint8_t {
    xcftNames,
    xcftNamesMember,
    xcftMergedCells,
    xcftMergedCellsMember,
    xcftHyperlinks,
    xcftHyperlinksMember,
    xcftDataValidations,
    xcftDataValidationsMember,
    xcftConditionalFormat,
    xcftConditionalFormats,
    xcftAutofilter,
    xcftAutofilterColumn,
    xcftDrawing,
    xcftVirtualCells
};
constexpr int XLS_CLASS_FACTORY_KINDS = xcftVirtualCells + 1;

// A worksheet's drawing document (kind xcftDrawing). The drawing layer derives its document
// from this; the sheet only empties the drawing's root when it is cleared.
class TXc12SheetDrawing : public TXc12Data {
public:
    // Empties the drawing's root element (xdr:wsDr).
    virtual void ClearWsDr() {}
};

// A worksheet's collection of pivot-table definitions. The pivot layer derives its collection
// from this; the model creates it with the sheet, clears it with the sheet and asks it which
// table uses a pivot cache. The base holds no tables.
class TXc12PivotTables {
public:
    virtual ~TXc12PivotTables() = default;
    virtual void Clear() {}
    // The first pivot-table definition that uses the cache definition, nullptr when none. Both
    // are objects of the pivot layer, opaque to the model.
    virtual void* FindByCache(const void* ACacheDefinition) const {
        (void)ACacheDefinition;
        return nullptr;
    }
};

class TXLSCellMMU;
class TXc12DataSST;
class TXc12DataStyleSheet;

// A worksheet's cell store. The cell layer (spreadsheet/cells) derives its store from this,
// which keeps its formats and strings in this model: the model owns each sheet's store through
// this base, clears it with the sheet and reads the used area from it, and never sees the cells.
class TXc12CellStore {
public:
    virtual ~TXc12CellStore() = default;
    virtual void Clear() = 0;
    // The used area.
    virtual const TXLSCellArea& Dimension() const = 0;
    virtual void SetDimension(const TXLSCellArea& AArea) = 0;
    // The store as the layers above the model use it.
    virtual TXLSCellMMU& Cells() = 0;
};

class TXLSClassFactory {
public:
    TXLSClassFactory() = default;
    TXLSClassFactory(const TXLSClassFactory&) = delete;
    TXLSClassFactory& operator=(const TXLSClassFactory&) = delete;
    virtual ~TXLSClassFactory() = default;

    // A new object of the kind, owned by the caller; nullptr for a kind the factory does not
    // make. AOwner is the list that asks (hyperlink members), the worksheet (autofilter) or
    // nullptr.
    virtual std::unique_ptr<TXc12Data> CreateAClass(TXLSClassFactoryType AClassType,
                                                    TXc12Data* AOwner) = 0;
    // A worksheet's pivot-table collection; the base collection holds none.
    virtual std::unique_ptr<TXc12PivotTables> CreatePivotTables() {
        return std::make_unique<TXc12PivotTables>();
    }
    // The cell store of the worksheet of index ASheetIndex, keeping its strings in ASST and its
    // formats in AStyles (neither owned); the base makes none, and a worksheet then raises
    // "Class factory made no cell store".
    virtual std::unique_ptr<TXc12CellStore> CreateCellStore(int32_t ASheetIndex, TXc12DataSST* ASST,
                                                            TXc12DataStyleSheet* AStyles) {
        (void)ASheetIndex, (void)ASST, (void)AStyles;
        return nullptr;
    }
};

// "Class factory made no <kind>" / "... made the wrong class for <kind>".
[[noreturn]] void RaiseClassFactoryError(TXLSClassFactoryType AClassType, bool AWrongClass);
std::string ClassFactoryTypeName(TXLSClassFactoryType AClassType);

// The object of a kind as the model class the caller relies on. Raises EXLSError when the
// factory makes nothing or an object of another class (the object is then freed).
template <class T>
std::unique_ptr<T> CreateAClassAs(TXLSClassFactory& AFactory, TXLSClassFactoryType AClassType,
                                  TXc12Data* AOwner = nullptr) {
    std::unique_ptr<TXc12Data> obj = AFactory.CreateAClass(AClassType, AOwner);
    if (!obj) RaiseClassFactoryError(AClassType, false);
    T* typed = dynamic_cast<T*>(obj.get());
    if (!typed) RaiseClassFactoryError(AClassType, true);
    obj.release();
    return std::unique_ptr<T>(typed);
}

} // namespace xls
