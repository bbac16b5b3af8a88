// Controls bound to a setting ("Section.Key") and the manager that reads them from an ini file
// when a window opens and writes them back when it closes with OK.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QSpinBox>
#include <QString>

#include <functional>
#include <string>

// What the five bound control classes add to their Qt control: the setting they edit and a
// control enabled and disabled together with them.
class TSysVarLink {
public:
    virtual ~TSysVarLink() = default;
    // "Section.Key" (see TSysVarManager::GetSect / GetFld).
    std::string Fieldname;
    // Enabled and disabled together with this control (not owned; may be null).
    QWidget* LinkedCtrl = nullptr;
};

// The Fieldname property as Designer sets it in a window's layout.
#define ZV_SYSVAR_PROPERTIES                                                                       \
    Q_PROPERTY(QString Fieldname READ GetFieldname WRITE SetFieldname)                             \
public:                                                                                            \
    QString GetFieldname() const {                                                                 \
        return QString::fromStdString(Fieldname);                                                  \
    }                                                                                              \
    void SetFieldname(const QString& v) {                                                          \
        Fieldname = v.toStdString();                                                               \
    }                                                                                              \
                                                                                                   \
private:

// Edits its text.
class TSysVarEdit : public QLineEdit, public TSysVarLink {
    Q_OBJECT
    ZV_SYSVAR_PROPERTIES
public:
    using QLineEdit::QLineEdit;
};

// Edits its check mark.
class TSysVarCheckBox : public QCheckBox, public TSysVarLink {
    Q_OBJECT
    ZV_SYSVAR_PROPERTIES
public:
    using QCheckBox::QCheckBox;
};

// Edits its value as an integer.
class TSysVarSpinEdit : public QSpinBox, public TSysVarLink {
    Q_OBJECT
    ZV_SYSVAR_PROPERTIES
public:
    using QSpinBox::QSpinBox;
};

// Edits the index of its selected item (-1 when none).
class TSysVarComboBox : public QComboBox, public TSysVarLink {
    Q_OBJECT
    ZV_SYSVAR_PROPERTIES
public:
    using QComboBox::QComboBox;
};

// Edits nothing; takes part only in linking.
class TSysVarLabel : public QLabel, public TSysVarLink {
    Q_OBJECT
    ZV_SYSVAR_PROPERTIES
public:
    using QLabel::QLabel;
};

// Non-visual component of a window: reads and writes the settings of every bound control of
// its parent window, in the window's child order.
class TSysVarManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString IniFileName READ GetIniFileName WRITE SetIniFileName)
public:
    // `owner` is the window whose controls are bound.
    explicit TSysVarManager(QWidget* owner);

    // The ini file (full path before ReadIni / WriteIni).
    std::string IniFileName;
    QString GetIniFileName() const { return QString::fromStdString(IniFileName); }
    void SetIniFileName(const QString& v) { IniFileName = v.toStdString(); }

    // Sets every bound control from its setting; a missing key leaves the control as it is.
    // Throws rtl::Exception when the file exists but cannot be read.
    void ReadIni();
    // Writes every bound control's value and saves the file (atomically; throws
    // rtl::Exception when it cannot be written, leaving the old file whole).
    void WriteIni();

    // The part before the first "."; "X" when there is none.
    static std::string GetSect(const std::string& fieldName);
    // The part after the first "."; the whole name when there is none.
    static std::string GetFld(const std::string& fieldName);

    // Enables or disables `control`, then follows its LinkedCtrl while the control is a bound
    // control. A chain that returns to a control already visited stops there.
    static void EnableLinkedCtrl(QWidget* control, bool enabled);

private:
    // Calls `fn` with every bound control of the owner, in child order, and its section and key.
    void ForEachBound(const std::function<void(QWidget*, const std::string& sect,
                                               const std::string& key)>& fn) const;

    QWidget* FOwner;
};
