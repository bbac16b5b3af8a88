// The fill-in control factory and the reader of placeholder property texts.
#include "graphics/controls/QvGDIControlFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <charconv>
#include <functional>
#include <optional>
#include <unordered_map>

namespace {

// ---- Values ----------------------------------------------------------------------------------

// A property value: its texts (one for a scalar, any number for a list or a set) and whether it
// was written as quoted text.
struct TPropValue {
    std::vector<std::string> Items;
    // Stays false for a list, even when its items are quoted; Value() passes the flag on for a
    // scalar only.
    bool Quoted = false;
    // Set by the brackets and not by the number of items, so "(a)" is a list and the appliers that
    // want a scalar refuse it.
    bool List = false;
    // Needs at least one item. "()" parses to a list with none, and ApplyLine() turns that away
    // before an applier can get here.
    const std::string& Text() const { return Items.front(); }
};

// Appends one code point as one to four UTF-8 bytes: the lead byte holds the top bits, each
// further byte six more. For example 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. There is
// no range check here; String() refuses codes above 0x10FFFF before calling, so four bytes are
// enough.
void AppendUtf8(std::string& AOut, unsigned ACode) {
    if (ACode < 0x80) {
        AOut += char(ACode);
    } else if (ACode < 0x800) {
        AOut += char(0xC0 | (ACode >> 6));
        AOut += char(0x80 | (ACode & 0x3F));
    } else if (ACode < 0x10000) {
        AOut += char(0xE0 | (ACode >> 12));
        AOut += char(0x80 | ((ACode >> 6) & 0x3F));
        AOut += char(0x80 | (ACode & 0x3F));
    } else {
        AOut += char(0xF0 | (ACode >> 18));
        AOut += char(0x80 | ((ACode >> 12) & 0x3F));
        AOut += char(0x80 | ((ACode >> 6) & 0x3F));
        AOut += char(0x80 | (ACode & 0x3F));
    }
}

// A cursor over one property line. It keeps a view and not a copy, so the text must outlive the
// scanner. Each reader moves FPos forward, and a failed read does not move it back, so a scanner
// is of no further use once a reader has answered nullopt.
class TPropScanner {
public:
    explicit TPropScanner(std::string_view AText) : FText(AText) {}

    void SkipBlanks() {
        while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t'))
            ++FPos;
    }
    bool AtEnd() {
        SkipBlanks();
        return FPos >= FText.size();
    }
    // Skips blanks even when the character is not found. A caller for whom blanks carry meaning
    // has to restore FPos itself, as String() does.
    bool Take(char AChar) {
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == AChar) return ++FPos, true;
        return false;
    }
    // name := ident ('.' ident)*
    std::string Name() {
        SkipBlanks();
        size_t start = FPos;
        // The cast keeps bytes above 0x7F from reaching isalnum as negative values, which is
        // undefined behaviour.
        while (FPos < FText.size() &&
               (std::isalnum(uint8_t(FText[FPos])) || FText[FPos] == '_' || FText[FPos] == '.'))
            ++FPos;
        return std::string(FText.substr(start, FPos - start));
    }
    // string := part ( part | '+' part )*, part := 'chars' | #code; parts separated by blanks
    // without a '+' are separate items of a list.
    std::optional<std::string> String() {
        std::string out;
        bool any = false;
        for (;;) {
            // Blanks are skipped only before the first part. Later on a blank has to end the
            // string, or the items of a list would run together.
            if (!any) SkipBlanks();
            if (FPos < FText.size() && FText[FPos] == '\'') {
                ++FPos;
                for (;;) {
                    if (FPos >= FText.size()) return std::nullopt; // unterminated
                    char c = FText[FPos++];
                    if (c != '\'') {
                        out += c;
                    } else if (FPos < FText.size() && FText[FPos] == '\'') {
                        // A doubled quote stands for one quote character: 'it''s' reads as it's.
                        out += '\'', ++FPos;
                    } else {
                        break;
                    }
                }
            } else if (FPos < FText.size() && FText[FPos] == '#') {
                ++FPos;
                unsigned code = 0;
                // Reads decimal digits only. A # without digits, or a number too large for
                // unsigned, sets ec and fails the whole string.
                auto [end, ec] =
                    std::from_chars(FText.data() + FPos, FText.data() + FText.size(), code);
                if (ec != std::errc() || code > 0x10FFFF) return std::nullopt;
                FPos = size_t(end - FText.data());
                AppendUtf8(out, code);
            } else {
                break;
            }
            any = true;
            // Take() eats blanks while it looks for '+'. Without a '+' the position goes back to
            // the end of the part, so that the blank is still there to end the string on the next
            // round.
            const size_t mark = FPos;
            if (!Take('+'))
                FPos = mark;
            else
                SkipBlanks();
        }
        if (!any) return std::nullopt;
        return out;
    }
    // A bare word or number up to a blank, a separator or a closing bracket.
    std::string Word() {
        SkipBlanks();
        size_t start = FPos;
        while (FPos < FText.size() &&
               std::string_view(" \t,)]").find(FText[FPos]) == std::string_view::npos)
            ++FPos;
        return std::string(FText.substr(start, FPos - start));
    }
    // Reads a bracketed list or a single scalar. Round and square brackets work alike, but the
    // closing one must match the opening one.
    std::optional<TPropValue> Value() {
        TPropValue v;
        SkipBlanks();
        if (FPos >= FText.size()) return std::nullopt;
        const char c = FText[FPos];
        if (c == '(' || c == '[') {
            const char close = c == '(' ? ')' : ']';
            ++FPos;
            v.List = true;
            // Each round either reads an item or gives up, so the loop ends on any input: a
            // missing bracket is caught by AtEnd(), and a stray separator or wrong bracket makes
            // ItemValue() fail on an empty word.
            while (!Take(close)) {
                if (AtEnd()) return std::nullopt;
                auto item = ItemValue();
                if (!item) return std::nullopt;
                v.Items.push_back(*item);
                // The comma is optional, which lets one loop read both [a, b] and ('a' 'b'). Two
                // commas in a row are refused, as the second one leaves an empty item.
                Take(',');
            }
            return v;
        }
        auto item = ItemValue(&v.Quoted);
        if (!item) return std::nullopt;
        v.Items.push_back(*item);
        // A scalar must fill the rest of the line: 'a' 'b' without brackets, or two bare words, is
        // a bad value and is not cut down to its first part.
        return AtEnd() ? std::optional<TPropValue>(v) : std::nullopt;
    }

private:
    // Reads one item, quoted or bare. AQuoted is written only when the item starts with a quote or
    // #, so the caller sets it to false beforehand.
    std::optional<std::string> ItemValue(bool* AQuoted = nullptr) {
        SkipBlanks();
        if (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#')) {
            if (AQuoted) *AQuoted = true;
            return String();
        }
        std::string w = Word();
        if (w.empty()) return std::nullopt;
        return w;
    }

    std::string_view FText;
    size_t FPos = 0;
};

// Splits the property text at line breaks and at ';' outside quotes and brackets.
std::vector<std::string> SplitProps(const std::string& AText) {
    std::vector<std::string> parts;
    std::string cur;
    bool quoted = false;
    int depth = 0;
    // A doubled quote flips the state twice and so changes nothing, which is why '' needs no case
    // of its own. Brackets inside quotes are not counted, and a stray closing bracket cannot take
    // the depth below zero.
    for (char c : AText) {
        if (c == '\'') quoted = !quoted;
        if (!quoted && (c == '(' || c == '[')) ++depth;
        if (!quoted && (c == ')' || c == ']') && depth > 0) --depth;
        // Brackets hold back only the ';'. A line break splits inside them too, and
        // JoinOpenLists() puts such lines together again. A break within quotes stays part of the
        // text.
        const bool brk = !quoted && (c == '\n' || c == '\r' || (c == ';' && depth == 0));
        if (brk) {
            parts.push_back(std::move(cur));
            // A moved-from string has an unspecified content, so it is emptied before the next
            // part is collected.
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(std::move(cur));
    return parts;
}

// Multi-line list values ( 'a'\n 'b' ) come split by lines: join the lines of an open list.
std::vector<std::string> JoinOpenLists(const std::vector<std::string>& AParts) {
    std::vector<std::string> out;
    int depth = 0;
    for (const std::string& p : AParts) {
        if (depth > 0)
            out.back() += " " + p;
        else
            out.push_back(p);
        // Can start afresh for each part, because SplitProps() never splits inside quotes.
        bool quoted = false;
        for (char c : p) {
            if (c == '\'') quoted = !quoted;
            if (!quoted && c == '(') ++depth;
            if (!quoted && c == ')' && depth > 0) --depth;
        }
    }
    return out;
}

// ---- Conversions -----------------------------------------------------------------------------

std::string Lower(std::string AText) {
    for (char& c : AText)
        c = char(std::tolower(uint8_t(c)));
    return AText;
}

// Refuses quoted text, so 'True' is a text and not a truth value; the bare word is taken in any
// case.
std::optional<bool> AsBool(const TPropValue& AValue) {
    if (AValue.List || AValue.Quoted) return std::nullopt;
    const std::string t = Lower(AValue.Text());
    if (t == "true") return true;
    if (t == "false") return false;
    return std::nullopt;
}

// Unlike AsBool() this takes quoted text as well, which lets Text = '12.5' set a number box. The
// whole text must be a number with a decimal point, whatever the locale: "1.5x" stops early and
// fails the test on end.
std::optional<double> AsNumber(const TPropValue& AValue) {
    if (AValue.List) return std::nullopt;
    const std::string& t = AValue.Text();
    double d = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    // from_chars also accepts "inf" and "nan"; isfinite keeps them away from the range tests and
    // integer casts of the appliers.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<Qt::Alignment> AsAlign(const TPropValue& AValue) {
    if (AValue.List) return std::nullopt;
    std::string t = Lower(AValue.Text());
    // The text is already in lower case, so taCenter arrives as "tacenter" and goes on as
    // "center". None of the plain names begins with "ta", so none loses letters here.
    if (t.rfind("ta", 0) == 0) t = t.substr(2); // taLeading ...
    if (t == "leading" || t == "left") return Qt::AlignLeft | Qt::AlignVCenter;
    if (t == "center") return Qt::AlignHCenter | Qt::AlignVCenter;
    if (t == "trailing" || t == "right") return Qt::AlignRight | Qt::AlignVCenter;
    return std::nullopt;
}

QString Q(const std::string& AText) {
    return QString::fromUtf8(AText.data(), qsizetype(AText.size()));
}

QStringList QList_(const TPropValue& AValue) {
    QStringList list;
    for (const std::string& s : AValue.Items)
        list << Q(s);
    return list;
}

// ---- Appliers --------------------------------------------------------------------------------

// Answers an empty text when applied, else why not.
using TApplier = std::function<std::string(QWidget*, const TPropValue&)>;

const std::string KNotForKind = "does not apply to this control";
const std::string KBadValue = "invalid value";

// Gives the edit field inside an editable combo box too, so that length, prompt, read-only state
// and alignment work on both kinds. Null for the other widgets and for a combo box that is not
// editable; spin boxes need a branch of their own in the callers.
QLineEdit* LineEditOf(QWidget* AWidget) {
    if (auto* e = qobject_cast<QLineEdit*>(AWidget)) return e;
    if (auto* c = qobject_cast<QComboBox*>(AWidget)) return c->lineEdit();
    return nullptr;
}

// Like the other appliers, this finds the widget's kind by qobject_cast and uses the comma
// operator to call a setter and answer the empty text in one return.
std::string ApplyText(QWidget* W, const TPropValue& V) {
    if (V.List) return KBadValue;
    const QString text = Q(V.Text());
    if (auto* e = qobject_cast<QLineEdit*>(W)) return e->setText(text), "";
    if (auto* m = qobject_cast<QPlainTextEdit*>(W)) return m->setPlainText(text), "";
    if (auto* c = qobject_cast<QComboBox*>(W)) return c->setEditText(text), "";
    if (auto* b = qobject_cast<QAbstractButton*>(W)) return b->setText(text), "";
    if (auto* s = qobject_cast<QDoubleSpinBox*>(W)) {
        auto d = AsNumber(V);
        if (!d) return KBadValue;
        // The box rounds the number to its decimals and keeps it within its range, as they are at
        // this moment.
        return s->setValue(*d), "";
    }
    return KNotForKind;
}

std::string ApplyMaxLength(QWidget* W, const TPropValue& V) {
    auto d = AsNumber(V);
    if (!d || *d < 0 || *d > 32767) return KBadValue;
    QLineEdit* e = LineEditOf(W);
    if (!e) return KNotForKind;
    // Zero stands for no limit and becomes 32767, the default of QLineEdit. Text already longer
    // than the new limit is cut by Qt.
    e->setMaxLength(*d == 0 ? 32767 : int(*d));
    return "";
}

std::string ApplyReadOnly(QWidget* W, const TPropValue& V) {
    auto b = AsBool(V);
    if (!b) return KBadValue;
    if (auto* e = LineEditOf(W)) return e->setReadOnly(*b), "";
    if (auto* m = qobject_cast<QPlainTextEdit*>(W)) return m->setReadOnly(*b), "";
    if (auto* s = qobject_cast<QAbstractSpinBox*>(W)) return s->setReadOnly(*b), "";
    return KNotForKind;
}

std::string ApplyBoolOf(QWidget* W, const TPropValue& V, void (QWidget::*ASetter)(bool)) {
    auto b = AsBool(V);
    if (!b) return KBadValue;
    (W->*ASetter)(*b);
    return "";
}

std::string ApplyChecked(QWidget* W, const TPropValue& V) {
    auto b = AsBool(V);
    if (!b) return KBadValue;
    auto* c = qobject_cast<QCheckBox*>(W);
    if (!c) return KNotForKind;
    c->setChecked(*b);
    return "";
}

std::string ApplyPrompt(QWidget* W, const TPropValue& V) {
    if (V.List) return KBadValue;
    if (auto* e = LineEditOf(W)) return e->setPlaceholderText(Q(V.Text())), "";
    if (auto* m = qobject_cast<QPlainTextEdit*>(W)) return m->setPlaceholderText(Q(V.Text())), "";
    return KNotForKind;
}

// Serves both Items and Lines: a combo box gets one entry per item, a memo one line per item. A
// scalar counts as a single item.
std::string ApplyItems(QWidget* W, const TPropValue& V) {
    if (auto* c = qobject_cast<QComboBox*>(W)) {
        // clear() empties the edit field, and adding to an empty combo box selects the first
        // entry. The text is kept and put back, so Text = 'b' followed by Items = ('a' 'b') still
        // shows b and not a.
        const QString text = c->currentText();
        c->clear();
        c->addItems(QList_(V));
        c->setEditText(text);
        return "";
    }
    if (auto* m = qobject_cast<QPlainTextEdit*>(W))
        return m->setPlainText(QList_(V).join('\n')), "";
    return KNotForKind;
}

std::string ApplyItemIndex(QWidget* W, const TPropValue& V) {
    auto d = AsNumber(V);
    auto* c = qobject_cast<QComboBox*>(W);
    if (!c) return KNotForKind;
    // Checked against the entries present now, so Items has to come before ItemIndex. With three
    // entries -1 to 2 pass; -1 selects none.
    if (!d || *d < -1 || *d >= c->count()) return KBadValue;
    c->setCurrentIndex(int(*d));
    return "";
}

// AWhat picks the setting: 0 decimals, 1 minimum, 2 maximum, anything else the value. The numbers
// must match those passed in Appliers().
std::string ApplySpin(QWidget* W, const TPropValue& V, int AWhat) {
    auto* s = qobject_cast<QDoubleSpinBox*>(W);
    if (!s) return KNotForKind;
    auto d = AsNumber(V);
    if (!d) return KBadValue;
    switch (AWhat) {
    case 0:
        if (*d < 0 || *d > 15) return KBadValue;
        s->setDecimals(int(*d));
        break;
    case 1:
        // Qt moves the other limit along if the two would cross, and pulls the current value into
        // the new range.
        s->setMinimum(*d);
        break;
    case 2:
        s->setMaximum(*d);
        break;
    default:
        s->setValue(*d);
        break;
    }
    return "";
}

// The size is in pixels, not points, and is rounded to a whole number: 14.4 gives 14.
std::string ApplyFontSize(QWidget* W, const TPropValue& V) {
    auto d = AsNumber(V);
    if (!d || *d < 1 || *d > 400) return KBadValue;
    QFont f = W->font();
    f.setPixelSize(qRound(*d));
    W->setFont(f);
    return "";
}

std::string ApplyFontFamily(QWidget* W, const TPropValue& V) {
    if (V.List) return KBadValue;
    // Starts from the widget's present font and changes one attribute, so size, family and style
    // can be given in any order without undoing each other.
    QFont f = W->font();
    f.setFamily(Q(V.Text()));
    W->setFont(f);
    return "";
}

// The set replaces the whole style: a style not named is switched off. The changes are made on a
// copy, so an unknown name returns before setFont() and leaves the widget's font as it was.
std::string ApplyFontStyle(QWidget* W, const TPropValue& V) {
    QFont f = W->font();
    f.setBold(false), f.setItalic(false), f.setUnderline(false), f.setStrikeOut(false);
    for (const std::string& item : V.Items) {
        const std::string s = Lower(item);
        if (s == "fsbold")
            f.setBold(true);
        else if (s == "fsitalic")
            f.setItalic(true);
        else if (s == "fsunderline")
            f.setUnderline(true);
        else if (s == "fsstrikeout")
            f.setStrikeOut(true);
        else
            return KBadValue;
    }
    W->setFont(f);
    return "";
}

std::string ApplyAlign(QWidget* W, const TPropValue& V) {
    auto a = AsAlign(V);
    if (!a) return KBadValue;
    if (auto* e = LineEditOf(W)) return e->setAlignment(*a), "";
    if (auto* s = qobject_cast<QAbstractSpinBox*>(W)) return s->setAlignment(*a), "";
    return KNotForKind;
}

std::string ApplyWordWrap(QWidget* W, const TPropValue& V) {
    auto b = AsBool(V);
    if (!b) return KBadValue;
    auto* m = qobject_cast<QPlainTextEdit*>(W);
    if (!m) return KNotForKind;
    m->setLineWrapMode(*b ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    return "";
}

// The fixed list of properties a placeholder may set, by lower-cased name.
const std::unordered_map<std::string, TApplier>& Appliers() {
    static const std::unordered_map<std::string, TApplier> table = [] {
        std::unordered_map<std::string, TApplier> t;
        t["text"] = ApplyText;
        t["maxlength"] = ApplyMaxLength;
        t["readonly"] = ApplyReadOnly;
        t["taborder"] = [](QWidget* W, const TPropValue& V) -> std::string {
            auto d = AsNumber(V);
            if (!d) return KBadValue;
            // Only stored, as a dynamic property of the widget. Qt does not use it for the focus
            // order, so it has no effect until some code reads it.
            W->setProperty("TabOrder", int(*d));
            return "";
        };
        t["enabled"] = [](QWidget* W, const TPropValue& V) {
            return ApplyBoolOf(W, V, &QWidget::setEnabled);
        };
        t["hint"] = [](QWidget* W, const TPropValue& V) -> std::string {
            if (V.List) return KBadValue;
            W->setToolTip(Q(V.Text()));
            return "";
        };
        t["textprompt"] = ApplyPrompt;
        t["ischecked"] = ApplyChecked;
        // Two spellings share one applier, the plain name and the one with ".Strings".
        t["items"] = t["items.strings"] = ApplyItems;
        t["lines"] = t["lines.strings"] = ApplyItems;
        t["itemindex"] = ApplyItemIndex;
        t["decimals"] = [](QWidget* W, const TPropValue& V) { return ApplySpin(W, V, 0); };
        t["min"] = [](QWidget* W, const TPropValue& V) { return ApplySpin(W, V, 1); };
        t["max"] = [](QWidget* W, const TPropValue& V) { return ApplySpin(W, V, 2); };
        t["value"] = [](QWidget* W, const TPropValue& V) { return ApplySpin(W, V, 3); };
        // Registers each name twice, for example "font.size" and "textsettings.font.size".
        for (const std::string prefix : {"", "textsettings."}) {
            t[prefix + "font.size"] = ApplyFontSize;
            t[prefix + "font.family"] = ApplyFontFamily;
            t[prefix + "font.style"] = ApplyFontStyle;
            t[prefix + "wordwrap"] = ApplyWordWrap;
        }
        // Qt widgets have no styled settings: the font given is always used.
        t["styledsettings"] = [](QWidget*, const TPropValue&) { return std::string(); };
        t["textalign"] = t["horzalign"] = t["textsettings.horzalign"] = ApplyAlign;
        return t;
    }();
    return table;
}

// Runs one line through name, '=', lookup, value and applier, and answers the first failure as a
// message, or an empty text on success. The name is looked up before the value is read, so an
// unlisted property is reported as such even if its value is malformed.
std::string ApplyLine(QWidget* AWidget, const std::string& ALine) {
    TPropScanner scan(ALine);
    const std::string name = scan.Name();
    if (name.empty() || !scan.Take('=')) return "\"" + ALine + "\" is no property";
    auto it = Appliers().find(Lower(name));
    if (it == Appliers().end()) return "property " + name + " is not allowed";
    auto value = scan.Value();
    // An empty list is refused here, so the appliers can rely on at least one item.
    if (!value || value->Items.empty()) return "property " + name + ": " + KBadValue;
    std::string why = it->second(AWidget, *value);
    return why.empty() ? why : "property " + name + ": " + why;
}

} // namespace

// The class text is compared exactly, case included. The widget has no parent, so the caller owns
// it through the pointer until it is placed elsewhere.
std::unique_ptr<QWidget> QvCreateFillInControl(const std::string& AClass) {
    if (AClass == "TEdit") return std::make_unique<QLineEdit>();
    if (AClass == "TNumberBox") {
        auto box = std::make_unique<QDoubleSpinBox>();
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setDecimals(1);
        // Without this the box would keep Qt's default range of 0 to 99.99 and clamp larger or
        // negative values.
        box->setRange(-1e9, 1e9);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return box;
    }
    if (AClass == "TMemo") return std::make_unique<QPlainTextEdit>();
    if (AClass == "TComboEdit") {
        auto combo = std::make_unique<QComboBox>();
        // Creates the inner line edit that LineEditOf() hands out; without it text prompt, length
        // limit and read-only state could not be applied.
        combo->setEditable(true);
        // Keeps Enter from adding the typed text to the list of entries.
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    if (AClass == "TCheckBox") return std::make_unique<QCheckBox>();
    if (AClass == "TButton") return std::make_unique<QPushButton>();
    return nullptr;
}

// Of the classes the factory knows, only TButton is left out. This does not stop a font property
// in the text from being applied to a button.
bool QvFillInControlTakesFont(const std::string& AClass) {
    return AClass == "TEdit" || AClass == "TNumberBox" || AClass == "TMemo" ||
           AClass == "TComboEdit" || AClass == "TCheckBox";
}

// Applies the entries in the order they stand, and a failed one does not hold up the rest, so the
// widget may end up partly set. Order counts where one setting limits another: on a new number box
// with one decimal, Value = 1.26 before Decimals = 2 has already been rounded to 1.3. AWidget must
// not be null.
std::vector<std::string> QvApplyControlProps(QWidget* AWidget, const std::string& AText) {
    std::vector<std::string> errors;
    for (const std::string& line : JoinOpenLists(SplitProps(AText))) {
        // Empty parts are normal: a CR LF pair, or a ';' at the end of a line, leaves one. They
        // are skipped and not reported as errors.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::string why = ApplyLine(AWidget, line);
        if (!why.empty()) errors.push_back(std::move(why));
    }
    return errors;
}
