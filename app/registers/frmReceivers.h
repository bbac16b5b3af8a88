// The receivers register: the list window with its seek field and the edit window of one
// receiver (Receivers table).
#pragma once

#include "app/registers/RegisterWindow.h"

#include <memory>
#include <string>
#include <vector>

class TDM1;
namespace Ui {
class TfrmReceivers;
class TfrmPropsReceiver;
} // namespace Ui

class TfrmReceivers : public TfrmRegister {
    Q_OBJECT
public:
    TfrmReceivers(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmReceivers() override;
    // Fills the list with an empty filter and shows the window modally; true when it closes.
    bool Execute();
    // Refills the list with the receivers whose lower-cased name contains `filter` (all when
    // it is empty); the filter itself is compared as given.
    void FillTree(const std::string& filter);

    // A save clears the seek field and lists all receivers again.
    void acNewExecute() override;
    void acEditExecute() override;
    void acDeleteExecute() override;
    // "Importera": the import window; afterwards every receiver is listed again.
    void acImportExcelExecute();

private:
    void SeekChanged();
    // Clears the seek field (without filtering) and lists every receiver.
    void ShowAll();

    std::unique_ptr<Ui::TfrmReceivers> ui;
    std::string FFilter;
};

class TfrmPropsReceiver : public TfrmPropsBase {
    Q_OBJECT
public:
    TfrmPropsReceiver(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmPropsReceiver() override;
    using TfrmPropsBase::Execute;
    // A new entry filled from exactly 14 texts (see Prefill); another count shows
    // "Fel antal värden" and returns false without opening the window.
    bool Execute(const std::vector<std::string>& values);
    // Fills the window from the 14 texts: Name, Address, Zip, City, Country, DestCity, GAN,
    // notice code ("1" phone, "2" fax, else none), PhoneFax, DeliveryNotes1, DeliveryNotes2,
    // PallNr, FreightCo, payment code ("1", "2", "3", else not given). False for another count.
    bool Prefill(const std::vector<std::string>& values);

private:
    std::unique_ptr<Ui::TfrmPropsReceiver> ui;
};
