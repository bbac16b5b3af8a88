// The error the table engine raises: a failed open, a missing table or field, a refused state
// change or an SQLite error.
#pragma once

#include "platform/rtl/Exception.h"

namespace db {

class EDatabaseError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

} // namespace db
