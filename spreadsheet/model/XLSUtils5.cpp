// Shared toolbox of the spreadsheet library.
#include "spreadsheet/model/XLSUtils5.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xls {

namespace {

// Builds the table for a CRC that takes in a byte at a time, low bit first: entry b is what
// remains after b is shifted out through the reflected polynomial. For b = 128 seven shifts bring
// the set bit down to 1, and the eighth turns it into 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t r = b;
        for (int i = 0; i < 8; ++i)
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        t[b] = r;
    }
    return t;
}

// Built at compile time: a constant, so no start-up step and no shared mutable table.
constexpr std::array<uint32_t, 256> Ccitt32Table = MakeCrcTable();

// Turns a byte offset from find or rfind into a 1-based UTF-16 position. A ';' after one two-byte
// letter is found at byte 2, which is UTF-16 offset 1, so the result is 2.
int32_t BytePosToResult(std::string_view S, std::size_t pos) {
    return pos == std::string_view::npos ? -1
                                         : static_cast<int32_t>(rtl::ByteToUtf16Pos(S, pos)) + 1;
}

} // namespace

void RaiseListIndexError(std::int64_t AIndex) {
    throw rtl::Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
}

// ---- Lists ----------------------------------------------------------------------------------

int32_t TIntegerList::Add(int32_t AValue) {
    FItems.push_back(AValue);
    return Count() - 1;
}

int32_t TIntegerList::Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)];
}

void TIntegerList::Delete(int32_t AIndex) {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    FItems.erase(FItems.begin() + AIndex);
}

int32_t TIntegerStack::Pop() {
    // Peek raises on an empty stack before pop_back is reached, which would be undefined on an
    // empty vector.
    int32_t v = Peek();
    FItems.pop_back();
    return v;
}

int32_t TIntegerStack::Peek() const {
    if (FItems.empty()) RaiseListIndexError(-1);
    return FItems.back();
}

TIndexObject* TIndexObjectList::Add(std::unique_ptr<TIndexObject> AItem) {
    // Count before the push is the position the item is about to take.
    AItem->FIndex = Count();
    FItems.push_back(std::move(AItem));
    return FItems.back().get();
}

TIndexObject* TIndexObjectList::Insert(int32_t AIndex, std::unique_ptr<TIndexObject> AItem) {
    if (AIndex < 0 || AIndex > Count()) RaiseListIndexError(AIndex);
    // With three items and AIndex 1 the new item gets Index 3, while the two moved behind it keep
    // 1 and 2. A caller that inserts several times can call ReIndex once at the end.
    AItem->FIndex = Count();
    auto it = FItems.insert(FItems.begin() + AIndex, std::move(AItem));
    return it->get();
}

void TIndexObjectList::InsertMany(int32_t AIndex,
                                  std::vector<std::unique_ptr<TIndexObject>> AItems) {
    if (AIndex < 0 || AIndex > Count()) RaiseListIndexError(AIndex);
    FItems.insert(FItems.begin() + AIndex, std::make_move_iterator(AItems.begin()),
                  std::make_move_iterator(AItems.end()));
    // ReIndex writes through the pointer in each slot, so AItems must hold no null.
    ReIndex();
}

void TIndexObjectList::Delete(int32_t AIndex) {
    Extract(AIndex);
}

// Hands ownership to the caller. The item is moved out before the erase, so the erase destroys an
// empty pointer and not the item, which keeps its old Index. Delete takes the same path and drops
// the result, which destroys the item.
std::unique_ptr<TIndexObject> TIndexObjectList::Extract(int32_t AIndex) {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    auto item = std::move(FItems[static_cast<std::size_t>(AIndex)]);
    FItems.erase(FItems.begin() + AIndex);
    ReIndex();
    return item;
}

void TIndexObjectList::ReIndex() {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->FIndex = static_cast<int32_t>(i);
}

TIndexObject* TIndexObjectList::Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)].get();
}

// ---- Stream over borrowed memory ------------------------------------------------------------

void TPointerMemoryStream::SetStreamData(const void* APtr, std::size_t ASize) {
    FData = static_cast<const std::uint8_t*>(APtr);
    // A null pointer gives an empty stream whatever ASize says, so Read returns 0 before it would
    // touch FData.
    FSize = APtr ? ASize : 0;
    FPos = 0;
}

std::size_t TPointerMemoryStream::Read(void* buffer, std::size_t count) {
    // Seek may leave FPos beyond the end; without this test the unsigned FSize - FPos would wrap
    // to a huge count.
    if (FPos >= FSize) return 0;
    std::size_t n = std::min(count, FSize - FPos);
    std::memcpy(buffer, FData + FPos, n);
    FPos += n;
    return n;
}

std::size_t TPointerMemoryStream::Write(const void*, std::size_t) {
    throw rtl::Exception("Stream write error");
}

std::int64_t TPointerMemoryStream::Seek(std::int64_t offset, rtl::TSeekOrigin origin) {
    std::int64_t base = origin == rtl::TSeekOrigin::soBeginning ? 0
                        : origin == rtl::TSeekOrigin::soCurrent ? static_cast<std::int64_t>(FPos)
                                                                : Size();
    if (base + offset < 0) throw rtl::Exception("Seek before the start of the stream");
    FPos = static_cast<std::size_t>(base + offset);
    return static_cast<std::int64_t>(FPos);
}

void TPointerMemoryStream::SetSize(std::int64_t) {
    throw rtl::Exception("Stream write error");
}

// ---- Texts ----------------------------------------------------------------------------------

int32_t CPos(char C, std::string_view S) {
    // A byte search is enough for an ASCII C, since the bytes of a multi-byte UTF-8 character are
    // all 0x80 or above.
    return BytePosToResult(S, S.find(C));
}

int32_t RCPos(char C, std::string_view S) {
    return BytePosToResult(S, S.rfind(C));
}

std::string SplitAtChar(char C, std::string& S) {
    std::string head;
    auto p = S.find(C);
    if (p == std::string::npos) {
        head.swap(S);
    } else {
        head = S.substr(0, p);
        // Drops the separator too: "a;b;c" returns "a" and leaves "b;c".
        S.erase(0, p + 1);
    }
    return head;
}

std::string SplitAtCRLF(std::string& S, bool& Found) {
    auto p = S.find_first_of("\r\n");
    // Found tells a line with a line end from a last line without one: "a\n" and "a" both return
    // "a" and leave S empty.
    Found = p != std::string::npos;
    if (!Found) {
        std::string all;
        all.swap(S);
        return all;
    }
    std::string head = S.substr(0, p);
    // The size test comes before S[p + 1], so a CR as the last character counts as a lone line
    // end.
    std::size_t skip = (S[p] == '\r' && p + 1 < S.size() && S[p + 1] == '\n') ? 2 : 1;
    S.erase(0, p + skip);
    return head;
}

bool UnicodeIs8Bit(std::string_view S) {
    for (std::size_t i = 0; i < S.size();)
        if (rtl::NextCodePoint(S, i) > 255) return false;
    return true;
}

void StripQuotes(std::string& S) {
    // Takes off one matching pair. The size test spares a lone quote, which is both front and
    // back.
    if (S.size() >= 2 && (S.front() == '"' || S.front() == '\'') && S.back() == S.front())
        S = S.substr(1, S.size() - 2);
}

std::string TrimWS(std::string_view S) {
    auto ws = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    while (!S.empty() && ws(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && ws(S.back()))
        S.remove_suffix(1);
    return std::string(S);
}

std::string MakeIndent(int32_t N) {
    // A negative N gives an empty string; without the max the cast would ask for a huge length.
    return std::string(static_cast<std::size_t>(std::max(0, 2 * N)), ' ');
}

std::string BytesToHexStr(const void* ABuffer, int32_t ACount) {
    static const char* digits = "0123456789ABCDEF";
    const auto* b = static_cast<const std::uint8_t*>(ABuffer);
    std::string s;
    for (int32_t i = 0; i < ACount; ++i) {
        if (i) s += ',';
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

std::string XLSUTF8Encode(std::string_view S) {
    if (rtl::IsValidUtf8(S)) return std::string(S);
    std::string out;
    for (std::size_t i = 0; i < S.size();)
        rtl::AppendUtf8(out, rtl::NextCodePoint(S, i));
    return out;
}

// ---- Numbers --------------------------------------------------------------------------------

double RoundToDecimal(double AValue, int32_t N) {
    if (!std::isfinite(AValue)) return AValue;
    double scale = std::pow(10.0, N);
    double v = AValue * scale;
    // The scaled value as the user reads it: 15 significant digits (1.005 * 100 is
    // 100.49999999999999 in binary, 100.5 in decimal).
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    v = std::strtod(buf, nullptr);
    // Twice the fraction, truncated, is 0 below a half and 1 or -1 from a half on, with the sign
    // of the value. 1.005 to 2 decimals: v = 100.5, ip = 100, 100 + 1 = 101, result 1.01. -2.5 to
    // 0 decimals gives -2 - 1 = -3.
    double ip = std::trunc(v);
    return (ip + std::trunc(2 * (v - ip))) / scale;
}

namespace {
// Sorts A[L..R], both ends included. After a partition L..j holds values not above the pivot and
// i..R values not below it; an element left between them is in place. The indexes are signed
// because j can drop to -1.
void QuickSort(TDynDoubleArray& A, int64_t L, int64_t R) {
    while (L < R) {
        int64_t i = L, j = R;
        double pivot = A[static_cast<std::size_t>((L + R) / 2)];
        while (i <= j) {
            while (A[static_cast<std::size_t>(i)] < pivot)
                ++i;
            while (A[static_cast<std::size_t>(j)] > pivot)
                --j;
            if (i <= j)
                std::swap(A[static_cast<std::size_t>(i++)], A[static_cast<std::size_t>(j--)]);
        }
        // Recurse into the smaller part, loop on the larger: the depth stays logarithmic.
        if (j - L < R - i) {
            QuickSort(A, L, j);
            L = i;
        } else {
            QuickSort(A, i, R);
            R = j;
        }
    }
}
} // namespace

void SortDoubleArray(TDynDoubleArray& A) {
    if (A.size() >= 2) QuickSort(A, 0, static_cast<int64_t>(A.size()) - 1);
}

bool TryCurrencyStrToFloat(std::string_view S, double& AValue, const rtl::TFormatSettings& fs) {
    std::string_view t = S;
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    const std::string& cur = fs.CurrencyString;
    if (cur.empty() || t.size() < cur.size()) return false;
    bool front = fs.CurrencyFormat == 0 || fs.CurrencyFormat == 2;
    std::string_view sym = front ? t.substr(0, cur.size()) : t.substr(t.size() - cur.size());
    if (sym != cur) return false;
    std::string_view num = front ? t.substr(cur.size()) : t.substr(0, t.size() - cur.size());
    // Blanks between symbol and number stay in num for TryStrToFloat to judge. The earlier returns
    // leave AValue untouched.
    return rtl::TryStrToFloat(num, AValue, fs);
}

// ---- Bytes ----------------------------------------------------------------------------------

uint32_t XLSCalcCRC32(const void* ABuffer, int32_t ACount) {
    uint32_t r = 0xFFFFFFFFu;
    const auto* b = static_cast<const std::uint8_t*>(ABuffer);
    for (int32_t i = 0; i < std::min<int32_t>(ACount, 32768); ++i)
        r = (r >> 8) ^ Ccitt32Table[(r ^ b[i]) & 0xFF];
    return r;
}

bool TestMagic(rtl::TStream& AStream, std::string_view AMagic) {
    bool ok = false;
    if (AMagic.size() <= 16) {
        char buf[16];
        // The read starts at the current position, so the first test needs a stream that stands at
        // 0; the Seek below ensures that for the tests that follow.
        std::size_t n = AStream.Read(buf, AMagic.size());
        ok = n == AMagic.size() && std::memcmp(buf, AMagic.data(), n) == 0;
    }
    AStream.Seek(0, rtl::TSeekOrigin::soBeginning);
    return ok;
}

TXLSKnownFiletype FileTypeFromMagic(rtl::TStream& AStream) {
    using namespace std::string_view_literals;
    if (TestMagic(AStream, "\xD0\xCF\x11\xE0\xA1\xB1"sv)) return xkftCompound;
    // Packages built on ZIP, such as XLSX, DOCX and ODT, come out as xkftZIP here, since they
    // share these first bytes.
    if (TestMagic(AStream, "PK\x03\x04"sv)) return xkftZIP;
    if (TestMagic(AStream, "{\\rtf"sv)) return xkftRTF;
    return xkftUnknown;
}

// Walks the bytes from last to first and rotates a 15-bit register left before each one; with the
// final rotation, byte k counted from 1 is rotated k times. For "a" (0x61) the loop leaves 0x61,
// the last rotation gives 0xC2, the length 1 makes it 0xC3, and the constant gives 0xCE88. An
// empty password gives 0xCE4B.
uint16_t MakePasswordHash(std::string_view APassword) {
    std::string pw = rtl::Utf8ToCp1252(APassword);
    uint32_t h = 0;
    for (auto it = pw.rbegin(); it != pw.rend(); ++it) {
        h = ((h >> 14) & 1) | ((h << 1) & 0x7FFF);
        h ^= static_cast<std::uint8_t>(*it);
    }
    h = ((h >> 14) & 1) | ((h << 1) & 0x7FFF);
    h ^= static_cast<uint32_t>(pw.size());
    h ^= 0xCE4B;
    return static_cast<uint16_t>(h);
}

} // namespace xls
