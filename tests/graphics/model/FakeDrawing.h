/*
 * Stands in for the drawing and the owner that a value reports to, so that the order of its
 * notifications can be compared as a list of words. TFakeDrawing logs the change cycle and keeps
 * the list of values waiting for compilation. TFakeOwner adds its own entries to the same log when
 * it has a drawing.
 */
#pragma once
// A drawing and an owner for value tests that need the change cycle without a document
// manager: they record what the values report, in order.
#include "graphics/model/QvGDIManagerIntf.h"
#include "graphics/model/QvGDIValue.h"

#include <algorithm>
#include <string>
#include <vector>

class TFakeDrawing : public TQvGDIManagerIntf {
public:
    // Values still listed are told that the list is gone, so they must outlive the drawing.
    ~TFakeDrawing() {
        for (TQvGDIValue* v : Compile)
            v->CompileListLeft();
    }
    void SetDirty(bool ADirty) override { Log.push_back(ADirty ? "dirty" : "clean"); }
    void Invalidate() override { Log.push_back("invalidate"); }
    bool UndoActive() const override { return Undo; }
    void BeginValueChanged(TQvGDIValue*) override { Log.push_back("begin"); }
    void EndValueChanged(TQvGDIValue*) override { Log.push_back("end"); }
    // A value is listed once, however often it asks.
    void AddToCompile(TQvGDIValue* AValue) override {
        if (std::find(Compile.begin(), Compile.end(), AValue) == Compile.end())
            Compile.push_back(AValue);
    }
    void RemoveFromCompile(TQvGDIValue* AValue) override { std::erase(Compile, AValue); }
    void Error(const std::string& AText) override { Errors.push_back(AText); }
    TQvGDIErrorManager* ErrorSink() override { return nullptr; }
    TQvGDIFormulaEngine* FormulaEngine() override { return nullptr; }

    bool Undo = false;
    std::vector<std::string> Log;
    std::vector<std::string> Errors;
    // Pointers only; the drawing does not own these values.
    std::vector<TQvGDIValue*> Compile;
};

class TFakeOwner : public TQvGDIValueOwner {
public:
    explicit TFakeOwner(TFakeDrawing* ADrawing = nullptr) : Drawing(ADrawing) {}
    TQvGDIManagerIntf* OwnerManager() const override { return Drawing; }
    void ValueChanged(TQvGDIValue*) override { Log().push_back("changed"); }
    void NotifyGroupChanged(TQvGDIValue*) override { Log().push_back("group"); }
    TQvGDIObject* OwnerObject() override { return nullptr; }
    std::string OwnerIdText() const override { return Id; }

    // Sharing the drawing's log keeps owner and drawing entries in one sequence; without a drawing
    // they go to OwnLog.
    std::vector<std::string>& Log() { return Drawing ? Drawing->Log : OwnLog; }
    TFakeDrawing* Drawing;
    std::string Id = "obj1";
    std::vector<std::string> OwnLog;
};
