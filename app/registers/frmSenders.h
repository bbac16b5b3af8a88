// The senders register: the list window and the edit window of one sender (Sender table).
#pragma once

#include "app/registers/RegisterWindow.h"

#include <memory>
#include <string>

class TDM1;
namespace Ui {
class TfrmSenders;
class TfrmPropsSender;
} // namespace Ui

class TfrmSenders : public TfrmRegister {
    Q_OBJECT
public:
    TfrmSenders(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmSenders() override;
    // Shows the window modally (the list is filled on creation).
    void Execute();

    void acDeleteExecute() override;

private:
    std::unique_ptr<Ui::TfrmSenders> ui;
};

class TfrmPropsSender : public TfrmPropsBase {
    Q_OBJECT
public:
    TfrmPropsSender(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmPropsSender() override;
    using TfrmPropsBase::Execute;
    // A new entry prefilled with the sender of a document (Country stays empty).
    bool Execute(const std::string& name, const std::string& address, const std::string& zip,
                 const std::string& city, const std::string& phone, const std::string& custNo);

private:
    std::unique_ptr<Ui::TfrmPropsSender> ui;
};
