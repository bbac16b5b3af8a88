#pragma once
// A named part of an object with values of its own (gauge ticks and pointers), registered in
// the drawing under "<owner id>.<id>".
#include "graphics/model/QvGDIValues.h"

#include <string>

class TQvGDIObject;

class TQvGDISubObject : public TQvGDIValues {
public:
    // A non-empty id registers under the owner's id, "." and AId; a key already taken is
    // reported ("Duplicate sub object:<key>") and leaves this one unregistered.
    TQvGDISubObject(TQvGDIObject* AOwner, std::string AId);
    ~TQvGDISubObject() override;

    TQvGDIValue* FindValue(const std::string&) override { return nullptr; }
    std::string FindValueName(const TQvGDIValue*) const override { return {}; }

    TQvGDIObject* Owner() const { return FOwner; }
    const std::string& Id() const { return FId; }

private:
    TQvGDIObject* FOwner;
    std::string FId;
};
