#pragma once
// Property tables: each kind of the model lists, once, the names its own values are found and
// written under and how to reach each value. Finding a value by name (formulas, the editor),
// naming a value (messages) and the drawing files (the SVG reader's DoProperties and the
// writer's AddProperties, through SpelledProperties) read the same list, so adding a property is
// one line in its kind's table. A kind's table holds only what the kind adds; its base kind is
// asked first, as the inherited values come first in the bag.
//
// A table is a static member of its kind (so that it may reach protected values), declared
//     static const TQvGDIProperty<TKind> PropertyTable[];
// beside the kind's FindValue and FindValueName, and defined in the kind's source with the
// lookups, for example
//     const TQvGDIProperty<TQvGDICircleObject> TQvGDICircleObject::PropertyTable[] = {
//         {"cx", QvGDICoordX<0>, qpuBoth, qpkLengthX},
//         {"r", QvGDIGet<&TQvGDICircleObject::FR>, qpuBoth, qpkLength},
//     };
//     QVGDI_PROPERTY_LOOKUPS(TQvGDICircleObject, TQvGDIFillObject)
//     QVGDI_SPELLED_PROPERTIES(TQvGDICircleObject, TQvGDIFillObject)
// A kind whose lookups do more (parts found through a path, another order) writes them itself
// and asks its table with QvGDIFindProperty and QvGDIPropertyName.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TQvGDICoordObject;
class TQvGDIValue;

// How formulas, the editor and messages find and name a value by an entry. Whether the drawing
// files spell it is the entry's kind (any but qpkOwn).
enum TQvGDIPropertyUse : uint8_t {
    qpuBoth, // found under the name, and named so
    qpuFind, // another spelling that is found; the value is named by an entry before it
    qpuName, // the name given where the value is found under another spelling
    qpuFile, // the drawing files' spelling only: the value is neither found nor named by it
};

// What a property's value is, as the drawing files spell it: how the SVG reader parses the
// attribute and the writer writes it. qpkOwn values are read and written by the kind's own code
// (colours, texts, paths, flags, values whose spelling depends on others).
enum TQvGDIPropertyKind : uint8_t {
    qpkOwn,
    qpkNumber,  // a number or formula, no units
    qpkLengthX, // a length along x: units, a percentage of the view's width
    qpkLengthY, // along y: a percentage of the view's height
    qpkLength,  // along neither: a percentage of the view's normalised diagonal
    // A corner radius along x or y, read and written as a pair: a missing, "auto" or negative
    // one is the other; x is always written (without it a corner is square), y where it differs
    // from x.
    qpkRadiusX,
    qpkRadiusY,
    qpkExpression, // a formula of the kind's own variables, written bare; none is not written
    // A text or list of texts; an empty one is not written, unless Default is NAN: then the
    // text is always written and an attribute given empty reads as an empty text.
    qpkText,
    qpkFlag,     // "true" or "false"; written where it is not the Default (0 or 1)
    qpkVerbatim, // a text kept exactly as written ("=" starts no formula); missing is empty
    // One of the entry's Names (an enumeration's member by its place); "a|b" names the member
    // "a" and reads "b" as it too. Unknown names leave the value.
    qpkEnum,
    // A number or formula, no units, or a percentage kept as one: a share of what holds the
    // object (a table's row height, a cell's width).
    qpkShare,
    // A number or formula, no units, written where it was given, whatever its value (a
    // span's place: without one it follows the text before it).
    qpkGiven,
};

template <class T> struct TQvGDIProperty {
    std::string_view Name;
    TQvGDIValue* (*Get)(const T& AOwner); // the owner's value; may be nullptr (not made yet)
    TQvGDIPropertyUse Use = qpuBoth;
    TQvGDIPropertyKind Kind = qpkOwn;
    double Default = 0;     // what a missing attribute means; the writer leaves it out then
    bool Inherited = false; // an object that does not give it takes its group's
    std::span<const char* const> Names = {}; // qpkEnum: the members' names in order
};

// A property as the drawing files spell it: the name, the owner's value, kind and default.
struct TQvGDISpelledProperty {
    std::string_view Name;
    TQvGDIValue* Value;
    TQvGDIPropertyKind Kind;
    double Default;
    std::span<const char* const> Names;
};

namespace qvgdi_detail {
template <class V> TQvGDIValue* Raw(V* AValue) {
    return AValue;
}
template <class V> TQvGDIValue* Raw(const std::unique_ptr<V>& AValue) {
    return AValue.get();
}
// A value held by the owner itself (not through a pointer): the bag's lookups hand out
// mutable values of const owners, as the hand-written ones did.
template <class V>
requires std::is_base_of_v<TQvGDIValue, V> TQvGDIValue* Raw(const V& AValue) {
    return const_cast<V*>(&AValue);
}

// A part reached through a pointer, an owning pointer or in place.
template <class O> const O& Deref(const O& AObject) {
    return AObject;
}
template <class O> const O& Deref(O* AObject) {
    return *AObject;
}
template <class O> const O& Deref(const std::unique_ptr<O>& AObject) {
    return *AObject;
}

template <auto AMember, class O> decltype(auto) Step(const O& AObject) {
    if constexpr (std::is_member_function_pointer_v<decltype(AMember)>)
        return (Deref(AObject).*AMember)();
    else
        return (Deref(AObject).*AMember);
}

template <auto AMember, auto... ARest, class O> TQvGDIValue* Path(const O& AObject) {
    if constexpr (sizeof...(ARest) == 0)
        return Raw(Step<AMember>(AObject));
    else
        return Path<ARest...>(Step<AMember>(AObject));
}
} // namespace qvgdi_detail

// The value at the end of a path of members from the owner: each a data member (a value or a
// part held by pointer, owning pointer or in place) or an accessor function, for example
// QvGDIGet<&TQvGDIFillObject::FFill, &TQvGDIBrush::Color>.
template <auto... AMembers, class T> TQvGDIValue* QvGDIGet(const T& AOwner) {
    return qvgdi_detail::Path<AMembers...>(AOwner);
}

// A coordinate of point AIndex of a coordinate object; nullptr while it has no such point (a
// text on a path has none).
template <int AIndex, class T> TQvGDIValue* QvGDICoordX(const T& AOwner) {
    return AOwner.TQvGDICoordObject::Count() > AIndex ? AOwner.GetCoordX(AIndex) : nullptr;
}
template <int AIndex, class T> TQvGDIValue* QvGDICoordY(const T& AOwner) {
    return AOwner.TQvGDICoordObject::Count() > AIndex ? AOwner.GetCoordY(AIndex) : nullptr;
}

// The value of the entry named AName (qpuName and qpuFile entries are not found), else
// AInherited. AInherited is what the base kind found: it wins, as the base is asked first.
template <class T, size_t N>
TQvGDIValue* QvGDIFindProperty(const TQvGDIProperty<T> (&ATable)[N], const T& AOwner,
                               std::string_view AName, TQvGDIValue* AInherited = nullptr) {
    if (AInherited) return AInherited;
    for (const TQvGDIProperty<T>& p : ATable)
        if ((p.Use == qpuBoth || p.Use == qpuFind) && p.Name == AName) return p.Get(AOwner);
    return nullptr;
}

// The name of the first entry that reaches AValue (qpuFind and qpuFile entries name nothing),
// else AInherited when the base kind named it; empty for nullptr.
template <class T, size_t N>
std::string QvGDIPropertyName(const TQvGDIProperty<T> (&ATable)[N], const T& AOwner,
                              const TQvGDIValue* AValue, std::string AInherited = {}) {
    if (!AInherited.empty() || !AValue) return AInherited;
    for (const TQvGDIProperty<T>& p : ATable)
        if ((p.Use == qpuBoth || p.Use == qpuName) && p.Get(AOwner) == AValue)
            return std::string(p.Name);
    return {};
}

// Adds to AOut the entries of ATable that the drawing files spell (those with a kind), in table
// order; a kind's table is added after its base kind's. An entry reaching a value already listed
// respells it in its place (a derived kind's name or kind for an inherited value), and the
// entries after it follow it there, so that a kind's own attributes stand together.
template <class T>
void QvGDISpelledProperties(std::span<const TQvGDIProperty<T>> ATable, const T& AOwner,
                            std::vector<TQvGDISpelledProperty>& AOut) {
    size_t at = AOut.size();
    for (const TQvGDIProperty<T>& p : ATable) {
        TQvGDIValue* value = p.Kind == qpkOwn ? nullptr : p.Get(AOwner);
        if (!value) continue;
        const TQvGDISpelledProperty spelled{p.Name, value, p.Kind, p.Default, p.Names};
        auto same = std::find_if(AOut.begin(), AOut.end(),
                                 [&](const TQvGDISpelledProperty& A) { return A.Value == value; });
        if (same != AOut.end()) {
            *same = spelled;
            at = size_t(same - AOut.begin()) + 1;
        } else {
            AOut.insert(AOut.begin() + std::ptrdiff_t(at++), spelled);
        }
    }
}

// Adds to AOut the names the drawing files give the values of ATable that a group passes on to
// what it holds (Inherited), in table order: a part of an object (its stroke, its fill) names
// them after APrefix, "color" as APrefix itself and the others as APrefix-name ("stroke",
// "stroke-width"); with no prefix, as the table names them.
template <class T, size_t N>
void QvGDIInheritedNames(const TQvGDIProperty<T> (&ATable)[N], std::string_view APrefix,
                         std::vector<std::string>& AOut) {
    for (const TQvGDIProperty<T>& p : ATable) {
        if (!p.Inherited) continue;
        if (APrefix.empty())
            AOut.emplace_back(p.Name);
        else if (p.Name == "color")
            AOut.emplace_back(APrefix);
        else
            AOut.push_back(std::string(APrefix) + "-" + std::string(p.Name));
    }
}

// Defines AKind::SpelledProperties: the base kind's, then AKind's table.
#define QVGDI_SPELLED_PROPERTIES(AKind, ABase)                                                     \
    void AKind::SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const {                \
        ABase::SpelledProperties(AOut);                                                            \
        QvGDISpelledProperties(std::span<const TQvGDIProperty<AKind>>(PropertyTable), *this,       \
                               AOut);                                                              \
    }

// Declares, inside a kind, the whole table as a span for code outside the kind's source.
#define QVGDI_PROPERTY_SPAN_DECL(AKind) static std::span<const TQvGDIProperty<AKind>> Properties()
#define QVGDI_PROPERTY_SPAN(AKind)                                                                 \
    std::span<const TQvGDIProperty<AKind>> AKind::Properties() {                                   \
        return PropertyTable;                                                                      \
    }

// Defines AKind::FindValue and AKind::FindValueName over AKind::PropertyTable, the base kind
// ABase asked first; the _FIND form defines FindValue only (the kind names none of its values).
#define QVGDI_PROPERTY_LOOKUPS(AKind, ABase)                                                       \
    TQvGDIValue* AKind::FindValue(const std::string& AName) {                                      \
        return QvGDIFindProperty(PropertyTable, *this, AName, ABase::FindValue(AName));            \
    }                                                                                              \
    std::string AKind::FindValueName(const TQvGDIValue* AValue) const {                            \
        return QvGDIPropertyName(PropertyTable, *this, AValue, ABase::FindValueName(AValue));      \
    }
#define QVGDI_PROPERTY_LOOKUPS_FIND(AKind, ABase)                                                  \
    TQvGDIValue* AKind::FindValue(const std::string& AName) {                                      \
        return QvGDIFindProperty(PropertyTable, *this, AName, ABase::FindValue(AName));            \
    }
// The same for a part without a base kind (fill, stroke, font, point), found from const.
#define QVGDI_OWN_PROPERTY_LOOKUPS(AKind)                                                          \
    TQvGDIValue* AKind::FindValue(const std::string& AName) const {                                \
        return QvGDIFindProperty(PropertyTable, *this, AName);                                     \
    }                                                                                              \
    std::string AKind::FindValueName(const TQvGDIValue* AValue) const {                            \
        return QvGDIPropertyName(PropertyTable, *this, AValue);                                    \
    }
