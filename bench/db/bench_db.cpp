// Table engine against the sqlite3 command-line tool: 100,000 receivers inserted in one
// transaction, then every record read. Prints both times and their ratio.
#include "platform/db/Table.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using db::TFieldType;

namespace {

constexpr int Rows = 100000;

const db::TFieldDef Fields[] = {{"Id", TFieldType::ftAutoInc, 0},
                                {"Name", TFieldType::ftString, 60},
                                {"Address", TFieldType::ftString, 60},
                                {"Zip", TFieldType::ftString, 20},
                                {"City", TFieldType::ftString, 40},
                                {"Country", TFieldType::ftString, 30},
                                {"DeliveryNotes1", TFieldType::ftString, 60},
                                {"DeliveryNotes2", TFieldType::ftString, 60},
                                {"DestCity", TFieldType::ftString, 40},
                                {"GAN", TFieldType::ftString, 20},
                                {"Avisering", TFieldType::ftInteger, 0},
                                {"PhoneFax", TFieldType::ftString, 20},
                                {"PallNr", TFieldType::ftString, 20},
                                {"FreightCo", TFieldType::ftString, 30},
                                {"Payment", TFieldType::ftInteger, 0}};

// The text of field `f` of receiver `i`.
std::string Text(int f, int i) {
    switch (f) {
    case 1:
        return "Mottagare " + std::to_string(i) + " AB";
    case 2:
        return "Storgatan " + std::to_string(i % 200);
    case 3:
        return std::to_string(10000 + i % 89999);
    case 4:
        return "Ort " + std::to_string(i % 500);
    case 5:
        return "Sverige";
    case 8:
        return "Terminal " + std::to_string(i % 50);
    case 9:
        return std::to_string(i * 7);
    default:
        return {};
    }
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double Ours(const std::string& dir, long& checksum) {
    db::TTable t;
    t.SetDirectory(dir);
    t.SetTableName("Receivers");
    t.FieldDefs.assign(std::begin(Fields), std::end(Fields));
    t.IndexDefs = {{"", "Id", true, true}};
    auto start = Clock::now();
    t.CreateTable();
    t.Open();
    db::TField* f[15];
    for (int i = 0; i < 15; ++i)
        f[i] = &t.FieldByName(Fields[i].Name);
    t.StartTransaction();
    for (int i = 1; i <= Rows; ++i) {
        t.Insert();
        for (int k : {1, 2, 3, 4, 5, 8, 9})
            f[k]->SetAsString(Text(k, i));
        f[10]->SetAsInteger(1);
        f[14]->SetAsInteger(i % 3 + 1);
        t.Post();
    }
    t.Commit();
    for (t.First(); !t.Eof(); t.Next())
        for (db::TField* field : f)
            checksum += static_cast<long>(field->AsString().size());
    return Seconds(start, Clock::now());
}

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

double Peer(const std::string& dir) {
    const std::string script = dir + "/peer.sql";
    {
        std::ofstream sql(script);
        sql << "CREATE TABLE \"Receivers\" (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT";
        for (int i = 1; i < 15; ++i)
            sql << ", \"" << Fields[i].Name << "\" "
                << (Fields[i].DataType == TFieldType::ftInteger ? "INTEGER" : "VARCHAR(60)");
        sql << ");\nBEGIN;\n";
        for (int i = 1; i <= Rows; ++i) {
            sql << "INSERT INTO \"Receivers\" (\"Name\",\"Address\",\"Zip\",\"City\",\"Country\","
                   "\"DestCity\",\"GAN\",\"Avisering\",\"Payment\") VALUES (";
            for (int k : {1, 2, 3, 4, 5, 8, 9})
                sql << Quote(Text(k, i)) << ",";
            sql << "1," << (i % 3 + 1) << ");\n";
        }
        sql << "COMMIT;\nSELECT * FROM \"Receivers\" ORDER BY \"Id\";\n";
    }
    const std::string cmd = "sqlite3 '" + dir + "/peer.db' < '" + script + "' > /dev/null";
    auto start = Clock::now();
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "sqlite3 failed\n");
        std::exit(1);
    }
    return Seconds(start, Clock::now());
}

} // namespace

int main() {
    std::string tmpl = (fs::temp_directory_path() / "zvbenchXXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    long checksum = 0;
    const double ours = Ours(tmpl, checksum);
    const double peer = Peer(tmpl);
    fs::remove_all(tmpl);
    std::printf("table engine: %d receivers inserted in one transaction and walked: %.3f s "
                "(checksum %ld)\n",
                Rows, ours, checksum);
    std::printf("sqlite3 tool: same inserts and a full select:                   %.3f s\n", peer);
    std::printf("ratio (ours / sqlite3): %.2f (target <= 2)\n", ours / peer);
    return 0;
}
