// The e-mail address book (Addresses table), which in select mode returns the chosen
// recipient, and the sent-mail log (Mail table).
#pragma once

#include "app/registers/RegisterWindow.h"

#include <QDialog>

#include <memory>
#include <string>

class TDM1;
namespace Ui {
class TfrmAddresses;
class TfrmPropsAddress;
class TfrmMail;
} // namespace Ui

// The recipient text of an address: "name <address>", or the address alone without a name.
std::string RecipientText(const std::string& name, const std::string& address);
// True for an address of the form name@domain.tld: one '@', no blanks, a dot in the domain with
// text on both sides.
bool IsMailAddress(const std::string& address);

class TfrmAddresses : public TfrmRegister {
    Q_OBJECT
public:
    TfrmAddresses(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmAddresses() override;
    // Shows the list ("Välj" only in select mode). In select mode, the recipient text of the
    // chosen address; otherwise, or when closed without choosing, an empty text.
    std::string Execute(bool select);
    // Prepares what Execute shows: select mode and the list.
    void Prepare(bool select);

    void acSelectExecute();
    void acDeleteExecute() override;

    std::string FSelectAddress;

private:
    std::unique_ptr<Ui::TfrmAddresses> ui;
};

class TfrmPropsAddress : public TfrmPropsBase {
    Q_OBJECT
public:
    TfrmPropsAddress(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmPropsAddress() override;

protected:
    // An e-mail address that is given must have the form name@domain.tld.
    bool CheckEntry() override;

private:
    std::unique_ptr<Ui::TfrmPropsAddress> ui;
};

class TfrmMail : public QDialog {
    Q_OBJECT
public:
    TfrmMail(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmMail() override;
    // Fills the log and shows the window modally; true.
    bool Execute();
    // One row per recorded mail: status, date, subject, recipient, document number.
    void Fill();
    TQvFMXListView& List() const;

private:
    std::unique_ptr<Ui::TfrmMail> ui;
    std::unique_ptr<TRegisterList> FLog; // in table order
};
