// Hyperlinks: the address classification and encoding, and the list's area edits.
#include "spreadsheet/api/XLSHyperlinks5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>

namespace xls {

namespace {

// Works out what kind of target a link's address is, encodes the address for storage, and copies,
// moves or deletes a worksheet's links by rectangle. SetAddress and Parse both rely on Classify,
// which tests prefixes in a fixed order and tries the text as a formula last; it reaches the
// formula encoder through the owning list's manager. Only SetAddress takes the encoded text back.
// Copy and Move share one order: gather the links of the source, clear the destination, then shift
// and append the gathered ones.
bool StartsWithText(std::string_view AText, std::string_view APrefix) {
    return AText.size() >= APrefix.size() &&
           rtl::LowerCase(AText.substr(0, APrefix.size())) == APrefix;
}

bool IsHex(char C) {
    return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
}

// A run of ASCII letters directly followed by "://", or "www." at the start.
bool IsWebAddress(std::string_view A) {
    std::size_t i = 0;
    while (i < A.size() && ((A[i] >= 'a' && A[i] <= 'z') || (A[i] >= 'A' && A[i] <= 'Z')))
        ++i;
    return A.substr(i, 3) == "://" || StartsWithText(A, "www.");
}

// A caller's URL: the query's values are encoded piece by piece, names and the part before
// the last "?" stay.
std::string EncodeUrl(std::string_view S) {
    std::size_t q = S.rfind('?');
    if (q == std::string_view::npos) return EncodeFileHLink(S);
    std::string r(S.substr(0, q + 1));
    std::string_view query = S.substr(q + 1);
    if (!query.empty() && query.back() == '&') query.remove_suffix(1);
    for (bool first = true;; first = false) {
        std::size_t amp = query.find('&');
        std::string_view piece = query.substr(0, amp);
        if (!first) r += '&';
        // Splitting at the last "=" keeps it out of the encoder, which would turn it into "%3D".
        std::size_t eq = piece.rfind('=');
        if (eq == std::string_view::npos)
            r += EncodeFileHLink(piece);
        else
            r += std::string(piece.substr(0, eq + 1)) + EncodeFileHLink(piece.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return r;
}

// Ignores the manager's errors for the life of the guard.
class TIgnoreErrors {
public:
    explicit TIgnoreErrors(TXLSErrorManager* AErrors) : FErrors(AErrors) {
        if (FErrors) FOld = FErrors->IgnoreErrors, FErrors->IgnoreErrors = true;
    }
    ~TIgnoreErrors() {
        if (FErrors) FErrors->IgnoreErrors = FOld;
    }
    TIgnoreErrors(const TIgnoreErrors&) = delete;
    TIgnoreErrors& operator=(const TIgnoreErrors&) = delete;

private:
    TXLSErrorManager* FErrors;
    bool FOld = false;
};

} // namespace

std::string EncodeFileHLink(std::string_view AText) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string r;
    r.reserve(AText.size());
    for (std::size_t i = 0; i < AText.size(); ++i) {
        char c = AText[i];
        bool escape = false;
        switch (c) {
        case ' ':
        case '#':
        case '$':
        case '&':
        case '+':
        case ',':
        case ';':
        case '=':
        case '@':
        case '[':
        case ']':
        case '^':
        case '`':
        case '{':
        case '}':
        case '~':
        case '\x7F':
            escape = true;
            break;
        case '%': {
            // An escape already present: the (at most two) characters after it are hexadecimal.
            std::string_view next = AText.substr(i + 1, 2);
            // "%20" stays, "%zz" becomes "%25zz", and a "%" at the very end has nothing after it
            // and is escaped.
            escape = next.empty() || !std::all_of(next.begin(), next.end(), IsHex);
            break;
        }
        default:
            break;
        }
        if (!escape) {
            r += c;
            continue;
        }
        auto u = static_cast<unsigned char>(c);
        r += '%';
        r += kHex[u >> 4];
        r += kHex[u & 15];
    }
    return r;
}

// ---- A hyperlink ----------------------------------------------------------------------------

TXLSHyperlinkType TXLSHyperlink::Classify(std::string_view AValue, std::string* AStored) {
    // The fragment after the first "#" of a web address is kept as given.
    auto encodeUrl = [&] {
        // The fragment is cut off first, because EncodeUrl would escape its "#" and could take a
        // "?" inside it for the start of the query.
        std::size_t hash = AValue.find('#');
        std::string_view body = AValue.substr(0, hash);
        *AStored = EncodeUrl(body);
        if (hash != std::string_view::npos) *AStored += AValue.substr(hash);
    };
    if (StartsWithText(AValue, "file:///")) return xhltFile;
    if (IsWebAddress(AValue)) {
        if (AStored) encodeUrl();
        return xhltURL;
    }
    if (AValue.substr(0, 2) == "\\\\") {
        if (AStored) *AStored = "file:///" + EncodeFileHLink(AValue);
        return xhltUNC;
    }
    if (StartsWithText(AValue, "mailto:")) return xhltURL;
    TXc12Manager* manager = FOwner ? FOwner->Manager() : nullptr;
    int32_t size = 0;
    if (manager && !AValue.empty()) {
        TXLSErrorManager* errors = manager->Errors();
        // The encoder is only being asked whether the text is a formula, so a refusal must not be
        // reported as an error.
        TIgnoreErrors guard(errors);
        TXLSPtgBytes ptgs;
        try {
            size = NameEncodeFormula(manager, AValue, ptgs, -1);
        } catch (const EXLSError&) {
            size = 0;
        }
    }
    if (size > 0) return xhltWorkbook;
    if (AStored) *AStored = EncodeFileHLink(AValue);
    return xhltFile;
}

void TXLSHyperlink::SetAddress(std::string_view AValue) {
    std::string stored(AValue);
    TXLSHyperlinkType kind = Classify(AValue, &stored);
    // Qualified, since a plain call would come back to this method without end.
    TXc12Hyperlink::SetAddress(stored);
    HyperlinkType = HyperlinkEnc = kind;
    if (kind == xhltWorkbook) {
        // Replaces a tooltip set earlier, so a caller's own tooltip has to be set after the
        // address.
        Tooltip = "#" + std::string(AValue);
        Location = stored; // a place in the workbook is written as the link's location
    }
}

void TXLSHyperlink::Parse() {
    HyperlinkType = HyperlinkEnc = Classify(Address(), nullptr);
}

bool TXLSHyperlink::GetWorkbookTarget(int32_t& ACol, int32_t& ARow) const {
    if (HyperlinkEnc != xhltWorkbook) return false;
    const std::string& a = Address();
    std::size_t bang = a.rfind('!');
    // The last "!" is taken, so one inside a sheet name does no harm: "Sheet1!B3" leaves "B3".
    std::string_view ref = (bang == std::string::npos || bang == 0)
                               ? std::string_view(a)
                               : std::string_view(a).substr(bang + 1);
    int32_t c = 0, r = 0;
    if (!RefStrToColRow(ref, c, r)) return false;
    ACol = c, ARow = r;
    return true;
}

// ---- The list -------------------------------------------------------------------------------

TXLSHyperlink* TXLSHyperlinks::Find(int32_t ACol, int32_t ARow) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i).CellInArea(ACol, ARow)) return &Items(i);
    return nullptr;
}

bool TXLSHyperlinks::Shift(TCellArea& A, int32_t ADeltaCol, int32_t ADeltaRow) {
    // The sums are made in 64 bits so that a large offset cannot overflow. Columns 2 to 5 moved by
    // -4 give -2 to 1 and are clipped to 0 to 1; moved by -6 they end at -1, and the link is
    // refused with its area unchanged.
    int64_t c1 = int64_t(A.Col1()) + ADeltaCol, c2 = int64_t(A.Col2()) + ADeltaCol;
    int64_t r1 = int64_t(A.Row1()) + ADeltaRow, r2 = int64_t(A.Row2()) + ADeltaRow;
    if (c2 < 0 || r2 < 0 || c1 > XLS_MAXCOL || r1 > XLS_MAXROW) return false;
    A.SetSize(static_cast<int32_t>(std::max<int64_t>(c1, 0)),
              static_cast<int32_t>(std::max<int64_t>(r1, 0)),
              static_cast<int32_t>(std::min<int64_t>(c2, XLS_MAXCOL)),
              static_cast<int32_t>(std::min<int64_t>(r2, XLS_MAXROW)));
    return true;
}

void TXLSHyperlinks::RemoveInside(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (Items(i).InArea(ACol1, ARow1, ACol2, ARow2)) Remove(i);
}

void TXLSHyperlinks::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                          int32_t ADeltaCol, int32_t ADeltaRow) {
    std::vector<std::unique_ptr<TXc12Hyperlink>> copies;
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i).InArea(ACol1, ARow1, ACol2, ARow2)) {
            copies.push_back(CreateMember());
            copies.back()->Assign(Items(i));
        }
    // Comes after the copying, because source and destination may overlap. Copying rows 0 to 2
    // down by 1 removes the original link on row 1, whose copy then lands on row 2.
    RemoveInside(ACol1 + ADeltaCol, ARow1 + ADeltaRow, ACol2 + ADeltaCol, ARow2 + ADeltaRow);
    for (auto& c : copies)
        if (Shift(*c, ADeltaCol, ADeltaRow)) FItems.push_back(std::move(c));
}

void TXLSHyperlinks::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                          int32_t ADeltaCol, int32_t ADeltaRow) {
    std::vector<std::unique_ptr<TCellArea>> moved;
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i).InArea(ACol1, ARow1, ACol2, ARow2))
            moved.push_back(std::move(FItems[static_cast<std::size_t>(i)]));
    // The moved-out entries are null and have to go before RemoveInside looks at the links. The
    // moved links return at the end of the list, which changes the order Find searches in.
    std::erase(FItems, nullptr);
    RemoveInside(ACol1 + ADeltaCol, ARow1 + ADeltaRow, ACol2 + ADeltaCol, ARow2 + ADeltaRow);
    for (auto& m : moved)
        if (Shift(*m, ADeltaCol, ADeltaRow)) FItems.push_back(std::move(m));
}

void TXLSHyperlinks::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    TCellAreas cut; // the pieces of one link outside the rectangle
    // Add appends the pieces behind the entries still to be visited, so going backwards neither
    // meets them nor shifts i.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TXLSHyperlink& l = Items(i);
        if (!l.Intersects(ACol1, ARow1, ACol2, ARow2)) continue;
        cut.Clear();
        cut.Add(l.Col1(), l.Row1(), l.Col2(), l.Row2());
        cut.Delete(ACol1, ARow1, ACol2, ARow2);
        // A link on rows 0 to 4 cut at row 2 gives two pieces, rows 0 to 1 and 3 to 4; a link
        // wholly inside gives none.
        for (int32_t p = 0; p < cut.Count(); ++p) {
            TXc12Hyperlink* piece = Add();
            piece->Assign(l);
            piece->SetAsRecArea(cut.Items(p).AsRecArea());
        }
        // Comes last, because the pieces are copied from l.
        Remove(i);
    }
}

} // namespace xls
