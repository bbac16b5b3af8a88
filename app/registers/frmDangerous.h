// The dangerous-goods register (Dangerous table of the waybill folder): named declaration
// texts, listed and, in select mode, chosen for the current waybill.
#pragma once

#include "app/registers/RegisterWindow.h"

#include <memory>

class TDM1;
namespace Ui {
class TfrmDangerous;
class TfrmPropsDangerous;
} // namespace Ui

class TfrmDangerous : public TfrmRegister {
    Q_OBJECT
public:
    TfrmDangerous(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmDangerous() override;
    // Shows the list (with "Välj" only in select mode); true when a text was chosen, the
    // Dangerous table then standing on its record.
    bool Execute(bool select);
    // Prepares what Execute shows: select mode, the list, the enabling.
    void Prepare(bool select);

    void acSelectExecute();
    void acDeleteExecute() override;

private:
    std::unique_ptr<Ui::TfrmDangerous> ui;
};

class TfrmPropsDangerous : public TfrmPropsBase {
    Q_OBJECT
public:
    TfrmPropsDangerous(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmPropsDangerous() override;

private:
    std::unique_ptr<Ui::TfrmPropsDangerous> ui;
};
