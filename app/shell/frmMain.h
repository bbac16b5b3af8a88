// The main window: menus, tool bar and actions, the template and saved-document lists of the
// current document kind, the document view, and the program's start-up and closing.
#pragma once

#include "app/documents/ZorvDoc.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <string>

class TDM1;

namespace Ui {
class TfrmMain;
}

// The name "Spara som PDF" suggests: "<kind> <number>.pdf" ("<kind>.pdf" without a number).
std::string SuggestedPdfName(const TZorvDoc& doc);
// After "Spara som PDF" and "E-post": one warning listing the characters (UTF-8, each once) that
// no installed font has and the PDF shows as "?"; nothing when there are none.
void TellReplacedCharacters(const std::string& characters);
// Before "Skriv ut", "Spara som PDF" and "E-post": a warning naming the texts that are cut
// (TZorvDoc::CutTexts) with the question whether to go on; true to go on (also when none are).
bool ConfirmCutTexts(const TZorvDoc& doc);

class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    // Creates one document object of a kind on the document view with its template file and
    // kind name ("Waybill", "CMR", "DeliveryNote"). Without a factory no documents exist and the
    // document actions have nothing to act on.
    using TDocFactory = std::function<std::unique_ptr<TZorvDoc>(TZorvDocType kind, QWidget* view,
                                                                const std::string& templateFile,
                                                                const std::string& kindName)>;

    // Runs the whole start-up: folders, settings, database, documents, last kind.
    explicit TfrmMain(TDocFactory docFactory = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Hides the current document, makes `doc` current, refills both lists, shows it and loads
    // the kind's default template. Unsaved changes of the current document are asked about
    // first (AskSaveChanges); Avbryt leaves everything as it is.
    void ShowDoc(TZorvDoc* doc);
    // "Spara ändringar i …?" when the current document holds unsaved changes: Ja saves it, Nej
    // drops them, Avbryt (or closing the box) keeps the form. True when the caller may go on.
    bool AskSaveChanges();
    void FillTemplates(TZorvDocType kind);
    void FillSaved(TZorvDocType kind);

    TZorvDoc* CurrDoc() const { return FCurrDoc; }
    const std::string& DefTemplate(TZorvDocType kind) const { return FDefTempates.at(kind); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Setup();
    void OpenDatabase();
    // Asks where the database is (the database-folder dialog); "" when the user cancels.
    std::string AskDatabasePath(bool showMessage);
    void CreateDocs();
    void EnableActions();
    void ReadIni();
    // Shrinks and moves the window into the available geometry of its screen.
    void FitToScreen();
    void WriteIni();
    void ConnectActions();
    void HandleFillTemplates(TZorvDoc* sender);
    TZorvDoc* DocOfKind(int kind) const;
    // ShowDoc without the question.
    void SwitchDoc(TZorvDoc* doc);
    // "Nytt": a new document of the current kind.
    void NewDocument();

    // "Spara som PDF": the save dialog suggests SuggestedPdfName in the folder last written
    // into (the Documents folder at first).
    void DocSavePdf();
    std::string PdfFolder() const;
    // "Skriv ut": the print window over the current document.
    void DocPrint();
    // The e-mail window over the current document's pages as PDF.
    void DocSendMail();
    void TemplatesDoubleClicked();
    void SavedDoubleClicked();
    // "Sparade": the saved-documents window; a picked document is opened in its kind.
    void OpenSavedDocs();
    void RunOptions();
    void TemplateDefaultChosen(int index);

    std::unique_ptr<Ui::TfrmMain> ui;
    std::unique_ptr<TDM1> FDM1;
    TDocFactory FDocFactory;
    std::unique_ptr<TZorvDoc> FWaybill;
    std::unique_ptr<TZorvDoc> FCMR;
    std::unique_ptr<TZorvDoc> FDeliveryNote;
    TZorvDoc* FCurrDoc = nullptr;
    // Default template name per kind (no folder, no extension); zdtUnknown unused; "" for none.
    std::array<std::string, kZorvDocTypeCount> FDefTempates;
    bool FIniWritten = false; // the settings were written (or tried) on closing
    std::string FPdfFolder;   // the folder "Spara som PDF" last wrote into ("" before the first)
};
