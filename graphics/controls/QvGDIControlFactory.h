#pragma once
// The live fill-in controls of the templates: the factory that makes a Qt widget from a
// placeholder's class text, and the reader of the placeholder's property text, which applies
// only the properties of a fixed list and reports every other one.
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

// "TEdit" -> QLineEdit, "TNumberBox" -> QDoubleSpinBox (trailing alignment, 1 decimal),
// "TMemo" -> QPlainTextEdit, "TComboEdit" -> editable QComboBox, "TCheckBox" -> QCheckBox,
// "TButton" -> QPushButton; exact texts. Any other text gives null.
std::unique_ptr<QWidget> QvCreateFillInControl(const std::string& AClass);

// True for the five text controls whose font the view sets from the placeholder.
bool QvFillInControlTakesFont(const std::string& AClass);

// Applies the property text (form-file lines "Name = Value", also separated by ';') to the
// widget. Values: 'quoted' texts ('' for a quote, #nnn character codes, joined by '+'), numbers,
// True/False, identifiers, sets [a, b] and lists ( 'a' 'b' ). Only the listed properties are
// applied: Text, MaxLength, ReadOnly, TabOrder, Enabled, Hint, TextPrompt, IsChecked, Items,
// Lines, ItemIndex, Decimals, Min, Max, Value, font (Font.* and TextSettings.Font.*: Size,
// Family, Style), StyledSettings, alignment (TextAlign, HorzAlign, TextSettings.HorzAlign) and
// word wrap. Answers one message per property that was not applied (unknown, not for this kind
// of widget, or a bad value) and per line that is no property; the others are applied.
std::vector<std::string> QvApplyControlProps(QWidget* AWidget, const std::string& AText);
