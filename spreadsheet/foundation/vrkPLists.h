// Typed value lists of the generated schema classes: attributes whose value is a delimited
// list, repeated simple elements, and the kept root attributes of a part. Every kind gives
// each item as text, the whole list as one delimited text, and two ways of writing itself.
#pragma once

#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TVrkWriteXML;

class TBaseVrkList {
public:
    using TErrorNotifyEvent = std::function<void(TBaseVrkList* ASender)>;

    virtual ~TBaseVrkList() = default;
    virtual std::string GetAsString(int AIndex) const = 0;
    virtual void SetAsString(int AIndex, std::string_view AValue) = 0;
    virtual void SetDelimiter(char AChar) { FDelimiter = AChar; }
    // Items' texts each followed by a blank, the last blank removed.
    virtual std::string GetDelimitedText() const = 0;
    // Clears, then converts each part between delimiters; a part that does not convert is
    // reported through OnError and left out.
    virtual void SetDelimitedText(std::string_view AText) = 0;
    virtual int Count() const = 0;
    virtual void Clear() = 0;

    char Delimiter() const { return FDelimiter; }
    std::string AsString(int AIndex) const { return GetAsString(AIndex); }
    std::string DelimitedText() const { return GetDelimitedText(); }
    // The delimited text as one element, when not empty.
    void Write(TVrkWriteXML& AWriter, std::string_view AName) const;
    // Every item as its own element.
    void WriteElements(TVrkWriteXML& AWriter, std::string_view AName) const;

    TErrorNotifyEvent OnError;

protected:
    void ReportError() {
        if (OnError) OnError(this);
    }
    char FDelimiter = ' ';
};

// Conversions of one item kind: text of an item, a text set into an item (throws on a bad
// text), the item in a delimited text, and a part of a delimited text read.
template <class T> struct TVrkItemTraits;

template <class T> class TItemVrkList : public TBaseVrkList {
public:
    using Traits = TVrkItemTraits<T>;

    int Count() const override { return static_cast<int>(FItems.size()); }
    void Clear() override { FItems.clear(); }
    std::string GetAsString(int AIndex) const override { return Traits::Text(FItems[AIndex]); }
    void SetAsString(int AIndex, std::string_view AValue) override {
        FItems[AIndex] = Traits::FromText(AValue);
    }
    std::string GetDelimitedText() const override {
        std::string out;
        for (const T& item : FItems)
            out += Traits::DelimitedItem(item) + " ";
        if (!out.empty()) out.pop_back();
        return out;
    }
    void SetDelimitedText(std::string_view AText) override;

    void Add(T AValue) { FItems.push_back(AValue); }
    void AddText(std::string_view AText) { FItems.push_back(Traits::FromText(AText)); }
    T Items(int AIndex) const { return FItems[AIndex]; }
    void SetItems(int AIndex, T AValue) { FItems[AIndex] = AValue; }

private:
    std::vector<T> FItems;
};

template <> struct TVrkItemTraits<std::int32_t> {
    static std::string Text(std::int32_t v) { return std::to_string(v); }
    static std::int32_t FromText(std::string_view s);
    static std::string DelimitedItem(std::int32_t v) { return std::to_string(v); }
    static bool TryRead(std::string_view s, std::int32_t& v);
};

template <> struct TVrkItemTraits<std::uint64_t> {
    static std::string Text(std::uint64_t v) { return std::to_string(v); }
    static std::uint64_t FromText(std::string_view s);
    static std::string DelimitedItem(std::uint64_t v) { return std::to_string(v); }
    static bool TryRead(std::string_view s, std::uint64_t& v);
};

template <> struct TVrkItemTraits<double> {
    static std::string Text(double v);
    static double FromText(std::string_view s);
    static std::string DelimitedItem(double v) { return Text(v); }
    static bool TryRead(std::string_view s, double& v);
};

template <> struct TVrkItemTraits<bool> {
    static std::string Text(bool v) { return v ? "true" : "false"; }
    static bool FromText(std::string_view s);
    static std::string DelimitedItem(bool v) { return Text(v); }
    static bool TryRead(std::string_view s, bool& v);
};

// Date-times are kept in their own wrapper so they do not mix with the float kind.
struct TVrkDateTime {
    rtl::TDateTime Value = 0;
};

template <> struct TVrkItemTraits<TVrkDateTime> {
    static std::string Text(TVrkDateTime v);
    static TVrkDateTime FromText(std::string_view s);
    static std::string DelimitedItem(TVrkDateTime v) { return Text(v); }
    static bool TryRead(std::string_view s, TVrkDateTime& v); // false when s is no date-time
};

using TIntegerVrkList = TItemVrkList<std::int32_t>;
using TLongwordVrkList = TItemVrkList<std::uint64_t>;
using TExtendedVrkList = TItemVrkList<double>;
using TFloatVrkList = TItemVrkList<double>;
using TBooleanVrkList = TItemVrkList<bool>;
using TTDateTimeVrkList = TItemVrkList<TVrkDateTime>;

// One name of an enumeration: the prefix and the value as written in XML, and its ordinal.
struct TVrkEnumName {
    std::string Name;
    int Ordinal = 0;
};

struct TVrkEnumData {
    std::int32_t Enum = 0;  // ordinal
    std::int32_t Index = 0; // position of the name in the names
};

class TEnumVrkList : public TBaseVrkList {
public:
    // ANames (not owned) must outlive the list; names compare ignoring ASCII case.
    TEnumVrkList(const std::vector<TVrkEnumName>& ANames, std::string APrefix)
        : FEnums(&ANames), FPrefix(std::move(APrefix)) {}

    int Count() const override { return static_cast<int>(FItems.size()); }
    void Clear() override { FItems.clear(); }
    std::string GetAsString(int AIndex) const override;
    void SetAsString(int AIndex, std::string_view AValue) override;
    std::string GetDelimitedText() const override;
    void SetDelimitedText(std::string_view AText) override;
    // Looks the full name up; reports it through OnError when unknown.
    void Add(std::string_view AName);
    // Throws rtl::Exception "Not implemented".
    void Add(int AOrdinal);
    int Items(int AIndex) const { return FItems[AIndex].Enum; }

private:
    int Lookup(std::string_view AName) const;

    const std::vector<TVrkEnumName>* FEnums;
    std::string FPrefix;
    std::vector<TVrkEnumData> FItems;
};

class TStringVrkList : public TBaseVrkList {
public:
    int Count() const override { return static_cast<int>(FItems.size()); }
    void Clear() override { FItems.clear(); }
    std::string GetAsString(int AIndex) const override { return FItems[AIndex]; }
    void SetAsString(int AIndex, std::string_view AValue) override {
        FItems[AIndex] = std::string(AValue);
    }
    // Items joined by the delimiter; an item holding the delimiter or a double quote is quoted
    // with inner quotes doubled.
    std::string GetDelimitedText() const override;
    // Splits at every delimiter; a quoted item loses its quotes.
    void SetDelimitedText(std::string_view AText) override;

    void Add(std::string AValue) { FItems.push_back(std::move(AValue)); }
    // name="value" and a blank, the value escaped: one attribute as the writer's
    // SetAttributes takes it.
    void AddNameValue(std::string_view AName, std::string_view AValue);
    // First item equal to AValue ignoring case (Unicode letters folded), -1 when none.
    int IndexOf(std::string_view AValue) const;
    const std::string& Items(int AIndex) const { return FItems[AIndex]; }
    void SetItems(int AIndex, std::string AValue) { FItems[AIndex] = std::move(AValue); }
    // Every item followed by LF.
    std::string Text() const;

private:
    std::vector<std::string> FItems;
};
