// Shared fixture of the register-window tests: an open database in a temporary data folder,
// message dialogs answered and recorded, modal windows answered from a timer.
#pragma once

#include "app/data/DM1.h"
#include "platform/gui/Dialogs.h"
#include "tests/app/AppTestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RegistersTest : public ::testing::Test {
public:
    // Answers the next modal window from the event loop: `answer` gets the window.
    static void AnswerModal(std::function<void(QDialog*)> answer);

protected:
    void SetUp() override;
    void TearDown() override;

    // Output of the sqlite3 tool on a table file of the data folder.
    std::string Sql(const std::string& file, const std::string& sql) const;
    // Sets the text of the line edit named `name` in `window`.
    static void SetText(QWidget* window, const char* name, const std::string& text);
    static std::string Text(QWidget* window, const char* name);

    apptest::TTempHome FHome; // HOME in a temporary folder
    QTemporaryDir FTmp;
    std::string FDir;
    std::unique_ptr<TDM1> FDM;
    std::vector<std::string> FMessages; // every message dialog shown, in order
    bool FConfirm = true;               // the answer to yes/no questions
    std::vector<std::string> FInputs;   // answers to input dialogs, in order (none: cancel)

private:
    // The hooks found on SetUp, put back on TearDown.
    gui::TMessageDialogHook FOldMessageHook;
    gui::TInputQueryHook FOldInputHook;
};
