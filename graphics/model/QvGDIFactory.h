#pragma once
// Making objects by kind: the clone of an object and the group's factories rest on it.
#include "graphics/model/QvGDIObjectTypes.h"

#include <memory>

class TQvGDIGroupObject;
class TQvGDIManager;
class TQvGDIObject;

// A new object of AObject's kind (a polyline or polygon with its number of points) in AManager
// with AGroup as parent, in no child list. Kinds that cannot be cloned raise "__TODO__".
std::unique_ptr<TQvGDIObject> QvGDICreateObjectLike(const TQvGDIObject* AObject,
                                                    TQvGDIManager* AManager,
                                                    TQvGDIGroupObject* AGroup);
