// The base of the freight-document objects (waybill, CMR note, delivery note). A document loads
// its kind's template into the document view, hooks the live fill-in controls the view creates
// for it (found by their object names), keeps three floating lists over the view and the state
// of the form being filled in. The main window drives the current document only through the
// virtual operations here.
#pragma once

#include "app/common/ZorvDocType.h"
#include "app/documents/ZorvDocView.h"
#include "graphics/controls/QvFMXListView.h"
#include "platform/rtl/FormatSettings.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFont;
class QLineEdit;
class QPushButton;
class QObject;
class QWidget;
class TQvGDIManager;
class TQvGDITextObject;
class TMyIniFile;
class TZorvDocEvents;
struct TZorvLabelData;
class TXmlNode;

namespace rtl {
class TStream;
}

namespace db {
class TTable;
}

// Which register the floating seek list shows.
enum TZorvSearchType { sltZorvSender = 0, sltZorvReceiver = 1, sltGoods = 2 };
// Which floating list the focused fill-in edit drives (sesDangerous is declared, not entered).
enum TZorvEditSeek { sesNone = 0, sesSender = 1, sesReceiver = 2, sesGoods = 3, sesDangerous = 4 };

// Page-painting handler handed to the print window: sender, page name, manager, page index.
using TZorvPrintPageEvent = std::function<void(void* sender, const std::string& pageName,
                                               TQvGDIManager* manager, int index)>;

// The looks of a fill-in edit, by the style names of the templates.
inline constexpr const char* kEditStyle = "QvZorvEditStyle";
inline constexpr const char* kEditStyleFocus = "QvZorvEditStyleFocus";
inline constexpr const char* kEditStyleReadOnly = "QvZorvEditStyleReadOnly";
// A count, weight or volume that is no number: kept as typed and marked until it is mended.
inline constexpr const char* kEditStyleInvalid = "QvZorvEditStyleInvalid";
// The dynamic property (true) of a number field that is no goods-row column (the CMR charges):
// it is read as the goods numbers are, and an ambiguous number in it is refused on leaving.
inline constexpr const char* kNumberEdit = "zvNumberEdit";

class TZorvDoc {
public:
    // `svg` is the document view (null only for stand-ins in tests), `fileName` the full path
    // of the kind's template, `resource` the kind's resource name (kept).
    TZorvDoc(std::unique_ptr<TZorvDocView> svg, std::string fileName, std::string resource);
    virtual ~TZorvDoc();
    TZorvDoc(const TZorvDoc&) = delete;
    TZorvDoc& operator=(const TZorvDoc&) = delete;

    // ---- Slots the main window and the windows of the documents call ----
    // The current document number as shown, without drawing one; the base has none.
    virtual std::string GetCurrNumber();
    // Draws the next number and returns it; the base draws none.
    virtual std::string GetNewNumber();
    virtual TZorvDocType Type_() const = 0;
    virtual void HandleGetPrintPage(void* sender, const std::string& pageName,
                                    TQvGDIManager* manager, int index);
    virtual void HandleGetPrintLabel(void* sender, const std::string& pageName,
                                     TQvGDIManager* manager, int index);
    // Names of the pages offered for printing and e-mail; the base gives one page.
    virtual std::vector<std::string> PageNames() const;
    // Address labels the document needs; the base gives none.
    virtual int LabelCount() const { return 0; }
    // Empties the form for a new document (a kind with a number series draws a number).
    virtual void NewDoc();
    // After the settings changed (the options window): a form still as a new document left it
    // (nothing typed in it) shows the sender now set; a form being filled in is left as it is.
    void SettingsChanged();
    // Saves the document (file and document-table row) and starts a new one; false, with the
    // form kept and the user told why, when nothing was saved (a field holds no valid number,
    // no field is filled in, no number).
    virtual bool Save() = 0;
    // Loads a saved document (readOnly) or a template into the form.
    virtual void LoadFromFile(const std::string& fileName, bool readOnly) = 0;
    // Makes this document the one on the view: template, controls, lists, a new document.
    virtual void Show();
    // Takes this document off the view (its controls go; the drawing stays until the next Show).
    virtual void Hide();
    virtual std::string DocNumber() const = 0;
    // The kind's name in its document files: "waybill", "cmr" or "deliveryNote".
    virtual std::string DocType() const { return {}; }
    // Kind folder name: "Zorvand", "CMR" or "Eget".
    virtual std::string DirName() const = 0;
    // Display name in the interface language.
    virtual std::string UserName() const = 0;
    // Writes the first page as a PDF file (created or overwritten atomically: a failure leaves
    // the old file whole).
    virtual void SaveToFilePDF(const std::string& fileName);
    // One PDF document per page, in page order.
    virtual std::vector<QByteArray> SaveToStreamPDF();
    // Resets the label counters before a print run.
    virtual void BeforeBrint();
    // Why labels of the layout `layoutName` cannot be printed for the form as it stands (""
    // when they can); asked before a print run starts.
    virtual std::string LabelsRefused(const std::string& layoutName) {
        (void)layoutName;
        return {};
    }
    // Number of goods rows of the form.
    virtual int DocMaxRow() const { return 0; }
    // Recomputes every total of the form; the base has none.
    virtual void SumAll() {}

    // Data folder + kind folder, each with a trailing delimiter.
    std::string Path() const;

    // ---- Print copies and PDF output (ZorvDocPrint.cpp) ----
    // Pages (copies) of the form; the base has one.
    virtual int PageCount() const { return 1; }
    // Makes page `page` (0-based) the visible variant of the drawing; the base has none.
    virtual void SelectPage(int page) { (void)page; }
    // Turns the copy of the drawing in `manager` (its placeholders still refer to the live
    // controls) into a print copy: every placeholder on the root is hidden and replaced by a
    // text, the memo's lines or a drawn check box; the editing aids are hidden.
    void MakePrint(TQvGDIManager& manager) const;
    // The fields of the shown page whose texts are too long for them even at the smallest size
    // and are cut (ending in "…") on paper and in PDF (both draw the print copy), in the
    // drawing's order, each named as the clerk knows it: a goods row by column and row ("Vikt
    // på rad 2"), another field by the form's caption above it (the line number added for a
    // field stacked under the first of its box), else by the beginning of its text.
    std::vector<std::string> CutTexts() const;
    // A one-page PDF document of page `page`, appended to `stream`.
    void SaveToStreamPDF(rtl::TStream& stream, int page);
    // One PDF document holding the print copies of `pages` (0-based, in the order given), the
    // whole run `copies` times. The document's page, read-only state and drawing are as they
    // were afterwards, also when painting fails (the error passes on). Pages out of range are
    // refused with rtl::Exception before anything is painted.
    std::string PdfOfPages(const std::vector<int>& pages, int copies = 1);
    // The characters no installed font has that the last PDF output showed as "?" (each once,
    // in the order met, UTF-8); "" when every character showed.
    const std::string& PdfReplacedCharacters() const { return FPdfReplaced; }
    // PdfOfPages written atomically into `fileName`.
    void SavePagesToFilePDF(const std::string& fileName, const std::vector<int>& pages,
                            int copies = 1);

    // ---- Fill-in controls, found by object name among the view's controls ----
    // The first live control named exactly `name`; null when none.
    QWidget* FindControl(const std::string& name) const;
    // An edit's text; "1"/"0" for a checked/unchecked check box; "" otherwise.
    std::string FindControlDef(const std::string& name) const;
    void FindAndSetEdit(const std::string& name, const std::string& text) const;
    void FindAndSetCheckBox(const std::string& name, bool checked) const;
    // The goods row of the focused edit from its name (edC1R5 gives 5, edC1R12 gives 12); -1
    // when the name holds no row number there.
    int DocCurrRow() const;
    // A goods-row edit ("edC<col>R<row>"): the goods font, and the number columns 2, 6 and 7
    // aligned right with their column in the "tag" property.
    void SetUpGoodsEdit(QLineEdit* edit, const std::string& name) const;
    // `font` with the goods font's size and weight.
    QFont GoodsFont(QFont font) const;
    // Gives a goods-row edit the goods font unless it has it already (a new font lays the edit
    // out again).
    void SetGoodsFont(QWidget* edit) const;
    // The goods-row number in `line` (column `tag`: 2 count, 6 weight, 7 volume) shown as every
    // goods number is shown, typed or picked: with the settings' decimals, which is also what
    // is printed and saved. False, the text untouched, for a text that is no number of its
    // column (empty, negative, a fractional count, more than 15 digits).
    bool ShowGoodsNumber(QLineEdit* line, int tag) const;
    // Marks `line` invalid and, once the change of focus is over, shows `message` and gives the
    // field the focus again with its text selected: the text stays as typed.
    static void RefuseTyped(QLineEdit* line, const std::string& message);
    // ShowGoodsNumber for the number columns of goods row `row` after a pick from the register.
    void ShowGoodsNumbers(int row) const;
    // The sum of the positive whole numbers in the parcel-count edits: one label per parcel.
    int SumOfCounts(const std::vector<QLineEdit*>& counts) const;
    // Fills the seven columns of goods row `row` from the goods entry `itemId`; nothing when the
    // register has no such entry.
    void FillGoodsRow(int row, int itemId) const;
    // One goods row of a pick from the goods list; the seven columns unless the kind fills fewer.
    virtual void AddGoodsRow(int row, int itemId) { FillGoodsRow(row, itemId); }
    // Fills goods rows from the goods list's focused entry, from `row` on: one row for a goods
    // entry, one per member for a group, each through `addRow(row, goods id)`; then focuses the
    // edit `firstColumn` + the next row, or hides the list when the rows ran out. True when
    // rows were filled.
    bool PickGoods(const std::string& firstColumn, int row,
                   const std::function<void(int row, int itemId)>& addRow);
    // Places the logo "imgLogo" from the [Logotype] section of the ini file (centimetres at
    // 96 units per inch); hides it when no logo file is set or the file is missing.
    void CheckLogo(const std::string& iniFileName);

    // ---- Label counters (ZorvLabels.cpp) ----
    // The parcels of goods row `row`: its count edit as a whole number, 0 when it is none.
    int RowParcels(int row) const;
    // The weight of goods row `row` in the user's number format; 0 when it is no number.
    double RowWeight(int row) const;
    // Moves the label counters onto the goods row of the next parcel, past rows without
    // parcels, so that every parcel gets one label; that row's parcel count, or 0 when no
    // parcel is left.
    int SeekLabelRow();
    // Counts the labelled parcel: on to the row's next parcel or the next row's first.
    void LabelDone(int parcels);
    // The next parcel's label data (ZorvLabels.cpp): its parcel texts, its row's weight against
    // `totalWeight`, the postcode of the control `postcodeControl`; Parcels is 0 when every
    // parcel has its label. The parcel id is the kind's.
    TZorvLabelData NextLabel(const std::string& postcodeControl, double totalWeight);
    // Today's date as a label shows it (the user's short date).
    std::string LabelDate() const;

    // ---- Seek lists (field editing) ----
    // Fills FSeekList from a register (read afresh) and places it under `edit`.
    void SetEditSearch(TZorvSearchType searchType, QWidget* edit, db::TTable& dataSet,
                       const std::vector<std::string>& fields, const std::string& idField);
    // Filters `list` by `text`: column 0 alone, or "name/city" against the two columns; case
    // folded. Returns the number of visible rows.
    static int DoFilter(TQvFMXCustomListView* list, const std::string& text,
                        const std::vector<int>& columns);
    // Shows every row of the goods list when goods seeking is on (refilled first when the goods
    // register was marked changed), else hides it. Layout B is the delivery note's.
    void ShowGoods(bool layoutB);
    void FillGoods(bool layoutB);
    // Opens the name seek list of `edit` over `table` (Name and City, the Id as row tag) with
    // every row shown; visible when `enabled` and the register has rows, and then FEditSeek
    // becomes `seek`.
    void OpenSeekList(TZorvSearchType searchType, QWidget* edit, db::TTable& table, bool enabled,
                      TZorvEditSeek seek);
    // A pick from the sender or receiver seek list: the record of its focused row, positioned
    // in the list's table, is handed to `fill` with the list's target; then the list hides.
    // Nothing is filled when no row is focused, no database is open or the record is gone.
    void PickAddress(const std::function<void(TZorvSearchType target, db::TTable& record)>& fill);
    // Opens the goods list under the goods-row edit `edit`, at drawing x `x`: the row becomes
    // FCurrGoods (0 when the name holds none), the register button and the row marker
    // "rectGoods" move beside the row.
    void OpenGoodsList(QWidget* edit, double x, bool layoutB);
    // Widths of the goods list's seven columns (0 hides one) and the margins of its columns.
    void SetGoodsColumns(const std::array<float, 7>& widths);
    void FillDangerous();

    // ---- Handlers of the live controls' events ----
    virtual void HandleSVGAddControl(QObject* sender) = 0;
    // Changes the font a new text control is about to get from its placeholder: the goods
    // edits get the goods font.
    virtual void ControlFont(QWidget* control, QFont& font) const;
    // Makes `sender` the current edit in the focus style; an empty goods-search edit opens the
    // goods list under it.
    virtual void HandleEditEnter(QWidget* sender);
    virtual void HandleEditExit(QWidget* sender);
    virtual void HandleEditTyping(QWidget* sender);
    // Key handling of a seek edit; true when the key was consumed (Enter picking a row).
    virtual bool HandleEditKeyDown(QWidget* sender, int key, const QString& text,
                                   Qt::KeyboardModifiers shift);
    virtual void HandleSeekListDblClick() = 0;
    // Fills goods rows from the goods list's focused entry while a goods-search edit has the
    // focus (each row through AddGoodsRow), then recomputes the totals.
    virtual void HandleGoodsListDblClick();
    virtual void HandleDangerousListDblClick() = 0;
    virtual void HandleSaveSenderClick();
    virtual void HandleSaveReceiverClick();
    virtual void HandleSaveGoodsClick();
    virtual void HandleSaveDangerousClick();
    virtual void HandleSaveTemplateClick();
    virtual void HandleEditDocClick();

    // ---- Goods rows and totals ----
    // Collects the edits "edC<col>R1" … "edC<col>R<count>" (null where missing) and hooks their
    // typing event to `onTyping`.
    void SetCalc(std::vector<QLineEdit*>& edits, int col, int count,
                 std::function<void()> onTyping);
    // Sums the values (× the multipliers when given and FMultWeightVolume is on) into the text
    // object `target` with `decimals` decimals in the user's number format.
    void SumRows(const std::vector<QLineEdit*>& values, const std::vector<QLineEdit*>* multipliers,
                 TQvGDITextObject* target, int decimals);

    // ---- Document and template files (ZorvDocFile.cpp) ----
    // Writes the form as a version-5.00 file, atomically; a template (asDocument false) leaves
    // out "edZorvNr". A write failure throws and leaves the previous file whole; so does a
    // count, weight or volume that is no valid number (nothing is written then).
    void SaveToFile(const std::string& fileName, bool asDocument);
    // The first count, weight or volume field that holds no valid number (a count no whole
    // number), named for the user with its row and text, and marked; "" when there is none.
    std::string InvalidField() const;
    // InvalidField told to the user as the reason nothing is saved; true when there is none.
    bool CheckFieldsForSaving() const;
    // The texts of the stored controls as one text (empty values left out), to compare forms.
    std::string FormState(bool withNumber = true) const;
    // The form as it stands is the one saved, opened or started: nothing to lose.
    void MarkUnchanged() { FCleanState = FormState(); }
    // The form holds changes that are saved nowhere (a read-only or blank form holds none).
    bool Modified() const { return !FReadOnly && FormState() != FCleanState && !IsBlank(); }
    // No field holds more than a new document of the kind gets by itself (its number aside).
    bool IsBlank() const { return FormState(false) == FBlankState; }
    // Saves the document as "<number>.xml" in its folder, records it in `table` when that is
    // open (a document saved again keeps its row; Name is the two receiver fields joined by
    // "/"), then starts a new document. A failed save throws before any row is written and
    // keeps the form.
    // `savedFile` ("" for "<number>.xml") names the file of a reopened document saved again.
    // Refused (false, nothing written, the user told why) while a number field is invalid or
    // the form is blank.
    bool SaveAsDocument(db::TTable* table, const std::string& number, const char* nameField1,
                        const char* nameField2, const std::string& savedFile = {});
    // The steps of loading that every kind shares: empties the form and replays the file into
    // it; `orgNumber`, when given, receives the organisation number stored with a document.
    // False, with the form unchanged, when the file does not exist or is no valid document
    // file (told as "Ogiltig fil": no known version, no page, damaged or cut short).
    bool LoadFormFile(const std::string& fileName, std::string* orgNumber = nullptr);
    // Asks for a new template name in the kind's folder (templates window), writes the template
    // and raises OnTemplateListChanged.
    void SaveTemplate();
    // Dangerous-goods mode; only the waybill has one.
    virtual void SetDangerous(bool) {}
    // Read-only or editable form (ZorvDocReadOnly.cpp): read-only edits, memos and check boxes
    // take no input or focus and wear the read-only style; the highlight frames and register
    // buttons are hidden and "btnEditDoc" is shown. Editable undoes it.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return FReadOnly; }

    // Raised, with the document as sender, after the document saved a template.
    std::function<void(TZorvDoc* sender)> OnTemplateListChanged;
    // Asks for the file a template is saved as, in `folder` (the document kind's folder), over
    // `parent`: the templates window, which the main window gives here. "" saves nothing, and
    // so does a document without this event.
    std::function<std::string(QWidget* parent, const std::string& folder)> OnChooseTemplateFile;

    // The user's number format for what is typed and shown (tests set another locale's).
    rtl::TFormatSettings FFormat = rtl::TFormatSettings::User();

    TZorvEditSeek EditSeek() const { return FEditSeek; }
    TQvFMXListView* SeekList() const { return FSeekList; }
    TQvFMXListView* GoodsList() const { return FGoodsList; }
    TQvFMXListView* DangList() const { return FDangList; }
    TZorvDocView* SVG() const { return FSVG.get(); }

protected:
    // The drawing shown by the view; null without a view.
    TQvGDIManager* Drawing() const;
    // The widget whose children are the live controls.
    QWidget* ControlParent() const;
    // Loads the template into the view; removes the live controls from the view.
    virtual void LoadDoc();
    virtual void UnloadDoc();
    // Fill the controls from the page element of a version-5.00 or version-3.00 file.
    // Texts are set whole; a number is shown with its column's decimals unless that would
    // change the saved value, which is then shown in full.
    void DoLoadVersion5(const TXmlNode& page);
    // A saved number (point decimal) as the edit of column `col` shows it; a text that is no
    // number stays as saved.
    std::string SavedNumberText(const std::string& saved, int col) const;
    // Every stored control of the form in order with its file type ("edit", "numedit", "memo",
    // "check"), its number column (2, 6 or 7; 0 for the others) and its text; hidden controls,
    // empty edits, unchecked boxes and, for a template, "edZorvNr" are left out.
    using TStoredFieldFn =
        std::function<void(QWidget* control, const char* type, int col, const std::string& text)>;
    void ForEachStored(bool asDocument, const TStoredFieldFn& fn) const;
    // The organisation number stored with a saved document; the base stores none.
    virtual std::string DocOrgNumber() const { return {}; }
    // Fills the sender of a new document from the settings; the base has none.
    virtual void FillSender() {}
    // Ends NewDoc of every kind: the new form is the blank form and holds nothing to lose.
    void NewDocDone() {
        FBlankState = FormState(false);
        MarkUnchanged();
    }
    void DoLoadVersion3(const TXmlNode& page);
    // Kind-specific set-up after the live controls exist.
    virtual void AfterLoadDoc() {}
    // A settings file of the data folder, read only when it could be read at start (an empty
    // file of defaults otherwise).
    static TMyIniFile DataIni(const char* file);
    static bool StartsWith(const std::string& s, const char* prefix) {
        return s.rfind(prefix, 0) == 0;
    }
    // The goods font ([Items] Fontsize, FontBold) from the kind's settings file `file`.
    void ReadGoodsFont(const char* file);
    // The fill-in edit among the controls the view adds, once the buttons are hooked; null for
    // any other control.
    QLineEdit* AddedEdit(QObject* control);
    // Gives a fill-in edit its style and events (`nameSeek` and the goods-search column drive a
    // floating list), the goods prompt on the goods-search column, and a goods-row edit its font
    // and alignment.
    void HookFillInEdit(QLineEdit* edit, bool nameSeek);
    // The goods-search column's edit name prefix, the goods list's x in the drawing and its
    // layout (B is the delivery note's); set by each kind.
    const char* FGoodsSearch = "edC1R";
    double FGoodsListX = 0;
    bool FGoodsLayoutB = false;
    // Empties the form: texts, memos and check boxes, the totals, the lists (no number drawn).
    virtual void ClearDoc();
    // Hooks a live control's focus, typing and key events; `seek` for the edits that drive a
    // floating list (typing and key-down too).
    void HookEdit(QWidget* edit, bool seek);
    // Hooks the six buttons of the templates by name; false for another control.
    bool HookButton(QWidget* control);
    // Gives a drawing's button the font size of its placeholder `name`.
    void SetButtonFont(QPushButton* button, const std::string& name) const;
    // Gives a fill-in edit one of the style names above.
    static void SetEditStyle(QWidget* edit, const char* style);
    // Decimals of weights and volumes and the weight-volume switch from SysVar.ini [Doc].
    void ReadDocOptions();
    // A number typed in the user's format, or with a point as decimal separator.
    bool ReadNumber(const std::string& text, double& value) const;
    // More significant digits than the 15 a document keeps (counted from the first digit that
    // is not 0 to the last one, before any exponent).
    static bool TooManyDigits(std::string_view text);
    // The number in fixed notation with `decimals` places in the user's format, rounded as typed
    // with halves away from zero.
    std::string FormatNumber(double value, int decimals) const;
    // The first visible floating list, or null.
    TQvFMXCustomListView* VisibleList() const;
    void HideLists();
    void CallPick(TQvFMXCustomListView* list);

    std::unique_ptr<TZorvDocView> FSVG;
    std::string FFilename;
    std::string FResource;
    bool FDangerous = false;
    QPointer<QWidget> FCurrEdit;
    QPointer<TQvFMXListView> FSeekList;
    QPointer<TQvFMXListView> FGoodsList;
    QPointer<TQvFMXListView> FDangList;
    QPointer<QWidget> FBtnSaveGoods;
    int FCurrGoods = 0;
    TZorvSearchType FSeekListTarget = sltZorvSender;
    bool FReadOnly = false;
    int FCurrLabelRow = 1;
    int FCurrLabelPackage = 0;
    int FLabelPackage = 0;
    int FDecimalsWeight = 0;
    int FDecimalsVolume = 0;
    int FDecimalsSumWeight = 0;
    int FDecimalsSumVolume = 0;
    bool FMultWeightVolume = false;
    TZorvEditSeek FEditSeek = sesNone;
    bool FSeekSender = true;
    bool FSeekReceiver = true;
    bool FSeekGoods = true;
    float FFontSize = 11.0f;
    bool FFontBold = true;
    std::string FPdfReplaced; // PdfReplacedCharacters
    std::string FCleanState;  // FormState when the form was last started, opened or saved
    std::string FBlankState;  // FormState(false) of a new document of the kind

private:
    friend class TZorvDocEvents;
    void CreateLists();
    std::unique_ptr<TZorvDocEvents> FEvents; // event filter and connection context
};

// Goods-row edit names: "edC" + column 1..7 + "R" + row. True for such a name, with its column
// and row; both -1 otherwise.
bool NameIsRow(const std::string& name, int& col, int& row);
// "" for exactly "0", else the text (zero counts and weights from the register show empty).
std::string SkipZeroText(const std::string& text);
