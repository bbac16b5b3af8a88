// The main window with the program's own documents, offscreen: the options flow (open, change,
// OK, the values in the settings files and the data folder's tables) and a walk over every
// enabled menu entry, each of which must open a window, ask something or change the document.
#include "app/documents/ZorvDocFactory.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "app/settings/SysVarManager.h"
#include "app/settings/frmOptions.h"
#include "app/shell/frmMain.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/services/QvGDIServices.h"
#include "platform/gui/Actions.h"
#include "platform/gui/FileDialogs.h"
#include "tests/app/AppTestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>

namespace fs = std::filesystem;

namespace {

// A first start in a temporary home with the program's documents; messages answered with OK
// (or Yes) and recorded.
struct TMainWindow {
    apptest::TTempHome Home;
    apptest::TMessageLog Log{std::vector<gui::TMsgDlgBtn>{gui::TMsgDlgBtn::mbYes}};
    std::unique_ptr<TfrmMain> Window;

    TMainWindow() {
        QvGDIRegisterServices();
        Window = std::make_unique<TfrmMain>(CreateZorvDoc);
        Window->show();
    }
    QAction* Action(const char* name) const { return Window->findChild<QAction*>(name); }
    QLineEdit* Edit(const char* name) const { return Window->findChild<QLineEdit*>(name); }
};

// Runs `action` while a timer answers every modal window that opens with `answer` (the
// default closes it with Cancel); returns the class names of the windows met.
std::vector<std::string> RunAction(QAction* action,
                                   const std::function<void(QDialog*)>& answer = {}) {
    std::vector<std::string> opened;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("asking").toBool()) return; // not ready for a choice
        opened.push_back(modal->metaObject()->className());
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog && answer && opened.size() == 1) answer(dialog);
        if (modal->isVisible()) dialog ? dialog->reject() : void(modal->close());
    });
    timer.start();
    gui::ExecuteAction(action);
    timer.stop();
    return opened;
}

template <class T> T* BoundCtrl(QWidget* w, const std::string& field) {
    for (T* c : w->findChildren<T*>())
        if (c->Fieldname == field) return c;
    ADD_FAILURE() << "no control for " << field;
    return nullptr;
}

TEST(MainOptions, OkStoresTheSettingsAndKeepsTheFormBeingFilled) {
    TMainWindow m;
    ASSERT_NE(m.Window->CurrDoc(), nullptr);
    ASSERT_NE(m.Edit("edMotAdr1"), nullptr);
    m.Edit("edMotAdr1")->setText("Berg AB");
    long long current = 0;
    const std::vector<std::string> opened = RunAction(m.Action("acFileOptions"), [&](QDialog* d) {
        auto* w = qobject_cast<TfrmOptions*>(d);
        ASSERT_NE(w, nullptr);
        BoundCtrl<TSysVarEdit>(w, "Sender.Name")->setText("Avsändare AB");
        BoundCtrl<TSysVarEdit>(w, "Mail.SenderName")->setText("Eva Berg");
        w->edOrgNumber->setText("5566778899");
        current = w->edCurrNumber->text().toLongLong() + 5;
        w->edCurrNumber->setText(QString::number(current));
        w->Kinds[TfrmOptions::kZorvand].spZoom->setValue(150);
        w->Kinds[TfrmOptions::kCMR].spFontsize->setValue(9);
        w->spUserDocNumber->setValue(4321);
        w->cbOneLabelPerRow->setChecked(true);
        w->btnOk->click();
    });
    EXPECT_EQ(opened, std::vector<std::string>{"TfrmOptions"});
    EXPECT_EQ(m.Edit("edMotAdr1")->text(), "Berg AB"); // the form was not emptied
    EXPECT_EQ(SYSVAR_Mail_SenderName, "Eva Berg");     // the settings were read again

    const TMyIniFile sysVar(ProgDataPath + SysVarIni::File),
        zorvand(ProgDataPath + ZorvandIni::File), cmr(ProgDataPath + CMRIni::File),
        userDoc(ProgDataPath + UserDocIni::File), labels(ProgDataPath + LabelsIni::File);
    EXPECT_EQ(sysVar.Read(SysVarIni::SenderName), "Avsändare AB");
    EXPECT_EQ(zorvand.Read(ZorvandIni::OrgNumber), "5566778899");
    EXPECT_EQ(zorvand.Read(ZorvandIni::Zoom), 150);
    EXPECT_EQ(zorvand.Read(ZorvandIni::SeriesCurrent), current);
    EXPECT_EQ(cmr.Read(IniItems::Fontsize), 9);
    EXPECT_EQ(userDoc.Read(UserDocIni::NumberCurrent), 4321);
    EXPECT_TRUE(labels.Read(LabelsIni::OneLabelPerRow));

    // Cancel changes nothing.
    const std::string before = apptest::ReadText(ProgDataPath + ZorvandIni::File);
    RunAction(m.Action("acFileOptions"), [](QDialog* d) {
        qobject_cast<TfrmOptions*>(d)->edOrgNumber->setText("1111111111");
        d->reject();
    });
    EXPECT_EQ(apptest::ReadText(ProgDataPath + ZorvandIni::File), before);
}

// The first start's settings: the waybill open untouched shows the sender set in the options
// at once, keeps its number and has nothing to save; a form being filled in keeps its sender.
TEST(MainOptions, ANewFormShowsTheSenderJustSet) {
    TMainWindow m;
    ASSERT_NE(m.Edit("edAvsAdr1"), nullptr);
    EXPECT_EQ(m.Edit("edAvsAdr1")->text(), "");
    const std::string number = m.Window->CurrDoc()->DocNumber();
    auto setSender = [&](const char* name) {
        RunAction(m.Action("acFileOptions"), [&](QDialog* d) {
            auto* w = qobject_cast<TfrmOptions*>(d);
            BoundCtrl<TSysVarEdit>(w, "Sender.Name")->setText(name);
            BoundCtrl<TSysVarEdit>(w, "Sender.City")->setText("Örebro");
            w->btnOk->click();
        });
    };
    setSender("Norrviks Trävaror AB");
    EXPECT_EQ(m.Edit("edAvsAdr1")->text(), "Norrviks Trävaror AB");
    EXPECT_EQ(m.Edit("edAvsOrt")->text(), "Örebro");
    EXPECT_EQ(m.Window->CurrDoc()->DocNumber(), number);
    EXPECT_FALSE(m.Window->CurrDoc()->Modified());
    m.Edit("edMotAdr1")->setText("Berg AB");
    setSender("Annan AB");
    EXPECT_EQ(m.Edit("edAvsAdr1")->text(), "Norrviks Trävaror AB");
}

TEST(MainOptions, OkWithoutADocumentStoresAndGoesOn) {
    apptest::TTempHome home;
    apptest::TMessageLog log;
    TfrmMain w; // no document objects
    ASSERT_EQ(w.CurrDoc(), nullptr);
    EXPECT_EQ(RunAction(w.findChild<QAction*>("acFileOptions"),
                        [](QDialog* d) {
                            qobject_cast<TfrmOptions*>(d)->edOrgNumber->setText("5566778899");
                            qobject_cast<TfrmOptions*>(d)->btnOk->click();
                        }),
              std::vector<std::string>{"TfrmOptions"});
    EXPECT_EQ(TMyIniFile(ProgDataPath + ZorvandIni::File).Read(ZorvandIni::OrgNumber),
              "5566778899");
    EXPECT_TRUE(log.Messages.empty()) << log.Messages.front();
}

TEST(MainOptions, ANewDataFolderIsRememberedAndItsTablesOpened) {
    TMainWindow m;
    const std::string old = ProgDataPath;
    const std::string other = m.Home.Path() + "Annan/";
    fs::create_directories(other);
    RunAction(m.Action("acFileOptions"), [&](QDialog* d) {
        auto* w = qobject_cast<TfrmOptions*>(d);
        w->cbPathDb->setChecked(true);
        w->edPathDb->setText(QString::fromStdString(other));
        w->btnCreateDb->click(); // asks, creates the tables there
        w->btnOk->click();
    });
    EXPECT_EQ(ProgDataPath, other);
    EXPECT_TRUE(fs::exists(other + "Receivers.dat"));
    EXPECT_EQ(TMyIniFile(ProgSysVarPath + ZorvLocalIni::File).Read(ZorvLocalIni::DatabasePath),
              other);
    EXPECT_TRUE(m.Action("acFileReceivers")->isEnabled());
    // The registers now work on the new folder's tables.
    EXPECT_EQ(RunAction(m.Action("acFileReceivers")), std::vector<std::string>{"TfrmReceivers"});
    EXPECT_NE(old, other);
}

// Everything that tells an action had an effect without a window: the document, its number,
// its fields and both lists.
std::string State(const TfrmMain& w) {
    std::string s = std::to_string(reinterpret_cast<std::uintptr_t>(w.CurrDoc()));
    if (w.CurrDoc()) s += "|" + w.CurrDoc()->DocNumber();
    for (const char* list : {"lvSaved", "lvTemplates"})
        s += "|" + std::to_string(w.findChild<TQvFMXListView*>(list)->Rows().Count());
    for (const QLineEdit* e : w.findChild<QWidget*>("SVGImage")->findChildren<QLineEdit*>())
        s += "|" + e->text().toStdString();
    return s;
}

void CollectActions(const QList<QAction*>& actions, std::vector<QAction*>& out) {
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible()) continue;
        if (a->menu())
            CollectActions(a->menu()->actions(), out);
        else
            out.push_back(a);
    }
}

TEST(MainMenus, EveryEnabledEntryOpensAWindowAsksOrChangesTheDocument) {
    TMainWindow m;
    std::vector<std::string> files;
    const gui::TFileDialogHook oldHook =
        gui::SetFileDialogHook([&](const gui::TFileDialogRequest& r) {
            files.push_back(r.Caption);
            return std::string(); // the user cancels the chooser
        });
    std::vector<QAction*> actions;
    CollectActions(m.Window->findChild<QMenuBar*>("MainMenu")->actions(), actions);
    ASSERT_GE(actions.size(), 12u);
    QAction* close = m.Action("acFileClose");
    std::stable_partition(actions.begin(), actions.end(), [&](QAction* a) { return a != close; });
    // The entries that open a window of their own (closed again with Cancel by the timer).
    const std::map<std::string, std::string> windows = {
        {"acFileAddresses", "TfrmAddresses"}, {"acFileReceivers", "TfrmReceivers"},
        {"acFileGoods", "TfrmItems"},         {"acFileSenders", "TfrmSenders"},
        {"acFileLabelSheets", "TfrmLabels"},  {"acFileOptions", "TfrmOptions"},
        {"acFileUpgrade", "TfrmMaintenance"}, {"acDocSaved", "TfrmSavedDocs"},
        {"acDocPrint", "TfrmPrintDoc"},       {"acDocSendMail", "TfrmSendEMail"},
        {"acHelpAbout", "TfrmAbout"}};
    int walked = 0;
    for (QAction* a : actions) {
        if (!a->isEnabled()) continue;
        const std::string name = a->objectName().toStdString();
        ++walked;
        if (QLineEdit* e = m.Edit("edMotAdr1")) e->setText("Berg AB"); // a form being filled
        const std::string before = State(*m.Window);
        const std::size_t messages = m.Log.Messages.size(), chosen = files.size();
        const std::vector<std::string> opened = RunAction(a);
        const bool effect = !opened.empty() || m.Log.Messages.size() > messages ||
                            files.size() > chosen || State(*m.Window) != before ||
                            !m.Window->isVisible();
        EXPECT_TRUE(effect) << name << " did nothing";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << name;
        if (const auto it = windows.find(name); it != windows.end()) {
            EXPECT_EQ(opened, std::vector<std::string>{it->second}) << name;
        }
    }
    EXPECT_GE(walked, 12);
    EXPECT_FALSE(m.Window->isVisible()); // "Avsluta" came last and closed the window
    gui::SetFileDialogHook(oldHook);
}

} // namespace
