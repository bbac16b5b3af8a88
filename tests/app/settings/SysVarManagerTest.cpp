// Ini-bound controls: reading and writing every kind of control through its "Section.Key".
#include "app/settings/SysVarManager.h"
#include "platform/rtl/IniFile.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Checks how controls that carry a "Section.Key" name are filled from an ini file and written
// back, and how enabling spreads along linked controls. The controls are children of a dialog, and
// the manager reaches them through that dialog. Widgets need an application object, so the tests
// that build them call this first; it makes one if none exists and leaves it in place for later
// tests. The argument count and array are static because QApplication keeps referring to them for
// its whole life.
void EnsureApp() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// The parent owns the new control, so callers never delete it.
template <class T> T* Bound(QWidget* parent, const char* field) {
    auto* c = new T(parent);
    c->Fieldname = field;
    return c;
}

} // namespace

TEST(SysVarManager, SectionAndKeyOfAFieldName) {
    // The first dot splits the name, so "A.B.C" is key "B.C" in section "A". A name without a dot
    // is all key and goes to section "X", even when it is empty.
    const struct {
        const char *Name, *Sect, *Fld;
    } cases[] = {{"Doc.SeekSender", "Doc", "SeekSender"},
                 {"Zoom", "X", "Zoom"},
                 {"A.B.C", "A", "B.C"},
                 {"", "X", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(TSysVarManager::GetSect(c.Name), c.Sect) << c.Name;
        EXPECT_EQ(TSysVarManager::GetFld(c.Name), c.Fld) << c.Name;
    }
}

TEST(SysVarManager, ReadsAndWritesEveryBoundControl) {
    EnsureApp();
    QTemporaryDir tmp;
    const std::string file = tmp.path().toStdString() + "/SysVar.ini";
    std::ofstream(file) << "[Doc]\nSeekSender=1\n[X]\nZoom=150\n[Sender]\nName=Åkeri AB\n"
                           "[A]\nB.C=2\n[Lbl]\nL=x\n";
    QDialog window;
    auto* edit = Bound<TSysVarEdit>(&window, "Sender.Name");
    auto* missing = Bound<TSysVarEdit>(&window, "Sender.Phone");
    missing->setText("designed");
    auto* check = Bound<TSysVarCheckBox>(&window, "Doc.SeekSender");
    auto* spin = Bound<TSysVarSpinEdit>(&window, "Zoom");
    // Must come before ReadIni: a Qt spin box stops at 99 by default, and the file holds 150.
    spin->setMaximum(1000);
    auto* combo = Bound<TSysVarComboBox>(&window, "A.B.C");
    // The stored value is an index, so the entries must exist before the read; 2 selects "c".
    combo->addItems({"a", "b", "c"});
    auto* none = Bound<TSysVarComboBox>(&window, "Mail.Security");
    none->addItems({"a", "b"});
    auto* label = Bound<TSysVarLabel>(&window, "Lbl.L");
    label->setText("label");
    TSysVarManager manager(&window);
    manager.IniFileName = file;
    manager.ReadIni();

    EXPECT_EQ(edit->text().toStdString(), "Åkeri AB");
    EXPECT_EQ(missing->text(), "designed"); // a missing key keeps the designed value
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(spin->value(), 150);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(label->text(), "label");

    check->setChecked(false);
    none->setCurrentIndex(-1);
    spin->setValue(75);
    manager.WriteIni();
    // A new ini object reads the file from disk, which proves that WriteIni saved it.
    rtl::TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Doc", "SeekSender", "?"), "0");
    EXPECT_EQ(ini.ReadString("Mail", "Security", "?"), "-1");
    EXPECT_EQ(ini.ReadString("X", "Zoom", "?"), "75");
    // The key was not in the file before; writing adds it with the designed text.
    EXPECT_EQ(ini.ReadString("Sender", "Phone", "?"), "designed");
    EXPECT_EQ(ini.ReadString("Lbl", "L", "?"), "x"); // a label is never written

    // Selects an entry first, so that the -1 from the file has something to clear.
    none->setCurrentIndex(1);
    manager.ReadIni(); // -1 read back selects nothing
    EXPECT_EQ(none->currentIndex(), -1);
}

TEST(SysVarManager, EnablingFollowsTheLinksAndStopsOnACycle) {
    EnsureApp();
    QDialog window;
    auto* a = new TSysVarCheckBox(&window);
    auto* b = new TSysVarLabel(&window);
    auto* c = new TSysVarEdit(&window);
    auto* plain = new QLineEdit(&window);
    a->LinkedCtrl = b;
    b->LinkedCtrl = c;
    c->LinkedCtrl = plain;
    // The walk passes a, b and c and also switches off the plain line edit at the end, which has
    // no link of its own.
    TSysVarManager::EnableLinkedCtrl(a, false);
    for (QWidget* w : std::initializer_list<QWidget*>{a, b, c, plain})
        EXPECT_FALSE(w->isEnabled());
    // This replaces the link to the plain edit. Starting at b, the walk takes c and a and then
    // meets b again, where it must end.
    c->LinkedCtrl = a; // a cycle must not hang
    TSysVarManager::EnableLinkedCtrl(b, true);
    EXPECT_TRUE(a->isEnabled() && b->isEnabled() && c->isEnabled());
    // No longer linked from c, so it stays disabled from the first walk.
    EXPECT_FALSE(plain->isEnabled());
}
