// Reads a table file through the sqlite3 command-line tool, apart from the code under test.
#pragma once

#include <cstdio>
#include <string>

namespace dbtest {

// What the sqlite3 tool prints (output and errors) for `sql` on the database file; "" when the
// tool cannot be started.
inline std::string SqliteOutput(const std::string& file, const std::string& sql) {
    const std::string cmd = "sqlite3 '" + file + "' \"" + sql + "\" 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

} // namespace dbtest
